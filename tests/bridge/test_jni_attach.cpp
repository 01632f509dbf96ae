// Attaching a thread compiles against both jni.h flavours: the JDK's (void**) and Android's
// (JNIEnv**), stood in for here by a JavaVM-like type with that signature.
#include <gtest/gtest.h>

#include "ct/jni/jni_attach.h"

namespace {

struct AndroidStyleVm {
    JNIEnv** given = nullptr;
    jint AttachCurrentThreadAsDaemon(JNIEnv** env, void*) {
        given = env;
        return JNI_OK;
    }
};

struct JdkStyleVm {
    void** given = nullptr;
    jint AttachCurrentThreadAsDaemon(void** env, void*) {
        given = env;
        return JNI_OK;
    }
};

TEST(JniAttachTest, PassesTheEnvironmentSlotToEitherSignature) {
    JNIEnv* env = nullptr;
    AndroidStyleVm android;
    EXPECT_EQ(ct::jni::attachCurrentThreadAsDaemon(&android, &env), JNI_OK);
    EXPECT_EQ(android.given, &env);
    JdkStyleVm jdk;
    EXPECT_EQ(ct::jni::attachCurrentThreadAsDaemon(&jdk, &env), JNI_OK);
    EXPECT_EQ(static_cast<void*>(jdk.given), static_cast<void*>(&env));
}

}  // namespace
