#pragma once

#include <jni.h>

#include <type_traits>

namespace ct::jni {

// Attaches the calling thread as a daemon. The JDK's jni.h declares the environment parameter
// void**, Android's JNIEnv**; a cast that fits one header does not compile with the other.
template <typename Vm>
jint attachCurrentThreadAsDaemon(Vm* vm, JNIEnv** env, void* args = nullptr) {
    if constexpr (std::is_invocable_v<decltype(&Vm::AttachCurrentThreadAsDaemon), Vm&, JNIEnv**,
                                      void*>) {
        return vm->AttachCurrentThreadAsDaemon(env, args);
    } else {
        return vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(env), args);
    }
}

}  // namespace ct::jni
