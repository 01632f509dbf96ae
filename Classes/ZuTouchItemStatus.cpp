#include "ZuTouchItemStatus.h"

#include "engine/base/log.h"

ZuTouchItemStatus* ZuTouchItemStatus::create(int32_t status) {
    auto* component = new ZuTouchItemStatus();
    if (!component->initWithStatus(status)) {
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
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
    CT_ASSERT(_status <= kMaxStatus, "状态更新超了MAX");
    ++_status;
    ct::log("ZuTouchItemStatus %d", _status);
}
