#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ZuTouchItemPosition.h"
#include "ZuTouchItemStatus.h"
#include "ct/base.h"
#include "ct/scene.h"

namespace ct {
class Action;
class Event;
class Frame;
class Node;
class Touch;
class TouchListener;
}  // namespace ct

class ZuTouchItemRender;

// What the render reports to its character.
class ZuTouchItemRenderTouchDelegate {
  public:
    virtual ~ZuTouchItemRenderTouchDelegate() = default;
    // Every touch phase on the picture.
    virtual void ZuTIRenderTouchEvent(ZuTouchItemRender* render, ZuTIRenderTouchStatus phase) {
        (void)render, (void)phase;
    }
    // Every event frame the running timeline reaches.
    virtual void ZuTIRenderFrameEvent(ZuTouchItemRender* render, const std::string& name) {
        (void)render, (void)name;
    }
};

// The component "Render": a character's picture and touch area. The picture (the render root)
// is the node tree of the layout file named by "csd", built the first time a status with an
// animation is shown and kept as the owner's child with tag kRootTag; every status change
// restarts that layout's timeline on the animation of the status. The pictures face left and
// are mirrored when the character faces right.
class ZuTouchItemRender final : public ct::Component {
  public:
    static constexpr const char* kName = "Render";
    static constexpr int kRootTag = 1166;
    static constexpr const char* kLayoutKey = "csd";
    static constexpr const char* kPunchSound = "se_punch.mp3";
    static constexpr const char* kKickSound = "se_kick.mp3";

    using TouchCallBack = std::function<void(ZuTouchItemRender*, ZuTIRenderTouchStatus)>;

    static ZuTouchItemRender* create(const ct::ValueMap& settings);
    bool initWithSetting(const ct::ValueMap& settings);
    ~ZuTouchItemRender() override;

    // The "csd" entry; "" when absent.
    [[nodiscard]] std::string getConfigeName() const;
    // "walking", "stop", "punch" or "kick"; "" for statuses without an animation.
    [[nodiscard]] static std::string getStatusToKeyString(int32_t status);
    // The render root, built from the layout file `name` ("" for "csd") when there is none yet.
    // Null when there is no owner or no file is named; a file that cannot be read gives an empty
    // root (no size, so no touch area), and the loader says what was wrong.
    ct::Node* lazyLoad(const std::string& name);
    // Starts the animation of `status` unless it is the one shown last (asked every frame).
    void updateRenderWithStatus(int32_t status) {
        if (status != _lastStatus) {
            showStatus(status);
        }
    }
    // Places and mirrors the picture (twice a frame, mostly where it already is).
    void updatePosition(const ZuTouchItemPosition* position) {
        ct::Node* root = getRootNode();
        if (root == nullptr || position == nullptr) {
            return;
        }
        root->setPosition(position->getX(), position->getY());
        root->setScaleX(position->isMove(MoveRight) ? -1.0f : 1.0f);
    }
    [[nodiscard]] float getWidth() const;
    [[nodiscard]] float getHeight() const;
    [[nodiscard]] ct::Node* getRootNode() const {
        // Only the root is ever given our tag on the owner, so the one found stays the answer
        // until it leaves the owner or is retagged.
        const ct::Node* owner = getOwner();
        if (owner != nullptr && _root && _root->getParent() == owner && _root->getTag() == kRootTag)
            [[likely]] {
            return _root.get();
        }
        return findRootNode();
    }
    // The root last found, unchecked: only a hint of what to ask memory for early.
    [[nodiscard]] const ct::Node* keptRootNode() const { return _root.get(); }
    void runAction(ct::Action* action);
    void setTouchEnable(bool enable);
    [[nodiscard]] bool isTouchEnable() const { return _touchEnable; }
    void updateTouchEnable(bool enable);
    void addTouchEvent(ct::Node* node);
    void removeTouchEvent(ct::Node* node);
    [[nodiscard]] ct::TouchListener* getTouchListener() const { return _touchListener; }
    // The timeline's frame handler: an event frame is reported with its name, then the
    // animation stops on its last frame.
    void onFrameEvent(ct::Frame* frame);

    [[nodiscard]] virtual TouchCallBack getTouchCallBack() const { return _touchCallBack; }
    virtual void setTouchCallBack(TouchCallBack callback) { _touchCallBack = std::move(callback); }
    [[nodiscard]] virtual ZuTouchItemRenderTouchDelegate* getTouchDelegate() const {
        return _touchDelegate;
    }
    virtual void setTouchDelegate(ZuTouchItemRenderTouchDelegate* delegate) {
        _touchDelegate = delegate;
    }
    virtual bool onTouchBegan(ct::Touch* touch, ct::Event* event);
    virtual void onTouchMoved(ct::Touch* touch, ct::Event* event);
    virtual void onTouchEnded(ct::Touch* touch, ct::Event* event);
    virtual void onTouchCancelled(ct::Touch* touch, ct::Event* event);

    void onRemove() override;

  private:
    // Matches no status, so the first status shown always starts its animation.
    static constexpr int64_t kNoStatus = INT64_MIN;

    [[nodiscard]] ct::Node* findRootNode() const;
    void report(ZuTIRenderTouchStatus phase);
    void showStatus(int32_t status);

    // Read every frame first: kept together at the front of our own fields.
    int64_t _lastStatus = kNoStatus;
    // The render root last found, used while it is still the owner's child with our tag
    // (every frame asks for it several times).
    mutable ct::RefPtr<ct::Node> _root;
    TouchCallBack _touchCallBack;
    ZuTouchItemRenderTouchDelegate* _touchDelegate = nullptr;  // not owned: the character
    ct::ValueMap _settings;
    // Registered with the event dispatcher, which holds it too; at most one at a time.
    ct::RefPtr<ct::TouchListener> _touchListener;
    bool _touchEnable = true;
    // What the frame handlers of our timelines reach us through; broken when we leave the
    // owner or die, so a picture left behind never calls into a render that is gone.
    std::shared_ptr<ZuTouchItemRender*> _frameLink;
};
