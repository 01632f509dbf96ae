#pragma once

// A class-wide holder of the current instance of T, a reference-counted engine object: it keeps
// a reference to the instance it holds, so the last one stays alive until a newer one replaces
// it. Null at start.
template <typename T>
class Singleton {
  public:
    [[nodiscard]] static T* getInstance() { return s_instance; }

    // The same instance again changes nothing; null drops the held one.
    static void setInstance(T* instance) {
        if (instance == s_instance) {
            return;
        }
        if (instance) {
            instance->retain();
        }
        T* previous = s_instance;
        s_instance = instance;
        if (previous) {
            previous->release();
        }
    }

    // Drops the held instance, as every other singleton's destroyInstance does.
    static void destroyInstance() { setInstance(nullptr); }

  protected:
    Singleton() = default;
    ~Singleton() = default;

  private:
    inline static T* s_instance = nullptr;
};
