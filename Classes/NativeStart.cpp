#include "NativeStart.h"

#include <memory>

#include "AppDelegate.h"
#include "GameConstants.h"
#include "ct/base.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace {

// Lives until the process ends, as the platform expects of its delegate (or until
// endStartedApplication).
std::unique_ptr<AppDelegate>& startedApplication() {
    static std::unique_ptr<AppDelegate> delegate;
    return delegate;
}

}  // namespace

extern "C" JNIEXPORT void chronotap_native_start(JNIEnv* /*env*/, jobject /*activity*/) {
#ifdef __ANDROID__
    __android_log_print(ANDROID_LOG_DEBUG, "main", "%s", __func__);
#else
    ct::logLevel(ct::LogLevel::Debug, "main: %s", __func__);
#endif
    if (!startedApplication()) {
        startedApplication() = std::make_unique<AppDelegate>();
    }
}

AppDelegate* getStartedApplication() {
    return startedApplication().get();
}

void endStartedApplication() {
    startedApplication().reset();
}
