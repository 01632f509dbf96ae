#pragma once

#include "engine/scene/scene.h"

// The home screen. For now an empty layer: the launch runs its scene as the first scene.
class FrontLayer : public ct::Layer {
  public:
    // A new scene holding a new home-screen layer.
    static ct::Scene* Scene();
    static FrontLayer* create();
    bool init() override;
};
