/*
 * Shows a character as a picture loaded from a layout file and reports touches on it. The picture
 * is a child of the owner node, found again by its tag and built on first need. A status selects
 * the animation, and the animation's event frames and the touch phases go back to the delegate.
 * The touch listener is tied to the picture, so the touch setting is remembered and applied again
 * whenever a status is shown.
 */
#include "ZuTouchItemRender.h"

#include "ContentHelpers.h"
#include "ct/actions.h"
#include "ct/base.h"
#include "ct/events.h"
#include "ct/layout.h"
#include "ct/platform.h"
#include "ct/scene.h"

ZuTouchItemRender* ZuTouchItemRender::create(const ct::ValueMap& settings) {
    return ct::createAutoreleased<ZuTouchItemRender>(&ZuTouchItemRender::initWithSetting, settings);
}

bool ZuTouchItemRender::initWithSetting(const ct::ValueMap& settings) {
    if (!Component::init()) {
        return false;
    }
    setName(kName);
    _settings = settings;
    return true;
}

ZuTouchItemRender::~ZuTouchItemRender() {
    _touchDelegate = nullptr;
    // The listener's callbacks capture a raw `this`, so it must leave the dispatcher before the
    // object is gone.
    if (_touchListener) {
        removeTouchEvent(nullptr);
    }
}

void ZuTouchItemRender::onRemove() {
    // Without an owner there is no picture to touch, and its event frames are not ours.
    removeTouchEvent(nullptr);
    // The timeline callback holds only a weak link; once this is reset its lock() fails and late
    // event frames are ignored.
    _frameLink.reset();
    _root.reset();
    Component::onRemove();
}

std::string ZuTouchItemRender::getConfigeName() const {
    return ct::lookup(_settings, kLayoutKey).asString();
}

std::string ZuTouchItemRender::getStatusToKeyString(int32_t status) {
    switch (status) {
        case TouchItemStatusWalking:
            return "walking";
        case TouchItemStatusStop:
            return "stop";
        case TouchItemStatusPunch:
            return "punch";
        case TouchItemStatusKick:
            return "kick";
        default:
            return "";
    }
}

// A picture already on the owner wins, whatever `name` says. Otherwise `name` is loaded, or the
// layout from the settings when it is empty.
ct::Node* ZuTouchItemRender::lazyLoad(const std::string& name) {
    ct::Node* owner = getOwner();
    if (owner == nullptr) {
        return nullptr;
    }
    if (ct::Node* root = getRootNode()) {
        return root;
    }
    const std::string file = name.empty() ? getConfigeName() : name;
    if (file.empty()) {
        return nullptr;  // no picture; the character's settings said so (and it was reported)
    }
    // A file that cannot be read builds an empty root (the loader says why): no picture.
    ct::Node* root = ct::LayoutLoader::createNode(file);
    // findRootNode searches by this tag; without it the next call would build a second picture.
    root->setTag(kRootTag);
    owner->addChild(root);
    root->setAnchorPoint(ct::Vec2(0.5f, 0.5f));
    return root;
}

void ZuTouchItemRender::showStatus(int32_t status) {
    _lastStatus = status;
    const std::string key = getStatusToKeyString(status);
    if (key.empty()) {
        return;  // the running animation keeps running
    }
    ct::Node* root = lazyLoad("");
    if (root == nullptr) {
        return;
    }
    // The old timeline is looked up by the root's own tag and stopped first, so two animations
    // never drive the picture together.
    root->stopActionByTag(kRootTag);
    const std::string file = getConfigeName();
    // Without a layout file (a root given by other means) there is no timeline to run.
    ct::Timeline* timeline = file.empty() ? nullptr : ct::LayoutLoader::createTimeline(file);
    if (timeline != nullptr) {
        root->runAction(timeline);
        // The status key is also the animation's name in the layout file, so the two must change
        // together.
        timeline->play(key, true);
    }
    // Sounds follow the status alone: punch and kick ask for theirs even when there is no
    // timeline.
    if (key == "punch") {
        playEffect(kPunchSound);
    } else if (key == "kick") {
        playEffect(kKickSound);
    }
    if (timeline != nullptr) {
        // The picture (and its timeline) may outlive us on the owner: hold only a weak link.
        if (!_frameLink) {
            // Timelines of successive statuses share this link, so one reset in onRemove cuts them
            // all off.
            _frameLink = std::make_shared<ZuTouchItemRender*>(this);
        }
        timeline->setFrameEventCallFunc(
            [link = std::weak_ptr<ZuTouchItemRender*>(_frameLink)](ct::Frame* frame) {
                if (const auto render = link.lock()) {
                    (*render)->onFrameEvent(frame);
                }
            });
    }
    updateTouchEnable(_touchEnable);
}

