#include "JniBriage.h"

#include <jni.h>

#include <mutex>

#include "ct/platform.h"
#include "valid_fun.h"

// What a JVM calls. Both ignore the environment and the class, and only queue their effect on
// the running scene (see valid_fun.h), so they are safe to call from inside a frame.
extern "C" {
JNIEXPORT void JNICALL Java_app_chronotap_JniBriage_CallFun(JNIEnv*, jclass) {
    executeCallback();
}

JNIEXPORT void JNICALL Java_app_chronotap_JniBriage_AddItem(JNIEnv*, jclass) {
    addItem();
}
}

void JniBriage::registerNatives() {
    static std::once_flag once;
    std::call_once(once, [] {
        ct::StaticMethodLookup::registerNativeMethod(
            kClassName, kConfirmNative.name, kConfirmNative.signature, [] { executeCallback(); });
        ct::StaticMethodLookup::registerNativeMethod(kClassName, kRewardNative.name,
                                                     kRewardNative.signature, [] { addItem(); });
    });
}

namespace {
// Registered as soon as the program holds this file; the bridge calls also make sure of it.
[[maybe_unused]] const bool gNativesRegistered = (JniBriage::registerNatives(), true);
}  // namespace
