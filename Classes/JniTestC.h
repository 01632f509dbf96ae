#pragma once

#include <string>

// The calls into the app's Java bridge class (JniBriage). Every call looks its method up anew and
// returns at once; a missing class or method makes it a no-op, except the two measurements (1.0)
// and the banner (the engine's own alert titled "ga").
class JniTestC {
  public:
    JniTestC() = delete;
    virtual ~JniTestC() = default;

    static float getScale();
    static float getDisplayMetrics();
    static void showBannerAd(bool show);
    static void showInterstitial();
    // One button: title, message, the button's label, and the label again.
    static void MessageBoxC(std::string title, std::string message, std::string button,
                            std::string buttonAgain);
    // Two buttons: title, message, the negative and the positive button's labels.
    static void MessageBoxCC(std::string title, std::string message, std::string negative,
                             std::string positive);
    static void showUnityAds();
    static void shareToWeixin();
};
