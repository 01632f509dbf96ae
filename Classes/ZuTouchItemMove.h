#pragma once

#include <cstdint>

#include "ZuTouchItemPosition.h"
#include "ct/base.h"
#include "ct/scene.h"

// How the movement component talks to its character.
class ZuTouchItemMoveDelegate {
  public:
    virtual ~ZuTouchItemMoveDelegate() = default;
    // Asked at the start of every frame; false skips the frame.
    virtual bool ZuTouchItemMoveCanUpdatePosition() { return true; }
    // After the frame's new position has been stored.
    virtual void ZuTouchItemMoveUpdatePosition(ZuTouchItemPosition* position) { (void)position; }
    // A destination move has arrived; sent before that frame's position is stored.
    virtual void ZuTouchItemMoveDestinationDone(ZuTouchItemPosition* position) { (void)position; }
};

// The component "Move": once per frame it steps the character's Position. Three kinds of
// motion, chosen in this order: placing (a character still at (0, 0) gets a random born
// position in its zone), a destination move (a straight line to a target, which it follows if
// the target moves), and wandering (a straight line at a per-frame speed, with a new random
// direction and speed whenever the next step would reach the zone's edge). The zone limits
// placing and wandering only. Every random number comes from lrand48, drawn in a fixed order.
class ZuTouchItemMove final : public ct::Component {
  public:
    static constexpr const char* kName = "Move";
    // Single-precision epsilon.
    static constexpr float kEpsilon = 1.1920929e-7f;
    static constexpr double kSpeedStep = 0.1;
    static constexpr long kSpeedSteps = 20;
    // The walk ends beside its target (this share of the target's width) and a little below.
    static constexpr double kDestinationOffsetFactor = 0.6;
    static constexpr float kDestinationLowering = 10;
    static constexpr float kArrivalDistance = 5;

    static ZuTouchItemMove* create(ZuTouchItemPosition* position, const ct::Rect& zone);
    bool initWith(ZuTouchItemPosition* position, const ct::Rect& zone);
    ~ZuTouchItemMove() override;

    void update(float dt) override;

    // Starts a straight move to `position` taking `duration` seconds; a duration of 0 (or less)
    // arrives at the first step.
    void moveToDestination(ZuTouchItemPosition* position, float duration);
    [[nodiscard]] bool isDestinationMove() const { return _destinationPosition != nullptr; }
    [[nodiscard]] bool needBornPosition() const {
        return _itemPosition->getX() <= kEpsilon && _itemPosition->getY() <= kEpsilon;
    }
    // A point on whole-point offsets inside the zone; along an axis narrower than 1 point, the
    // zone's origin.
    [[nodiscard]] ct::Vec2 getRandomBornPosition() const;
    void destinationMoveDone();

    [[nodiscard]] virtual ZuTouchItemPosition* getItemPosition() const { return _itemPosition; }
    virtual void setItemPosition(ZuTouchItemPosition* position) { _itemPosition = position; }
    [[nodiscard]] virtual ZuTouchItemMoveDelegate* getDelegate() const { return _delegate; }
    virtual void setDelegate(ZuTouchItemMoveDelegate* delegate) { _delegate = delegate; }
    [[nodiscard]] virtual ct::Rect getMoveZone() const { return _moveZone; }
    virtual void setMoveZone(const ct::Rect& zone) { _moveZone = zone; }
    [[nodiscard]] virtual ZuTouchItemPosition* getDestinationPosition() const {
        return _destinationPosition;
    }
    virtual void setDestinationPosition(ZuTouchItemPosition* position) {
        _destinationPosition = position;
    }
    [[nodiscard]] virtual float getDestinationMoveDuration() const {
        return _destinationMoveDuration;
    }
    virtual void setDestinationMoveDuration(float seconds) { _destinationMoveDuration = seconds; }
    [[nodiscard]] virtual ct::Vec2 getStartPosition() const { return _startPosition; }
    virtual void setStartPosition(const ct::Vec2& position) { _startPosition = position; }

    [[nodiscard]] float getDestinationTotalDuration() const { return _destinationTotalDuration; }

  private:
    void calculateNewPosition(ct::Vec2& p, float dt);
    void calculateDestinationMovePosition(ct::Vec2& p, float dt);
    [[nodiscard]] bool isOnEdge(const ct::Vec2& next) const {
        const ct::Rect& z = _moveZone;
        return next.x - z.origin.x < kEpsilon || next.x - (z.origin.x + z.size.width) > kEpsilon ||
               next.y - z.origin.y < kEpsilon || next.y - (z.origin.y + z.size.height) > kEpsilon;
    }
    void whenMoveToAEdge();
    int32_t updateNewDirection();
    void updateNewSpeed(int32_t direction);

    ct::RefPtr<ZuTouchItemPosition> _itemPosition;
    ZuTouchItemMoveDelegate* _delegate = nullptr;  // not owned: the character
    ct::Rect _moveZone;
    ct::RefPtr<ZuTouchItemPosition> _destinationPosition;
    float _destinationMoveDuration = 0;
    ct::Vec2 _startPosition;
    float _destinationTotalDuration = 0;
};
