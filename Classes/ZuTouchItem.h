#pragma once

#include <cstdint>
#include <string>

#include "ContentSchema.h"
#include "ZuTouchItemMove.h"
#include "ZuTouchItemPosition.h"
#include "ZuTouchItemRender.h"
#include "ZuTouchItemStatus.h"
#include "ct/base.h"
#include "ct/scene.h"

class ZuTouchItem;
class ZuWorld;

// What a character reports to the world.
class ZuTouchItemTouchDelegate {
  public:
    virtual ~ZuTouchItemTouchDelegate() = default;
    // A touchable character was tapped; `status` is its status at the tap.
    virtual void ZuTouchItemTouchEvent(ZuTouchItem* item, int32_t status) {
        (void)item, (void)status;
    }
    // The character has arrived at `item`, the one it walked to (or null).
    virtual void ZuTouchItemMoveToTouchItem(ZuTouchItem* item) { (void)item; }
    // A kicked character (status 4) has reached the end of its flight.
    virtual void ZuTouchItemMoveOutOfScreen(ZuTouchItem* item) { (void)item; }
    // The character's timeline reached an event frame.
    virtual void ZuTouchItemFrameEvent(ZuTouchItem* item, const std::string& name) {
        (void)item, (void)name;
    }
};

// One character on the play field, built from an item property list ("Status", "notTouch",
// "Render") and four components found by name: "Status", "Position", "Render", "Move". Every
// frame it shows its status and position through the render and lets the movement step; its
// status decides whether it may move. It never changes its own status: the world does.
// The node itself stays at (0, 0) in the world; only its picture moves.
class ZuTouchItem final : public ct::Node,
                          public ZuTouchItemRenderTouchDelegate,
                          public ZuTouchItemMoveDelegate {
  public:
    static constexpr const char* kStatusKey = content::itemStatus(true).key;
    static constexpr const char* kNotTouchKey = content::kNotTouch.key;
    static constexpr const char* kRenderKey = "Render";
    // "Status" in a property list: the statuses with behaviour, TouchItemStatusWalking to
    // TouchItemStatusKick. Anything else (or absent) is a content error; the character then
    // starts standing if it is the untouchable main character, walking otherwise. "notTouch"
    // is optional (false); a value of another kind is a content error and reads as false.
    static constexpr int32_t kMinContentStatus = content::kMinItemStatus;
    static constexpr int32_t kMaxContentStatus = content::kMaxItemStatus;
    static_assert(kMinContentStatus == TouchItemStatusWalking &&
                  kMaxContentStatus == TouchItemStatusKick &&
                  content::itemStatus(true).fallback == TouchItemStatusWalking &&
                  content::itemStatus(false).fallback == TouchItemStatusStop);
    // The walk to a tapped character.
    static constexpr float kMoveToItemDuration = 0.5f;
    // The flight of a kicked character, in points per second.
    static constexpr float kMoveOutSpeed = 1500;
    static constexpr float kMoveOutLeftX = -50;
    static constexpr float kMoveOutRightMargin = 200;
    static constexpr float kMoveOutRise = 150;
    static constexpr long kMoveOutRiseSpread = 100;
    // Drawing order: lower on the screen is in front.
    static constexpr float kZOrderBase = 1500;
    // The item zone: above the play zone's bottom by this much, and this much less high.
    static constexpr double kZoneLift = 100;
    static constexpr double kZoneShrink = 50;

    static ZuTouchItem* create(const std::string& plistName, ZuWorld* world);
    // Forgets which property lists have had their errors named (GameServices, when a run
    // closes): the next run names them again.
    static void forgetReportedFiles();
    using Node::init;
    bool init(const std::string& plistName, ZuWorld* world);
    ~ZuTouchItem() override;

    void changeStatus(int32_t status);
    [[nodiscard]] int32_t getCurrentStatus() const {
        const ZuTouchItemStatus* component = getStatus();
        return component != nullptr ? component->getStatus() : 0;
    }
    [[nodiscard]] ZuTouchItemStatus* getStatus() const {
        return findComponent<ZuTouchItemStatus>(_statusComponent, ZuTouchItemStatus::kName);
    }
    [[nodiscard]] ZuTouchItemPosition* getPosition() const {
        return findComponent<ZuTouchItemPosition>(_positionComponent, ZuTouchItemPosition::kName);
    }
    [[nodiscard]] ZuTouchItemRender* getRender() const {
        return findComponent<ZuTouchItemRender>(_renderComponent, ZuTouchItemRender::kName);
    }
    [[nodiscard]] ZuTouchItemMove* getMove() const {
        return findComponent<ZuTouchItemMove>(_moveComponent, ZuTouchItemMove::kName);
    }
    [[nodiscard]] float getItemWidth() const;
    [[nodiscard]] float getItemHeight() const;
    [[nodiscard]] bool isTouchable() const { return _touchable; }

    // A 0.5-second walk that ends beside `target`, following it if it moves.
    void moveToTouchItem(ZuTouchItem* target);
    // The flight off the play zone: to the left only for exactly MoveLeft.
    void moveOutOfScreen(int32_t direction);
    [[nodiscard]] int32_t getFaceDirection() const;

    // These four run every frame (the last two twice): defined here so the frame inlines them.
    void updateZOrder() {
        if (const ZuTouchItemPosition* position = getPosition()) {
            setLocalZOrder(static_cast<int>(kZOrderBase - position->getY()));
        }
    }
    void updateItemStatus();
    void updateRenderWithStatus() {
        ZuTouchItemRender* render = getRender();
        if (render == nullptr) {
            missingComponent("Classes/ZuTouchItem.h", "void ZuTouchItem::updateRenderWithStatus()",
                             __LINE__);
        }
        render->updateRenderWithStatus(getCurrentStatus());
    }
    void updateRenderWithPosition() {
        if (ZuTouchItemRender* render = getRender()) {
            render->updatePosition(getPosition());
            _pictureSeen = render->keptRootNode();
        }
        updateZOrder();
    }
    void updateMoveZone();
    void update(float dt) override;
    void prefetchForUpdate() const override;
    // For inspection: status, touchable, logical x and y, moveDirection.
    void describeProps(ct::ValueMap& props) const override;

    [[nodiscard]] virtual ZuTouchItemTouchDelegate* getDelegate() const { return _delegate; }
    virtual void setDelegate(ZuTouchItemTouchDelegate* delegate) { _delegate = delegate; }
    [[nodiscard]] virtual ct::Rect getMoveZone() const { return _moveZone; }
    virtual void setMoveZone(const ct::Rect& zone) { _moveZone = zone; }
    [[nodiscard]] virtual ZuTouchItem* getMoveToTouchItem() const { return _moveToTouchItem; }
    virtual void setMoveToTouchItem(ZuTouchItem* item) { _moveToTouchItem = item; }

    void ZuTIRenderTouchEvent(ZuTouchItemRender* render, ZuTIRenderTouchStatus phase) override;
    void ZuTIRenderFrameEvent(ZuTouchItemRender* render, const std::string& name) override;
    void ZuTouchItemMoveUpdatePosition(ZuTouchItemPosition* position) override;
    bool ZuTouchItemMoveCanUpdatePosition() override;
    void ZuTouchItemMoveDestinationDone(ZuTouchItemPosition* position) override;

  private:
    // A missing component is a programming error the content cannot cause: stop there.
    [[noreturn]] static void missingComponent(const char* file, const char* function, int line);

    // The component named `name`, as getComponent finds it; the last answer is kept, and used
    // while this node still owns it (every frame asks several times).
    template <typename T>
    T* findComponent(ct::RefPtr<ct::Component>& cached, const char* name) const {
        if (!cached || cached->getOwner() != this) [[unlikely]] {
            findComponentAgain(cached, name);
        }
        // The item attaches these names itself, each to a component of its own class.
        return static_cast<T*>(cached.get());
    }
    void findComponentAgain(ct::RefPtr<ct::Component>& cached, const char* name) const;

    void setupItemSetting(const std::string& plistName);
    void updateIsMainCharacter();
    void setupStatus();
    void setupRender();
    void setupPosition();
    void setupMovie();

    // Read several times every frame: first among our fields, next to the node's own.
    mutable ct::RefPtr<ct::Component> _statusComponent;
    mutable ct::RefPtr<ct::Component> _positionComponent;
    mutable ct::RefPtr<ct::Component> _renderComponent;
    mutable ct::RefPtr<ct::Component> _moveComponent;
    // The render's root as last frame found it, asked for with the components (it is read
    // right after them); never dereferenced here.
    const ct::Node* _pictureSeen = nullptr;
    ZuTouchItemTouchDelegate* _delegate = nullptr;  // not owned: the world
    ct::Rect _moveZone;
    ZuTouchItem* _moveToTouchItem = nullptr;  // not owned
    ZuWorld* _world = nullptr;                // not owned: our parent
    ct::ValueMap _settings;
    std::string _plistName;
    // False when this property list was read before: its errors were named then, once per file
    // rather than once per character spawned.
    bool _reportErrors = true;
    bool _touchable = true;
};
