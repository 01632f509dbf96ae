#pragma once

#include "ct/scene/node.h"

namespace ct {

// The root of what the scene manager runs; it fills the visible design area.
class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
};

// A full-screen container; screens and bars derive from it.
class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
};

}  // namespace ct
