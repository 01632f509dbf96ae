#pragma once

#include <functional>
#include <utility>

#include "ct/base.h"
#include "ct/ui.h"

namespace ct {
class Node;
}  // namespace ct
namespace ct::ui {
class Button;
class Text;
}  // namespace ct::ui

// A modal panel of text pages read one by one with the next button. The pages are a dictionary
// keyed by page number in decimal ("0", "1", ...). After the last page the next button shrinks
// the panel away, runs the callback and removes the panel; while open, the panel's whole area
// swallows touches. Callers place it (y 300, z-order 4).
class Introduce : public ct::ui::Widget {
  public:
    static constexpr const char* kLayoutFile = "IntroduceLayer.csb";
    static constexpr const char* kButtonSound = "se_bottun.mp3";
    static constexpr float kClosedScale = 0.05f;
    static constexpr double kCloseSeconds = 0.1;

    static Introduce* create();
    // A panel showing the first of `content`'s pages.
    static Introduce* createWithContent(const ct::ValueMap& content);
    bool init() override;

    // Shows the page numbered by the page index, then counts it; an absent page is empty.
    void show();
    // Run once, when the panel closes, before it leaves its parent.
    void setCallBack(std::function<void()> callback) { _callback = std::move(callback); }

    // Pages shown so far, which is also the number of the next page.
    [[nodiscard]] int getPageIndex() const { return _pageIndex; }
    [[nodiscard]] const ct::ValueMap& getContent() const { return _content; }
    [[nodiscard]] ct::ui::Button* getNextButton() const { return _nextButton; }
    [[nodiscard]] ct::ui::Text* getContentText() const { return _contentText; }
    [[nodiscard]] ct::Node* getRootNode() const { return _rootNode; }

  private:
    void onNext(ct::ui::Widget* background, ct::ui::TouchEventType type);

    int _pageIndex = 0;
    ct::ValueMap _content;
    // Not owned: the root node is our child, the others lie in its tree.
    ct::ui::Button* _nextButton = nullptr;
    ct::ui::Text* _contentText = nullptr;
    ct::Node* _rootNode = nullptr;
    std::function<void()> _callback;
};
