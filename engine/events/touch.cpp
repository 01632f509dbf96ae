/*
 * Tracks a touch's starting, previous and current positions, and answers whether a listener has
 * claimed a touch id.
 */
#include "ct/events/touch.h"

#include <algorithm>

#include "ct/events/touch_listener.h"

namespace ct {

Touch* Touch::create(int id, const Vec2& location) {
    return createAutoreleased<Touch>(id, location);
}

bool Touch::init(int id, const Vec2& location) {
    setTouchInfo(id, location, true);
    return true;
}

void Touch::setTouchInfo(int id, const Vec2& location, bool start) {
    _id = id;
    // Must be read before _location is overwritten: a touch started at (10, 10) and moved to (14,
    // 10) has (10, 10) as previous.
    _previous = start ? location : _location;
    _location = location;
    if (start) {
        _start = location;
    }
}

TouchListener* TouchListener::create() {
    return createAutoreleased<TouchListener>();
}

bool TouchListener::hasClaimed(int touchId) const {
    return std::find(_claimed.begin(), _claimed.end(), touchId) != _claimed.end();
}

}  // namespace ct
