/*
 * Builds a page of status entries inside a clipping node and steers the whole list with one
 * number, the top entry's y. A drag changes that number, clamps it, then rescales the entries and
 * stacks them again from the top down. Closing is a separate path: a tap on the catcher starts a
 * tagged action that shrinks the album, drops the catcher and hides the album, and opening again
 * first cancels an action still running.
 */
#include "DataFileView.h"

#include <algorithm>
#include <utility>

#include "ContentHelpers.h"
#include "DataFileItem.h"
#include "ct/actions.h"
#include "ct/base.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage.h"
#include "ct/ui.h"

namespace {

using ct::ui::TouchEventType;

// A picture the album cannot do without shows as nothing; say which one.
void requirePicture(const ct::ui::ImageView* image, const std::string& file, const char* what) {
    if (image->getContentSize() == ct::Size()) {
        ct::logContentError(file, "picture", what);
    }
}

}  // namespace

DataFileView* DataFileView::createWithFile(const std::string& file) {
    return ct::createAutoreleased<DataFileView>(file);
}

bool DataFileView::init(const std::string& file) {
    if (!Widget::init()) {
        return false;
    }
    const ct::Size window = ct::SceneManager::getInstance()->getWinSize();
    setAnchorPoint(ct::Vec2(0.5f, 0.5f));
    setPosition(window.width / 2, window.height / 2);

    _backgroundImage = ct::ui::ImageView::create(file);
    requirePicture(_backgroundImage, file, "cannot be read; the album's page is empty");
    const ct::Size page = _backgroundImage->getContentSize();
    const float w = page.width;
    const float h = page.height;

    // The list shows only on the page, a little inside its bottom and top edges.
    ct::ShapeNode* shape = ct::ShapeNode::create();
    const ct::Color4F shade{0.1f, 0.1f, 0.1f, 0.1f};
    shape->drawPolygon({ct::Vec2(0, kClipBottomInset), ct::Vec2(w, kClipBottomInset),
                        ct::Vec2(w, h - kClipTopInset), ct::Vec2(0, h - kClipTopInset)},
                       shade, 1, shade);
    shape->setAnchorPoint(ct::Vec2(0, 0));
    // The polygon starts at the page's lower left corner, while the picture sits on the clipping
    // node's origin; moving back by half the page brings the shape's middle there.
    shape->setPosition(-w / 2, -h / 2);
    ct::ClippingNode* clipping = ct::ClippingNode::create(shape);
    clipping->setInverted(false);
    clipping->addChild(_backgroundImage);
    addChild(clipping);

    _backgroundImage->setTouchEnabled(true);
    _backgroundImage->addTouchEventListener(
        [this](ct::Ref* sender, TouchEventType type) { touchEvent(sender, type); });

    ct::KeyValueStore* store = ct::KeyValueStore::getInstance();
    int number = 0;
    for (int a = 0; a < kValueCount; ++a) {
        for (int b = 0; b < kValueCount; ++b) {
            for (int c = 0; c < kValueCount; ++c) {
                // The number equals 9a + 3b + c + 1, so (1, 0, 2) is entry 12. It rises before the
                // entry is made, so an entry that fails leaves a gap and the later ones keep their
                // numbers.
                ++number;
                const bool seen = store->getBoolForKey(getStatusString(a, b, c), false);
                if (DataFileItem* item = DataFileItem::createWithInfo(a, b, c, seen, number)) {
                    pushBackCustomItem(item);
                }
            }
        }
    }

    ct::ui::ImageView* mask = ct::ui::ImageView::create(kMaskFile);
    requirePicture(mask, kMaskFile, "cannot be read; the album has no frame over its list");
    addChild(mask, kMaskZOrder);

    // The top y starts at 0; clamping it first lifts it to the page's middle, so the first layout
    // begins in range.
    clampTopItemY();
    resetItemPosition();
    return true;
}

void DataFileView::onEnter() {
    Widget::onEnter();
}

void DataFileView::pushBackCustomItem(DataFileItem* item) {
    // Appended second, because addItem takes the back of the list as the entry above; the other
    // way round, the item would be placed below itself.
    addItem(item);
    _items.push_back(item);
}

void DataFileView::addItem(DataFileItem* item) {
    const ct::Size& page = _backgroundImage->getContentSize();
    const ct::Size& size = item->getContentSize();
    const float x = page.width / 2 - size.width / 2;
    float y = page.height / 2;
    if (!_items.empty()) {
        const DataFileItem* last = _items.back();
        y = last->getPositionY() - last->getContentSize().height / 2 * last->getScaleY() -
            size.height / 2 * item->getScaleY();
    }
    item->setPosition(x, y);
    _backgroundImage->addChild(item);
}

void DataFileView::resetItemScale() {
    const float half = _backgroundImage->getContentSize().height / 2;
    for (DataFileItem* item : _items) {
        const float y = item->getPositionY();
        float scale = 0.5f;
        if (y > 0 && y <= half) {
            const float quotient = y / half;
            scale = static_cast<float>(quotient * 0.5 + 0.5);
        } else if (y > half && y < 2 * half) {
            const float quotient = (half - (y - half)) / half;
            scale = static_cast<float>(quotient * 0.5 + 0.5);
        }
        item->setScaleY(scale);
    }
}

