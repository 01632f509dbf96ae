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

    struct Method {
        std::string_view name;
        std::string_view signature;
    };
    static constexpr std::string_view kStringsSignature =
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    // The public static methods the Java side must provide, in the order of the contract.
    static constexpr std::array<Method, 8> kStaticMethods{{
        {"getScale", "()F"},
        {"getDisplayMetrics", "()F"},
        {"showAdBanner", "(Z)V"},
        {"showInterstitial", "()V"},
        {"messageBoxC", kStringsSignature},
        {"messageBoxCC", kStringsSignature},
        {"showUnityAds", "()V"},
        {"shareToWeixin", "()V"},
    }};
    // Static native methods the module implements; both take nothing and return void.
    static constexpr std::array<Method, 2> kNativeMethods{{
        {"CallFun", "()V"},
        {"AddItem", "()V"},
    }};

    // Makes the natives callable through the engine's static-method lookup, for Java sides that
    // are not a JVM (the desktop one, the recorder). Idempotent; the bridge calls do it too.
    static void registerNatives();
};
