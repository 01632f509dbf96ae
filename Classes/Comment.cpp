/*
 * Builds the rating panel from its layout and connects both buttons to one handler, which tells
 * them apart by comparing the sender with the stored pointers. Nodes missing from the layout are
 * logged but do not make init fail, so the panel still appears, if need be without a working
 * button.
 */
#include "Comment.h"

#include <string>
#include <utility>

#include "ct/base.h"
#include "ct/layout.h"
#include "ct/ui.h"

Comment* Comment::create() {
    return ct::createAutoreleased<Comment>();
}

Comment* Comment::createWithCallBack(std::function<void()> callback) {
    Comment* panel = create();
    if (panel == nullptr) {
        return nullptr;
    }
    panel->_callback = std::move(callback);
    return panel;
}

bool Comment::init() {
    if (!Widget::init()) {
        return false;
    }
    ct::LayoutLoader* loader = ct::LayoutLoader::getInstance();
    // The document is kept beside the node built from it because only the document tells whether
    // the file was read.
    const auto document = loader->load(kLayoutFile);
    _rootNode = loader->build(*document);
    addChild(_rootNode);
    // A file that cannot be read is reported by the loader; a node missing from a file that
    // was read is ours to report.
    const bool fileRead = document->root.has_value();

    auto* image = _rootNode->getChildByName<ct::ui::ImageView*>(kImageName);
    if (image == nullptr && fileRead) {
        ct::logContentError(kLayoutFile, kImageName,
                            "missing (or not an image view); the panel cannot be answered");
    }
    const auto findButton = [&](const char* name) -> ct::ui::Button* {
        // Says nothing here: the missing image was dealt with above, so one absent image does not
        // produce two more errors for its buttons.
        if (image == nullptr) {
            return nullptr;
        }
        auto* button = image->getChildByName<ct::ui::Button*>(name);
        if (button == nullptr) {
            ct::logContentError(kLayoutFile, std::string(kImageName) + "/" + name,
                                "missing (or not a button)");
            return nullptr;
        }
        button->addTouchEventListener(
            [this](ct::Ref* sender, ct::ui::TouchEventType type) { clickButton(sender, type); });
        return button;
    };
    _cancelButton = findButton(kCancelName);
    _confirmButton = findButton(kConfirmName);

    setAnchorPoint(ct::Vec2(0, 0));
    // The root's position now marks its middle while the panel's own anchor is its corner, so a
    // caller placing the panel at a point gets the picture centred around the root's position
    // there.
    _rootNode->setAnchorPoint(ct::Vec2(0.5f, 0.5f));
    setTouchEnabled(true);
    if (image != nullptr) {
        image->setTouchEnabled(true);
    }
    return true;
}

void Comment::clickButton(ct::Ref* sender, ct::ui::TouchEventType /*type*/) {
    // The press already answers: the panel is gone before the release could arrive.
    const ct::RefPtr<Comment> keep(this);
    // `keep` holds the panel through the callback and the removal, either of which may drop the
    // last other reference. The callback runs while the panel is still in place.
    if (sender == _cancelButton) {
        removeFromParent();
    } else if (sender == _confirmButton) {
        if (_callback) {
            _callback();
        }
        removeFromParent();
    }
}
