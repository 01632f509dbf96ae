/*
 * Forwards calls to the static methods of the app's Java bridge class. Each public call passes a
 * fixed name and signature to findBridgeMethod, which registers the natives before it searches,
 * and then invokes what was found. Measurements and void calls go through one helper each; the
 * banner does its own lookup because it answers a missing method differently.
 */
#include "JniTestC.h"

#include <optional>
#include <string_view>
#include <utility>

#include "JniBriage.h"
#include "ct/platform.h"

namespace {

// Looked up anew on every call: the Java side may come and go (a JVM, the desktop overlays).
std::optional<ct::StaticMethod> findBridgeMethod(std::string_view name,
                                                 std::string_view signature) {
    // Whoever answers may call CallFun/AddItem through the lookup's table.
    JniBriage::registerNatives();
    return ct::StaticMethodLookup::find(JniBriage::kClassName, name, signature);
}

// The 1.0 serves twice: it is returned when the lookup finds nothing, and it is handed to
// callFloat as its argument.
float callMeasurement(std::string_view name) {
    float value = 1.0f;
    if (std::optional<ct::StaticMethod> method = findBridgeMethod(name, "()F")) {
        value = method->callFloat(value);
    }
    return value;
}

// The arguments must fit the signature in number, type and order: "()V" takes the empty default,
// kStringsSignature exactly four strings.
void callVoid(std::string_view name, std::string_view signature,
              std::initializer_list<ct::JavaValue> arguments = {}) {
    if (std::optional<ct::StaticMethod> method = findBridgeMethod(name, signature)) {
        method->call(arguments);
    }
}

}  // namespace

float JniTestC::getScale() {
    return callMeasurement("getScale");
}

float JniTestC::getDisplayMetrics() {
    return callMeasurement("getDisplayMetrics");
}

void JniTestC::showBannerAd(bool show) {
    // callVoid would hide a failed lookup, and here it has to show as an alert.
    std::optional<ct::StaticMethod> method = findBridgeMethod("showAdBanner", "(Z)V");
    if (!method) {
        ct::showNativeAlert("", "ga");
        return;
    }
    method->call({show});
}

void JniTestC::showInterstitial() {
    callVoid("showInterstitial", "()V");
}

void JniTestC::MessageBoxC(std::string title, std::string message, std::string button,
                           std::string buttonAgain) {
    callVoid("messageBoxC", JniBriage::kStringsSignature,
             {std::move(title), std::move(message), std::move(button), std::move(buttonAgain)});
}

void JniTestC::MessageBoxCC(std::string title, std::string message, std::string negative,
                            std::string positive) {
    callVoid("messageBoxCC", JniBriage::kStringsSignature,
             {std::move(title), std::move(message), std::move(negative), std::move(positive)});
}

void JniTestC::showUnityAds() {
    callVoid("showUnityAds", "()V");
}

void JniTestC::shareToWeixin() {
    callVoid("shareToWeixin", "()V");
}
