/*
 * Builds the position component and names it so its owner can find it.
 */
#include "ZuTouchItemPosition.h"

ZuTouchItemPosition* ZuTouchItemPosition::create() {
    return ct::createAutoreleased<ZuTouchItemPosition>();
}

bool ZuTouchItemPosition::init() {
    if (!Component::init()) {
        return false;
    }
    setName(kName);
    return true;
}
