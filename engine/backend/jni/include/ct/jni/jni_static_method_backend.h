#pragma once

#include <jni.h>

#include "ct/platform/static_method_lookup.h"

namespace ct {

// The static-method lookup through a JVM: FindClass, GetStaticMethodID and the CallStatic*A
// family on the calling thread's JNI environment. A thread the JVM does not know is attached as
// a daemon ("chronotap native") and detached when it ends. Class lookups use FindClass, which sees
// the app's classes on the engine's thread (a thread the app's Java code drives), as the engine
// expects.
//
// Every call releases the local references it made (strings, the class) and clears a pending
// Java exception, which is logged and makes the call answer nothing.
class JniStaticMethodBackend : public StaticMethodBackend {
  public:
    explicit JniStaticMethodBackend(JavaVM* vm) : _vm(vm) {}

    [[nodiscard]] JavaVM* getJavaVM() const { return _vm; }
    // The calling thread's environment, attaching it when needed; null when the JVM refuses.
    [[nodiscard]] JNIEnv* getEnv() const;

    std::unique_ptr<StaticMethodHandle> resolve(std::string_view className,
                                                std::string_view methodName,
                                                std::string_view descriptor,
                                                const MethodSignature& signature) override;

  private:
    JavaVM* _vm;
};

}  // namespace ct
