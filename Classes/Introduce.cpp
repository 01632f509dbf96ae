/*
 * Steps a reader through a dictionary of texts and closes itself after the last one. init wires up
 * the layout, show puts one text up and advances the counter, and onNext compares that counter
 * with the dictionary's size to choose between another page and closing. The callback is read only
 * when the shrink has ended, so it can be set at any time before that.
 */
#include "Introduce.h"

#include "ContentSchema.h"

#include <functional>
#include <string>

#include "ContentHelpers.h"
#include "ct/actions.h"
#include "ct/base.h"
#include "ct/events.h"
#include "ct/layout.h"
#include "ct/platform.h"
#include "ct/ui.h"

namespace {

using ct::ui::TouchEventType;

void setInput(bool enabled) {
    ct::SceneManager::getInstance()->getEventDispatcher()->setEnabled(enabled);
}

}  // namespace

Introduce* Introduce::create() {
    return ct::createAutoreleased<Introduce>();
}

Introduce* Introduce::createWithContent(const ct::ValueMap& content) {
    Introduce* panel = create();
    if (panel == nullptr) {
        return nullptr;
    }
    // Content goes in before show, which reads it. A panel from create alone has no pages and its
    // counter at 0, so the first press of next closes it.
    panel->_content = content;
    panel->show();
    return panel;
}

bool Introduce::init() {
    if (!Widget::init()) {
        return false;
    }
    _rootNode = ct::LayoutLoader::createNode(kLayoutFile);
    addChild(_rootNode);

    auto* background = _rootNode->getChildByName<ct::ui::Widget*>(content::kIntroduceBackground);
    if (background != nullptr) {
        background->setTouchEnabled(true);
        _contentText = background->getChildByName<ct::ui::Text*>(content::kIntroduceText);
        _nextButton = background->getChildByName<ct::ui::Button*>(content::kIntroduceNextButton);
    }
    // A found button implies a found background, because it is looked up inside it; onNext relies
    // on this when it uses the background.
    if (_nextButton != nullptr) {
        _nextButton->addTouchEventListener(
            [this, background](ct::Ref*, TouchEventType type) { onNext(background, type); });
    }
    if (auto* blocker = _rootNode->getChildByName<ct::ui::Widget*>(content::kIntroduceBlocker)) {
        blocker->setTouchEnabled(true);
        blocker->addTouchEventListener([](ct::Ref*, TouchEventType) {});
    }
    return true;
}

void Introduce::show() {
    const std::string key = toString(_pageIndex);
    if (_contentText != nullptr) {
        _contentText->setString(ct::lookup(_content, key).asString());
    }
    ++_pageIndex;
}

void Introduce::onNext(ct::ui::Widget* background, TouchEventType type) {
    if (type != TouchEventType::Ended) {
        return;
    }
    playEffect(kButtonSound);
    // The index is already one past the page on view. With pages "0" and "1", creation leaves it
    // at 1; the first press finds 1 < 2 and shows "1", the second finds 2 < 2 false and closes.
    if (_pageIndex < static_cast<int>(_content.size())) {
        show();
        return;
    }
    // No input anywhere while the panel shrinks; the last step gives it back (and a scene that
    // enters meanwhile gives it back too).
    setInput(false);
    // The RefPtr keeps the panel alive through the last step, even if the callback takes it off
    // its parent.
    background->runAction(
        ct::Sequence::create({ct::ScaleTo::create(kCloseSeconds, kClosedScale),
                              ct::CallFunc::create([panel = ct::RefPtr<Introduce>(this)] {
                                  if (panel->_callback) {
                                      // A copy: the callback may replace it.
                                      const std::function<void()> callback = panel->_callback;
                                      callback();
                                  }
                                  panel->removeFromParent();
                                  setInput(true);
                              })}));
}
