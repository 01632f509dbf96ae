// The entry points a JVM calls when it loads and unloads the module's shared library: from
// loading on, the bridge's calls go to the Java side through JNI.
#include <jni.h>

#include <memory>

#include "ct/jni/jni_static_method_backend.h"

namespace {

std::unique_ptr<ct::JniStaticMethodBackend>& moduleBackend() {
    static std::unique_ptr<ct::JniStaticMethodBackend> backend;
    return backend;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) {
        return JNI_ERR;
    }
    moduleBackend() = std::make_unique<ct::JniStaticMethodBackend>(vm);
    ct::StaticMethodLookup::setBackend(moduleBackend().get());
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    moduleBackend().reset();
}