void DataFileView::resetItemPosition() {
    // New places depend on the scaled heights, so the scales have to come first, from the places
    // of the previous layout; they follow a drag one layout late.
    resetItemScale();
    if (_items.empty()) {
        return;
    }
    _items.front()->setPositionY(_topItemY);
    for (std::size_t i = 1; i < _items.size(); ++i) {
        const DataFileItem* above = _items[i - 1];
        DataFileItem* item = _items[i];
        // Neighbours touch: two entries 200 high at scales 1 and 0.5 have their centres 100 + 50 =
        // 150 apart.
        item->setPositionY(above->getPositionY() -
                           above->getContentSize().height / 2 * above->getScaleY() -
                           item->getContentSize().height / 2 * item->getScaleY());
    }
}

void DataFileView::clampTopItemY() {
    const float half = _backgroundImage->getContentSize().height / 2;
    if (_topItemY < half) {
        _topItemY = half;
    } else if (_topItemY > kMaxTopItemY) {
        _topItemY = kMaxTopItemY;
    }
}

void DataFileView::touchEvent(ct::Ref* sender, TouchEventType type) {
    if (sender != _backgroundImage) {
        return;
    }
    switch (type) {
        case TouchEventType::Began:
            _lastTouchPoint = _backgroundImage->getTouchBeganPosition();
            break;
        case TouchEventType::Moved: {
            const ct::Vec2& point = _backgroundImage->getTouchMovePosition();
            _topItemY += point.y - _lastTouchPoint.y;
            clampTopItemY();
            // Stored even when the clamp held the list back, so a finger that turns round moves
            // the list at once.
            _lastTouchPoint = point;
            resetItemPosition();
            break;
        }
        case TouchEventType::Ended:
        case TouchEventType::Cancelled:
            break;
    }
}

float DataFileView::getOpenScale() const {
    const float page = _backgroundImage != nullptr ? _backgroundImage->getContentSize().height : 0;
    const float room = ct::SceneManager::getInstance()->getWinSize().height - 2 * kOpenMargin;
    // A window 960 high leaves 720, so a page 900 high opens at 0.8. With no page or no room the
    // answer is 1, which avoids dividing by zero and a negative scale.
    return page > 0 && room > 0 ? std::min(1.0f, room / page) : 1.0f;
}

void DataFileView::addTouchLayer() {
    ct::Node* parent = getParent();
    if (parent == nullptr) {
        return;  // nothing around the album to cover
    }
    // Must come before the new catcher: a closing left running would hide the album just opened.
    cancelClosing();
    const ct::Size window = ct::SceneManager::getInstance()->getWinSize();
    ct::ui::Widget* catcher = ct::ui::Widget::create();
    catcher->setContentSize(ct::Size(window.width * 2, window.height * 2));
    parent->addChild(catcher);
    catcher->setTouchEnabled(true);
    // The catcher may outlive the album's place in its parent: it keeps the album it closes.
    catcher->addTouchEventListener(
        [album = ct::RefPtr<DataFileView>(this)](ct::Ref* sender, TouchEventType type) {
            album->onCloseCatcher(static_cast<ct::ui::Widget*>(sender), type);
        });
}

void DataFileView::onCloseCatcher(ct::ui::Widget* catcher, TouchEventType type) {
    if (type != TouchEventType::Ended) {
        return;
    }
    // A second tap during the closing would otherwise start another one.
    catcher->setTouchEnabled(false);
    playEffect(kCloseSound);
    _closingCatcher = catcher;
    ct::Action* closing = ct::Sequence::create(
        {ct::Spawn::create({ct::ScaleTo::create(kCloseSeconds, kCloseScale)}),
         ct::CallFunc::create([this, keep = ct::RefPtr<ct::ui::Widget>(catcher)] {
             if (_closingCatcher == keep.get()) {
                 _closingCatcher = nullptr;
             }
             // The callback's reference keeps the catcher past its removal, and the catcher's
             // listener keeps the album, so the next call still has a live album.
             keep->removeFromParent();
             setVisible(false);
         })});
    closing->setTag(kCloseActionTag);
    runAction(closing);
}

void DataFileView::cancelClosing() {
    // The pointer is used only while the tagged action still runs, since that action is what keeps
    // the catcher alive.
    ct::ui::Widget* catcher = std::exchange(_closingCatcher, nullptr);
    // A closing stopped otherwise (its scene ended) may have let go of its catcher already.
    if (catcher == nullptr || getActionByTag(kCloseActionTag) == nullptr) {
        return;
    }
    // Stopped before its callback can hide the album; the catcher's parent still holds it for the
    // removal that follows.
    stopAllActionsByTag(kCloseActionTag);
    catcher->removeFromParent();
}
