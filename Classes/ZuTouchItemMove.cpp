#include "ZuTouchItemMove.h"

#include <cmath>
#include <cstdlib>

#include "ZuTouchItem.h"
#include "ct/base.h"

namespace {

// lrand48() mod n for a zone extent; an extent below 1 point has no room for an offset.
float randomOffset(float extent) {
    const long r = lrand48();  // always drawn, so the order of draws never depends on the zone
    const long span = static_cast<long>(std::trunc(extent));
    return span >= 1 ? static_cast<float>(r % span) : 0.0f;
}

}  // namespace

ZuTouchItemMove* ZuTouchItemMove::create(ZuTouchItemPosition* position, const ct::Rect& zone) {
    return ct::createAutoreleased<ZuTouchItemMove>(&ZuTouchItemMove::initWith, position, zone);
}

bool ZuTouchItemMove::initWith(ZuTouchItemPosition* position, const ct::Rect& zone) {
    if (!Component::init() || position == nullptr) {
        return false;
    }
    setItemPosition(position);
    setMoveZone(zone);
    setName(kName);
    if (std::trunc(zone.size.width) < 1 || std::trunc(zone.size.height) < 1) {
        ct::logLevel(ct::LogLevel::Warning,
                     "ZuTouchItemMove: item zone %g x %g is narrower than 1 point; characters are "
                     "placed at its origin (%g, %g)",
                     zone.size.width, zone.size.height, zone.origin.x, zone.origin.y);
    }
    const ct::Vec2 born = getRandomBornPosition();
    _itemPosition->setX(born.x);
    _itemPosition->setY(born.y);
    return true;
}

ZuTouchItemMove::~ZuTouchItemMove() {
    _delegate = nullptr;
}

void ZuTouchItemMove::update(float dt) {
    // Always one in play; without a delegate nobody says the character may move.
    if (_delegate == nullptr || !_delegate->ZuTouchItemMoveCanUpdatePosition()) {
        return;
    }
    // The delegate may drop the last other reference to our position during the step.
    const ct::RefPtr<ZuTouchItemPosition> position = _itemPosition;
    ct::Vec2 p = position->getPosition();
    calculateNewPosition(p, dt);
    position->setX(p.x);
    position->setY(p.y);
    if (_delegate != nullptr) {
        _delegate->ZuTouchItemMoveUpdatePosition(position);
    }
}

void ZuTouchItemMove::moveToDestination(ZuTouchItemPosition* position, float duration) {
    _destinationTotalDuration = duration;
    setDestinationPosition(position);
    setStartPosition(_itemPosition->getPosition());
}

ct::Vec2 ZuTouchItemMove::getRandomBornPosition() const {
    const float x = _moveZone.origin.x + randomOffset(_moveZone.size.width);
    const float y = _moveZone.origin.y + randomOffset(_moveZone.size.height);
    return {x, y};
}

void ZuTouchItemMove::calculateNewPosition(ct::Vec2& p, float dt) {
    if (needBornPosition()) {
        p = getRandomBornPosition();
        whenMoveToAEdge();
        return;
    }
    if (isDestinationMove()) {
        calculateDestinationMovePosition(p, dt);
        return;
    }
    // Wandering: the speed is per frame, dt plays no part.
    const float sx = _itemPosition->getSpeedX();
    const float sy = _itemPosition->getSpeedY();
    const ct::Vec2 next(p.x + sx, p.y + sy);
    if ((std::fabs(sx) < kEpsilon && std::fabs(sy) < kEpsilon) || isOnEdge(next)) {
        whenMoveToAEdge();
        return;
    }
    p = next;
}

void ZuTouchItemMove::calculateDestinationMovePosition(ct::Vec2& p, float dt) {
    // Held for the whole step: the arrival clears the field and the delegate may do anything.
    const ct::RefPtr<ZuTouchItemPosition> destination = _destinationPosition;
    const ct::Vec2 s = _startPosition;
    ct::Vec2 d = destination->getPosition();
    float w = 0;
    if (auto* owner = dynamic_cast<ZuTouchItem*>(destination->getOwner())) {
        w = owner->getItemWidth();
    }
    const bool toRight = d.x > s.x;
    const double offset = static_cast<double>(w) * kDestinationOffsetFactor;
    d.x = static_cast<float>(toRight ? d.x - offset : d.x + offset);
    d.y = d.y - kDestinationLowering;
    const ct::Vec2 delta = d - s;

    _destinationMoveDuration += dt;
    // A move of no duration (or a negative one) arrives at once instead of dividing by zero.
    float t =
        _destinationTotalDuration > 0 ? _destinationMoveDuration / _destinationTotalDuration : 1.0f;
    if (t > 1) {
        t = 1;
    }
    p = ct::Vec2(s.x + t * delta.x, s.y + t * delta.y);
    if (toRight && p.x > d.x) {
        p.x = d.x;
    } else if (!toRight && p.x < d.x) {
        p.x = d.x;
    }
    _itemPosition->setMoveDirection(p.x < destination->getX() ? MoveRight : MoveLeft);
    if (d.distance(p) < kArrivalDistance) {
        destinationMoveDone();
    }
}

void ZuTouchItemMove::destinationMoveDone() {
    const ct::RefPtr<ZuTouchItemPosition> destination = _destinationPosition;
    if (destination) {
        // The target turns to face the mover, which has not stored this frame's step yet.
        destination->setMoveDirection(destination->getX() >= _itemPosition->getX() ? MoveLeft
                                                                                   : MoveRight);
    }
    setStartPosition(ct::Vec2(0, 0));
    setDestinationPosition(nullptr);
    setDestinationMoveDuration(0);
    if (_delegate != nullptr) {
        _delegate->ZuTouchItemMoveDestinationDone(_itemPosition);
    }
}

void ZuTouchItemMove::whenMoveToAEdge() {
    updateNewSpeed(updateNewDirection());
}

int32_t ZuTouchItemMove::updateNewDirection() {
    const long a = lrand48() % 2;
    const long b = lrand48() % 2 + 2;
    const int32_t direction = (1 << a) | (1 << b);
    _itemPosition->setMoveDirection(direction);
    return direction;
}

void ZuTouchItemMove::updateNewSpeed(int32_t direction) {
    const float vertical = (direction & MoveUp) ? 1.0f : (direction & MoveDown) ? -1.0f : 1.0f;
    const float horizontal = (direction & MoveLeft) ? -1.0f : 1.0f;
    const auto mx = static_cast<float>(static_cast<double>(lrand48() % kSpeedSteps) * kSpeedStep);
    const auto my = static_cast<float>(static_cast<double>(lrand48() % kSpeedSteps) * kSpeedStep);
    _itemPosition->setSpeedX(horizontal * mx);
    _itemPosition->setSpeedY(vertical * my);
}
