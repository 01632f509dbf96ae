// The real-JVM test's own natives (app.chronotap.ModuleDriver): they drive the engine's frame loop
// and the game's bridge operations from Java. Linked into one shared library with the game, the
// engine and the JNI backend, whose JNI_OnLoad installs the lookup through the JVM.
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "GoogleAD_CXX.h"
#include "JniBriage.h"
#include "JniTestC.h"
#include "Message_CXX.h"
#include "VideoAD_CXX.h"
#include "WeiboShare.h"
#include "ZuPlayerInfo.h"
#include "ct/jni/jni_strings.h"
#include "ct/platform/native_alert.h"
#include "ct/platform/scene_manager.h"
#include "ct/scene/scene.h"
#include "valid_fun.h"

namespace {

using ct::jni::javaStringText;
using ct::jni::newJavaString;

// Collects what the callbacks and alerts report, so that the Java test can read it back as plain
// strings. Entries are only ever appended, so a reader sees everything since the library was
// loaded and has to allow for earlier steps.
struct TestState {
    std::string results;
    std::string alerts;
};

TestState& state() {
    // Built on first use and reached through a function, so the captureless alert lambda and the
    // plain callback below can both share it.
    static TestState s;
    return s;
}

void recordResult(int value) {
    std::string& results = state().results;
    // The separator goes in front of every value but the first: 1, then 2, reads "1 2", with no
    // space at either end.
    results += results.empty() ? "" : " ";
    results += std::to_string(value);
}

// Each entry of one of the bridge's tables as its name followed by its signature.
template <typename Entry, size_t N>
jobjectArray methodList(JNIEnv* env, const std::array<Entry, N>& methods) {
    jclass stringClass = env->FindClass("java/lang/String");
    // The array starts with null elements and keeps its own reference to each string stored in it.
    jobjectArray list = env->NewObjectArray(static_cast<jsize>(N), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    for (size_t i = 0; i < N; ++i) {
        jstring text =
            newJavaString(env, std::string(methods[i].name) + std::string(methods[i].signature));
        env->SetObjectArrayElement(list, static_cast<jsize>(i), text);
        // Dropped on each turn, so the loop holds one string reference at a time however long the
        // table is. The array keeps the text alive.
        env->DeleteLocalRef(text);
    }
    return list;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_app_chronotap_ModuleDriver_startEngine(JNIEnv*, jclass,
                                                                   jdouble interval) {
    // The scene has to be running before stepFrames is of use, so Java calls this first.
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    manager->setAnimationInterval(interval);
    manager->runWithScene(ct::Scene::create());
    ct::setNativeAlertPresenter([](const ct::NativeAlert& alert) {
        // Title before message, closed by a semicolon: title "t" and message "m" append "t:m;".
        state().alerts += alert.title + ":" + alert.message + ";";
    });
}

JNIEXPORT void JNICALL Java_app_chronotap_ModuleDriver_stepFrames(JNIEnv*, jclass, jint count) {
    // Frames run one after another on the calling Java thread, so their effects are complete on
    // return. A zero or negative count runs none.
    for (jint i = 0; i < count; ++i) {
        ct::SceneManager::getInstance()->stepFrame();
    }
}

JNIEXPORT jobjectArray JNICALL Java_app_chronotap_ModuleDriver_moduleStaticMethods(JNIEnv* env,
                                                                                   jclass) {
    return methodList(env, JniBriage::kStaticMethods);
}

JNIEXPORT jobjectArray JNICALL Java_app_chronotap_ModuleDriver_moduleNativeMethods(JNIEnv* env,
                                                                                   jclass) {
    return methodList(env, JniBriage::kNativeMethods);
}

JNIEXPORT jfloat JNICALL Java_app_chronotap_ModuleDriver_getScale(JNIEnv*, jclass) {
    return JniTestC::getScale();
}

// The lookup from a thread the JVM has never seen: it is attached for the call and detached again
// when it ends.
JNIEXPORT jfloat JNICALL Java_app_chronotap_ModuleDriver_getScaleOnNativeThread(JNIEnv*, jclass) {
    float scale = 0;
    // The join comes before the return, which keeps the captured local valid while the thread
    // writes it and makes the value visible here.
    std::thread([&scale] { scale = JniTestC::getScale(); }).join();
    return scale;
}

JNIEXPORT jfloat JNICALL Java_app_chronotap_ModuleDriver_getDisplayMetrics(JNIEnv*, jclass) {
    return JniTestC::getDisplayMetrics();
}

JNIEXPORT void JNICALL Java_app_chronotap_ModuleDriver_showBannerAd(JNIEnv*, jclass,
                                                                    jboolean show) {
    // A jboolean is an unsigned byte, so comparing with JNI_FALSE turns any non-zero value into
    // true.
    GoogleAD_CXX::showBannerAd(show != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_app_chronotap_ModuleDriver_showAD(JNIEnv*, jclass) {
    GoogleAD_CXX::showAD();
}

JNIEXPORT void JNICALL Java_app_chronotap_ModuleDriver_showVideo(JNIEnv*, jclass) {
    VideoAD_CXX::show();
}

JNIEXPORT void JNICALL Java_app_chronotap_ModuleDriver_showShare(JNIEnv*, jclass) {
    WeiboShare::showPanel();
}

JNIEXPORT void JNICALL Java_app_chronotap_ModuleDriver_showOneButtonBox(JNIEnv* env, jclass,
                                                                        jstring title,
                                                                        jstring message,
                                                                        jstring button) {
    // Three texts pick the one-button overload. recordResult captures nothing, so it can still be
    // called after this native has returned and its jstring arguments are gone.
    Message_CXX::showMessageBox(javaStringText(env, title), javaStringText(env, message),
                                javaStringText(env, button), recordResult);
}

JNIEXPORT void JNICALL Java_app_chronotap_ModuleDriver_showTwoButtonBox(
    JNIEnv* env, jclass, jstring title, jstring message, jstring negative, jstring positive) {
    // The negative label goes before the positive one, and the fourth text is what selects the
    // two-button overload.
    Message_CXX::showMessageBox(javaStringText(env, title), javaStringText(env, message),
                                javaStringText(env, negative), javaStringText(env, positive),
                                recordResult);
}

JNIEXPORT void JNICALL Java_app_chronotap_ModuleDriver_showBoxesInOneCall(JNIEnv*, jclass,
                                                                          jint count) {
    // Local references created during a native call and not deleted last until it returns, so any
    // that the bridge left behind would pile up here with a large count.
    for (jint i = 0; i < count; ++i) {
        Message_CXX::showMessageBox("t", "m", "n", "p", recordResult);
    }
}

JNIEXPORT jstring JNICALL Java_app_chronotap_ModuleDriver_callbackResults(JNIEnv* env, jclass) {
    // Empty until a callback has run. Reading does not clear the text.
    return newJavaString(env, state().results);
}

JNIEXPORT jint JNICALL Java_app_chronotap_ModuleDriver_pills(JNIEnv*, jclass) {
    return ZuPlayerInfo::getInstance()->getPills();
}

JNIEXPORT void JNICALL Java_app_chronotap_ModuleDriver_setPills(JNIEnv*, jclass, jint pills) {
    // Writes the same instance that pills() reads, so Java can set a known balance before checking
    // what it earned.
    ZuPlayerInfo::getInstance()->setPills(pills);
}

JNIEXPORT jstring JNICALL Java_app_chronotap_ModuleDriver_alerts(JNIEnv* env, jclass) {
    return newJavaString(env, state().alerts);
}

}  // extern "C"
