#include "ct/base/ref.h"

#include <algorithm>

#include "ct/base/log.h"

namespace ct {

Ref::~Ref() = default;

void Ref::retain() {
    CT_ASSERT(_referenceCount > 0, "retain of a destroyed object");
    ++_referenceCount;
}

void Ref::release() {
    CT_ASSERT(_referenceCount > 0, "release of a destroyed object");
    if (--_referenceCount == 0) {
        delete this;
    }
}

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
