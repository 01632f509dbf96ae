#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "ct/base/log.h"

namespace ct {

// Ownership, once for the whole engine:
// - Every engine object is a Ref with an intrusive count; `new` starts it at 1 and `create...`
//   functions hand that reference to the autorelease pool, which drops it at the end of the frame.
// - A parent node holds one strong reference to each child. Removed children are autoreleased,
//   so a node that removes itself (or is removed) during a frame stays valid until the frame ends.
// - Back-pointers, delegates and observers are plain pointers and never owned.
// - RefPtr<T> is the only way a field owns another object.
class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Inline: each frame retains and releases every updated node and running action.
    void retain() {
        CT_ASSERT(_referenceCount > 0, "retain of a destroyed object");
        ++_referenceCount;
    }
    void release() {
        CT_ASSERT(_referenceCount > 0, "release of a destroyed object");
        if (--_referenceCount == 0) {
            delete this;
        }
    }
    // Hands one reference to the autorelease pool; returns this for chaining.
    Ref* autorelease();
    [[nodiscard]] unsigned getReferenceCount() const { return _referenceCount; }

  protected:
    Ref() = default;
    virtual ~Ref();

  private:
    unsigned _referenceCount = 1;
};

// The pool of references to drop at the end of the current frame.
class AutoreleasePool {
  public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    // Releases everything added so far, including objects autoreleased while draining.
    void drain();
    [[nodiscard]] bool contains(const Ref* object) const;
    [[nodiscard]] std::size_t size() const { return _objects.size(); }

  private:
    std::vector<Ref*> _objects;
    std::vector<Ref*> _draining;
};

// A strong reference. Adopting a freshly `new`ed object without retaining it: RefPtr<T>::adopt.
template <typename T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : _object(object) {
        if (_object) {
            _object->retain();
        }
    }
    RefPtr(const RefPtr& other) : RefPtr(other._object) {}
    RefPtr(RefPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    template <typename U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) {
        RefPtr(other).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr(std::move(other)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* object) {
        RefPtr(object).swap(*this);
        return *this;
    }

    static RefPtr adopt(T* object) {
        RefPtr result;
        result._object = object;
        return result;
    }

    void reset() {
        if (T* old = std::exchange(_object, nullptr)) {
            old->release();
        }
    }
    void swap(RefPtr& other) noexcept { std::swap(_object, other._object); }

    [[nodiscard]] T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }
    operator T*() const { return _object; }

  private:
    T* _object = nullptr;
};

namespace detail {

template <typename T, typename... Args>
bool runInit(T* object, Args&&... args) {
    return object->init(std::forward<Args>(args)...);
}

// A member function given first is the init function to run ("&T::initWith").
template <typename T, typename Class, typename... Params, typename... Args>
bool runInit(T* object, bool (Class::*init)(Params...), Args&&... args) {
    return (object->*init)(std::forward<Args>(args)...);
}

}  // namespace detail

// The conventional create: allocate, run init, autorelease; null when init answers false. The
// init is `init(args...)`, or the member function given first: createAutoreleased<T>(&T::initWith,
// args...).
template <typename T, typename... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (!detail::runInit(object, std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace ct
