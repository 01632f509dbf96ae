#pragma once

#include "ct/scene.h"

namespace ct {
class TouchListener;
}  // namespace ct

// The cover over the play field at the end of a stage: the time-change picture in the middle
// of the screen, and a listener that claims and swallows every touch while the layer is in the
// scene, so nothing below it can be tapped.
class EndingLayer : public ct::Layer {
  public:
    static constexpr const char* kPicture = "timechange.png";
    static constexpr float kPictureX = 320;
    static constexpr float kPictureY = 568;

    static EndingLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    [[nodiscard]] ct::TouchListener* getTouchListener() const { return _touchListener; }

  protected:
    ~EndingLayer() override;

  private:
    void removeTouchListener();

    // Registered from onEnter to onExit; the event dispatcher holds it meanwhile.
    ct::TouchListener* _touchListener = nullptr;
};
