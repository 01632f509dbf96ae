#pragma once

#include "ct/base/geometry.h"
#include "ct/scene/scene.h"

namespace ct {

// Replaces the running scene through a colour: the outgoing scene fades into the colour over
// the first half, and at the midpoint it exits and the incoming scene enters, which then fades
// in out of the colour. Input is off from the start to the end.
class TransitionFade : public Scene {
  public:
    static TransitionFade* create(double duration, Scene* scene, const Color3B& color);
    static TransitionFade* create(double duration, Scene* scene) {
        return create(duration, scene, Color3B::BLACK);
    }
    using Scene::init;
    bool init(double duration, Scene* scene, const Color3B& color);

    // Called by the scene manager when the transition starts running.
    void setOutgoingScene(Scene* scene) { _outgoing = scene; }

    [[nodiscard]] Scene* getIncomingScene() const { return _incoming.get(); }
    [[nodiscard]] Scene* getOutgoingScene() const { return _outgoing.get(); }
    // The scene shown now: the outgoing one before the midpoint, then the incoming one.
    [[nodiscard]] Scene* getShownScene() const;
    [[nodiscard]] const Color3B& getColor() const { return _color; }
    // Opacity of the colour over the shown scene, 0 to 255.
    [[nodiscard]] uint8_t getOverlayOpacity() const;
    [[nodiscard]] double getDuration() const { return _duration; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  private:
    void swapScenes();

    RefPtr<Scene> _incoming;
    RefPtr<Scene> _outgoing;
    Color3B _color;
    double _duration = 0;
    double _elapsed = 0;
    bool _swapped = false;
    bool _finished = false;
};

}  // namespace ct
