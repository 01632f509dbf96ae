#include "ct/base/ref.h"

#include <algorithm>

namespace ct {

Ref::~Ref() = default;

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    _objects.push_back(object);
}

void AutoreleasePool::drain() {
    // Destructors may autorelease more objects; keep going until nothing is left. The two
    // buffers are swapped rather than reallocated so a steady frame allocates nothing.
    while (!_objects.empty()) {
        _draining.swap(_objects);
        for (Ref* object : _draining) {
            object->release();
        }
        _draining.clear();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace ct
