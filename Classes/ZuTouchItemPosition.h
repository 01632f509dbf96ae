#pragma once

#include <cstdint>

#include "ct/base.h"
#include "ct/scene.h"

// Direction bits: one vertical and one horizontal bit may be combined. The horizontal bit is
// also the facing of a character.
enum ZuTouchItemMoveDirection : int32_t {
    MoveUp = 1,
    MoveDown = 2,
    MoveLeft = 4,
    MoveRight = 8,
};

// The component "Position": a character's logical position in the world layer, its speed in
// points per frame and its direction. (0, 0) means "not placed yet". It may also stand alone,
// as the target point of a flight.
class ZuTouchItemPosition final : public ct::Component {
  public:
    static constexpr const char* kName = "Position";

    static ZuTouchItemPosition* create();
    bool init() override;

    [[nodiscard]] virtual float getX() const { return _x; }
    virtual void setX(float x) { _x = x; }
    [[nodiscard]] virtual float getY() const { return _y; }
    virtual void setY(float y) { _y = y; }
    [[nodiscard]] virtual float getSpeedX() const { return _speedX; }
    virtual void setSpeedX(float speedX) { _speedX = speedX; }
    [[nodiscard]] virtual float getSpeedY() const { return _speedY; }
    virtual void setSpeedY(float speedY) { _speedY = speedY; }
    [[nodiscard]] virtual int32_t getMoveDirection() const { return _moveDirection; }
    virtual void setMoveDirection(int32_t direction) { _moveDirection = direction; }

    [[nodiscard]] ct::Vec2 getPosition() const { return {_x, _y}; }
    // True when any of the given direction bits is set.
    [[nodiscard]] bool isMove(int32_t direction) const { return (direction & _moveDirection) > 0; }

  private:
    float _x = 0;
    float _y = 0;
    float _speedX = 0;
    float _speedY = 0;
    int32_t _moveDirection = MoveRight;
};
