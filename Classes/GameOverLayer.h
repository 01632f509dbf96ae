#pragma once

#include <functional>
#include <string>

#include "ct/ui.h"

namespace ct {
class Label;
class Scene;
}  // namespace ct
namespace ct::ui {
class ImageView;
}  // namespace ct::ui

// The closing screen of a play-through: the content text scrolls up over the background like
// closing credits while the ending music plays, then a red hint shows and a tap on the picture
// runs the callback (once).
class GameOverLayer : public ct::ui::Widget {
  public:
    static constexpr const char* kHintText =
        "After passing each customs barrier\nWe could unlock the new future for us two.";
    static constexpr const char* kMusic = "bgm_ending.mp3";
    static constexpr double kScrollDelay = 2.0;
    // The rise lasts the label's height / kScrollRate seconds, whatever the window's height.
    static constexpr float kScrollRate = 25;

    // A new scene with the layer; making it starts the next turn (every level reset).
    static ct::Scene* Scene(const std::string& background, const std::string& content,
                            std::function<void()> callback);
    static GameOverLayer* create(const std::string& background, const std::string& content,
                                 std::function<void()> callback);
    using ct::ui::Widget::init;
    bool init(const std::string& background, const std::string& content,
              std::function<void()> callback);

    [[nodiscard]] ct::ui::ImageView* getBackground() const { return _background; }
    [[nodiscard]] ct::Label* getScrollingLabel() const { return _scrollingLabel; }
    [[nodiscard]] ct::Label* getHintLabel() const { return _hintLabel; }
    [[nodiscard]] const std::string& getContent() const { return _content; }
    [[nodiscard]] bool isScrollFinished() const { return _scrollFinished; }

  private:
    void onScrollFinished();
    void onBackgroundTouched(ct::ui::TouchEventType type);

    ct::ui::ImageView* _background = nullptr;  // not owned: our child
    std::string _content;
    std::function<void()> _callback;
    ct::Label* _scrollingLabel = nullptr;  // not owned: the background's child
    ct::Label* _hintLabel = nullptr;       // not owned: our child
    bool _scrollFinished = false;
};
