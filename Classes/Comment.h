#pragma once

#include <functional>

#include "ct/ui.h"

namespace ct {
class Node;
class Ref;
}  // namespace ct
namespace ct::ui {
class Button;
}  // namespace ct::ui

// The panel that asks the player to rate the game: confirm runs the callback and closes the
// panel, cancel only closes it. Both act on the press. The panel's picture swallows the touches
// that fall on it. Callers place it at the window's centre (z-order 55); what agreeing means is
// theirs.
class Comment : public ct::ui::Widget {
  public:
    static constexpr const char* kLayoutFile = "Comment.csb";
    static constexpr const char* kImageName = "Image_1";
    static constexpr const char* kCancelName = "Button_Cancel";
    static constexpr const char* kConfirmName = "Button_Confirm";

    static Comment* create();
    // A panel whose confirm button runs `callback` (which may be empty).
    static Comment* createWithCallBack(std::function<void()> callback);
    bool init() override;

    // Both buttons' handler, for whatever touch event they report.
    void clickButton(ct::Ref* sender, ct::ui::TouchEventType type);

    [[nodiscard]] ct::Node* getRootNode() const { return _rootNode; }
    [[nodiscard]] ct::ui::Button* getCancelButton() const { return _cancelButton; }
    [[nodiscard]] ct::ui::Button* getConfirmButton() const { return _confirmButton; }

  private:
    // Not owned: the root node is our child, the buttons lie in its tree.
    ct::Node* _rootNode = nullptr;
    ct::ui::Button* _cancelButton = nullptr;
    ct::ui::Button* _confirmButton = nullptr;
    std::function<void()> _callback;
};
