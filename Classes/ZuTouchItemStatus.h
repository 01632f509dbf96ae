#pragma once

#include <cstdint>

#include "ct/scene.h"

// What a character is doing. The numbers are stored in item property lists ("Status").
enum TouchItemStatus : int32_t {
    TouchItemStatusWalking = 2,
    TouchItemStatusStop = 3,
    TouchItemStatusMoveOut = 4,
    TouchItemStatusPunch = 5,
    TouchItemStatusKick = 6,
};

// The phase of a touch on a character's picture, as the render reports it.
enum ZuTIRenderTouchStatus : int32_t {
    TouchBeganOutside = 0,
    // The only phase that makes a tap.
    TouchBeganInside = 1,
    TouchEnded = 2,
    TouchMoved = 3,
    TouchCancelled = 4,
};

// The component "Status": a character's current TouchItemStatus.
class ZuTouchItemStatus final : public ct::Component {
  public:
    static constexpr const char* kName = "Status";
    // The highest status from which changeStatusToNext may still advance.
    static constexpr int32_t kMaxStatus = 7;

    static ZuTouchItemStatus* create(int32_t status);
    bool initWithStatus(int32_t status);

    [[nodiscard]] int32_t getStatus() const { return _status; }
    // Any value is stored as it is; a status without behaviour leaves the character idle.
    void changeStatus(int32_t status) { _status = status; }
    // One status further (above kMaxStatus with a non-fatal assertion); the largest int32 stays.
    void changeStatusToNext();

  private:
    int32_t _status = 0;
};