void ZuTouchItemRender::onFrameEvent(ct::Frame* frame) {
    const auto* event = dynamic_cast<const ct::EventFrame*>(frame);
    if (event == nullptr) {
        return;
    }
    // The delegate may change the status or remove the character: keep ourselves whole.
    const ct::RefPtr<ZuTouchItemRender> keep(this);
    if (_touchDelegate != nullptr) {
        _touchDelegate->ZuTIRenderFrameEvent(this, event->getEvent());
    }
    // Every event frame ends the current animation on its last frame.
    ct::Node* root = getRootNode();
    // Looked up only after the delegate call, which may have removed the picture.
    if (root == nullptr) {
        return;
    }
    if (auto* timeline = dynamic_cast<ct::Timeline*>(root->getActionByTag(kRootTag))) {
        timeline->gotoFrameAndPause(timeline->getEndFrame());
    }
}

float ZuTouchItemRender::getWidth() const {
    const ct::Node* root = getRootNode();
    return root != nullptr ? root->getContentSize().width : 0;
}

float ZuTouchItemRender::getHeight() const {
    const ct::Node* root = getRootNode();
    return root != nullptr ? root->getContentSize().height : 0;
}

// Overwrites the cached root with the search result, even a null one, so a picture that has gone
// is not kept.
ct::Node* ZuTouchItemRender::findRootNode() const {
    const ct::Node* owner = getOwner();
    if (owner == nullptr) {
        _root.reset();
        return nullptr;
    }
    _root = owner->getChildByTag(kRootTag);
    return _root.get();
}

void ZuTouchItemRender::runAction(ct::Action* action) {
    if (ct::Node* root = getRootNode()) {
        root->runAction(action);
    }
}

// With no picture yet only the flag is stored; showStatus applies it after loading one.
void ZuTouchItemRender::setTouchEnable(bool enable) {
    _touchEnable = enable;
    updateTouchEnable(enable);
}

void ZuTouchItemRender::updateTouchEnable(bool enable) {
    ct::Node* root = getRootNode();
    if (root == nullptr) {
        return;
    }
    if (enable) {
        addTouchEvent(root);
    } else {
        removeTouchEvent(root);
    }
}

void ZuTouchItemRender::addTouchEvent(ct::Node* node) {
    if (node == nullptr) {
        return;
    }
    // Each showStatus comes through here while touch is enabled. The old listener goes first,
    // since overwriting _touchListener would leave it registered with no way to remove it.
    if (_touchListener) {
        removeTouchEvent(node);
    }
    ct::TouchListener* listener = ct::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](ct::Touch* touch, ct::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](ct::Touch* touch, ct::Event* event) {
        onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](ct::Touch* touch, ct::Event* event) {
        onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [this](ct::Touch* touch, ct::Event* event) {
        onTouchCancelled(touch, event);
    };
    // Listeners are asked in drawing order, front first, and a claimed touch is swallowed, so
    // overlapping characters do not both react to one tap.
    ct::SceneManager::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, node);
    _touchListener = listener;
}

// The listener alone identifies the registration, so `node` may be null, and a repeated call does
// nothing.
void ZuTouchItemRender::removeTouchEvent(ct::Node* node) {
    (void)node;
    if (!_touchListener) {
        return;
    }
    // The dispatcher may already be gone when the engine shuts down.
    if (ct::SceneManager* manager = ct::SceneManager::peekInstance()) {
        manager->getEventDispatcher()->removeEventListener(_touchListener);
    }
    _touchListener.reset();
}

// The callback runs before the delegate, which is read afterwards, so a delegate changed by the
// callback already counts.
void ZuTouchItemRender::report(ZuTIRenderTouchStatus phase) {
    if (_touchCallBack) {
        _touchCallBack(this, phase);
    }
    if (_touchDelegate != nullptr) {
        _touchDelegate->ZuTIRenderTouchEvent(this, phase);
    }
}

bool ZuTouchItemRender::onTouchBegan(ct::Touch* touch, ct::Event* event) {
    (void)event;
    // The listener's node is the render root, the target of every touch it is asked about.
    const ct::Node* target = _touchListener ? _touchListener->getSceneGraphNode() : nullptr;
    bool inside = false;
    if (target != nullptr) {
        const ct::Vec2 local = target->convertTouchToNodeSpace(touch);
        const ct::Size& size = target->getContentSize();
        // The point is in the root's own space, so the rectangle starts at (0, 0) wherever the
        // character stands. With a root of 80 by 120, (40, 60) is inside and (-5, 60) is outside.
        inside = ct::Rect(0, 0, size.width, size.height).containsPoint(local);
    }
    // A miss is reported too, but returning false gives up the touch, so no moved, ended or
    // cancelled report follows it.
    report(inside ? TouchBeganInside : TouchBeganOutside);
    return inside;
}

void ZuTouchItemRender::onTouchMoved(ct::Touch* touch, ct::Event* event) {
    (void)touch, (void)event;
    report(TouchMoved);
}

// The lifting point is not tested, so a finger that slid off the picture still reports TouchEnded.
void ZuTouchItemRender::onTouchEnded(ct::Touch* touch, ct::Event* event) {
    (void)touch, (void)event;
    report(TouchEnded);
}

void ZuTouchItemRender::onTouchCancelled(ct::Touch* touch, ct::Event* event) {
    (void)touch, (void)event;
    report(TouchCancelled);
}
