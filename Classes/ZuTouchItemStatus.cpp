#include "ZuTouchItemStatus.h"

#include <limits>

#include "ct/base.h"

ZuTouchItemStatus* ZuTouchItemStatus::create(int32_t status) {
    return ct::createAutoreleased<ZuTouchItemStatus>(&ZuTouchItemStatus::initWithStatus, status);
}

bool ZuTouchItemStatus::initWithStatus(int32_t status) {
    if (!Component::init()) {
        return false;
    }
    setName(kName);
    _status = status;
    return true;
}

void ZuTouchItemStatus::changeStatusToNext() {
    if (_status > kMaxStatus) {
        // Not fatal, and named by the plain function name like the game's other checks.
        ct::reportAssertion("_status <= kMaxStatus", "状态更新超了MAX", __FILE__, __func__,
                            __LINE__);
    }
    // The largest status has no next one; it stays rather than overflow.
    if (_status < std::numeric_limits<int32_t>::max()) {
        ++_status;
    }
    ct::log("ZuTouchItemStatus %d", _status);
}
