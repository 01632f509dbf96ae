#pragma once

#include <array>
#include <string_view>

// The app's Java bridge class as the module sees it: its name, the static methods the module
// calls and the two native methods it exports (Java_app_chronotap_JniBriage_CallFun and
// Java_app_chronotap_JniBriage_AddItem).
class JniBriage {
  public:
    JniBriage() = delete;

    // JNI binary name; the exported natives' names follow it.
    static constexpr std::string_view kClassName = "app/chronotap/JniBriage";

    // What a method is for, the same on every Java side; Java sides that are not a JVM (the
    // desktop's) pick their behaviour by it, never by the method's name.
    enum class Role {
        Measurement,    // a measurement of the display, for the layout's offset
        Banner,         // shows (true) or hides the advert banner
        Interstitial,   // a full-screen advert
        OneButtonBox,   // title, message, button (the fourth text unused); the button confirms
        TwoButtonBox,   // title, message, negative, positive; only the positive button confirms
        RewardedVideo,  // a video advert that rewards once when watched
        Share,          // a share panel that rewards once when shared
    };
    struct Method {
        std::string_view name;
        std::string_view signature;
        Role role;
    };
    static constexpr std::string_view kStringsSignature =
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    // The public static methods the Java side must provide, in the order of the contract.
    static constexpr std::array<Method, 8> kStaticMethods{{
        {"getScale", "()F", Role::Measurement},
        {"getDisplayMetrics", "()F", Role::Measurement},
        {"showAdBanner", "(Z)V", Role::Banner},
        {"showInterstitial", "()V", Role::Interstitial},
        {"messageBoxC", kStringsSignature, Role::OneButtonBox},
        {"messageBoxCC", kStringsSignature, Role::TwoButtonBox},
        {"showUnityAds", "()V", Role::RewardedVideo},
        {"shareToWeixin", "()V", Role::Share},
    }};

    // Static native methods the module implements; both take nothing and return void.
    struct NativeMethod {
        std::string_view name;
        std::string_view signature;
    };
    // A box's confirming button was pressed.
    static constexpr NativeMethod kConfirmNative{"CallFun", "()V"};
    // A video was watched or the game shared: one pill.
    static constexpr NativeMethod kRewardNative{"AddItem", "()V"};
    static constexpr std::array<NativeMethod, 2> kNativeMethods{{kConfirmNative, kRewardNative}};

    // Makes the natives callable through the engine's static-method lookup, for Java sides that
    // are not a JVM (the desktop one, the recorder). Idempotent; the bridge calls do it too.
    static void registerNatives();
};
