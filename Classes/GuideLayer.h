#pragma once

#include <functional>

#include "ct/scene.h"

namespace ct {
class ColorLayer;
class Label;
}  // namespace ct
namespace ct::ui {
class ImageView;
}  // namespace ct::ui

// The opening story of the first launch: over the start picture the story text scrolls up
// through the screen, the screen darkens to black, the closing line fades in and out and the
// picture comes back; then the callback runs. It plays its own music from the start. The layer
// stays where it is afterwards (picture showing, shade and texts transparent), and its picture
// keeps swallowing the touches that fall on it.
class GuideLayer : public ct::Layer {
  public:
    static constexpr const char* kConfigFile = "config_guide.plist";
    static constexpr const char* kStoryKey = "content_1";
    static constexpr const char* kClosingKey = "content_2";
    static constexpr const char* kPicture = "bg_start_01.png";
    static constexpr const char* kMusic = "bgm_openig.mp3";
    static constexpr float kFontSize = 40;
    static constexpr float kStoryWidth = 600;
    // Where the story waits, off the screen, until the sequence starts.
    static constexpr float kStoryParkedX = -999;
    static constexpr uint8_t kDimOpacity = 190;
    static constexpr double kDimSeconds = 3.0;
    static constexpr double kScrollDelay = 3.0;
    static constexpr double kScrollSeconds = 40.0;
    static constexpr double kDarkenSeconds = 2.0;
    static constexpr double kClosingFadeInSeconds = 1.5;
    static constexpr double kClosingHoldSeconds = 2.0;
    static constexpr double kFadeOutSeconds = 2.0;
    // From the start to the callback.
    static constexpr double kSequenceSeconds = kScrollDelay + kScrollSeconds + kDarkenSeconds +
                                               kClosingFadeInSeconds + kClosingHoldSeconds +
                                               kFadeOutSeconds;

    static GuideLayer* create();
    bool init() override;

    // Starts the timed sequence (it counts from when the layer runs); `callback` may be empty and
    // runs once, at the end.
    void startAnimationWithCallBack(std::function<void()> callback);

    [[nodiscard]] ct::ui::ImageView* getStartPicture() const { return _startPicture; }
    [[nodiscard]] ct::Label* getStoryLabel() const { return _storyLabel; }
    [[nodiscard]] ct::Label* getClosingLabel() const { return _closingLabel; }
    [[nodiscard]] ct::ColorLayer* getShade() const { return _shade; }

  protected:
    ~GuideLayer() override = default;

  private:
    // Not owned: all four are our children.
    ct::ui::ImageView* _startPicture = nullptr;
    ct::Label* _storyLabel = nullptr;
    ct::Label* _closingLabel = nullptr;
    ct::ColorLayer* _shade = nullptr;
};
