#pragma once

#include <optional>
#include <string>

#include "ContentSchema.h"
#include "ct/base.h"
#include "ct/ui.h"

namespace ct {
class Node;
class Timeline;
}  // namespace ct
namespace ct::ui {
class ImageView;
class Text;
}  // namespace ct::ui

// The girl in one status: her layout with its "blink" and "speak" animations and a speech
// bubble. A tap (when touchable) makes her say a random line of her speech file, with its voice,
// for the line's interval. Everything comes from the status file "girlconfig.plist" names for the
// status key of (faces, body, personality).
class Girl : public ct::ui::Widget {
  public:
    static constexpr const char* kGirlConfigFile = "girlconfig.plist";
    // Marks a running speech on the girl.
    static constexpr int kSpeakActionTag = 1;
    // A voice entry's "interval": how long the bubble stays, in milliseconds, 1 to this; one
    // absent, of another kind or out of range is a content error and the line is said for the
    // default.
    static constexpr int kMaxSpeechIntervalMs = content::kSpeechInterval.max;
    static constexpr int kDefaultSpeechIntervalMs = content::kSpeechInterval.fallback;
    static constexpr float kTextFontSize = 25;

    static Girl* createWithInfo(int faces, int body, int personality, int sound, bool touchable);
    using ct::ui::Widget::init;
    bool init(int faces, int body, int personality, int sound, bool touchable);

    // Plays, looping, the animation named under `key` in the status file ("blink", "speak").
    void play(const std::string& key);
    // Shows `text` (backslash-n as line breaks) in the bubble for `intervalMs` and plays the
    // voice; ignored while she is still speaking.
    void speak(const std::string& text, const std::string& voice, int intervalMs);
    // The highest her speech bubble may reach, in her parent's space (the bottom of a bar
    // above her): on a screen too low for it over her head, it comes down over her.
    void setSpeechCeiling(float y) { _speechCeiling = y; }
    // Her own size: the layout's size times her scale.
    void setSize();
    // Her own size, 0 x 0 until setSize(); touches still hit the whole layout.
    [[nodiscard]] const ct::Size& getContentSize() const override { return _size; }

    [[nodiscard]] ct::Node* getLayoutNode() const { return _layoutNode; }
    [[nodiscard]] ct::ui::Text* getTextLabel() const { return _textLabel; }
    [[nodiscard]] ct::ui::ImageView* getSpeechBubble() const { return _speechBubble; }
    [[nodiscard]] ct::Timeline* getTimeline() const { return _timeline.get(); }
    [[nodiscard]] const ct::ValueMap& getStatusDictionary() const { return _statusDictionary; }
    [[nodiscard]] const ct::ValueMap& getSpeechDictionary() const { return _speechDictionary; }
    [[nodiscard]] int getSoundValue() const { return _soundValue; }
    [[nodiscard]] bool isSpeaking() const { return getActionByTag(kSpeakActionTag) != nullptr; }

  private:
    void onTouch(ct::ui::TouchEventType type);
    // The status file's text under `key`, "" when absent.
    [[nodiscard]] std::string statusText(const std::string& key) const;

    // Not owned: the layout and the bubble are our children, the label the bubble's.
    ct::Node* _layoutNode = nullptr;
    ct::ui::Text* _textLabel = nullptr;
    ct::ui::ImageView* _speechBubble = nullptr;
    ct::Vec2 _speechPlace;  // over her head
    std::optional<float> _speechCeiling;
    // Held, so a layout whose actions were stopped cannot leave it dangling.
    ct::RefPtr<ct::Timeline> _timeline;
    ct::Size _size;
    ct::ValueMap _statusDictionary;
    ct::ValueMap _speechDictionary;
    int _soundValue = 0;
    // The files read, for content errors.
    std::string _statusFile;
    std::string _speechFile;
};

// Turns every backslash followed by "n" into a line break, in place; looks again from the start
// after each replacement until none is left.
void formatStringLF(std::string& text);
