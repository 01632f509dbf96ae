/*
 * Forwards the screens' advertisement calls to JniTestC, keeping no state.
 */
#include "GoogleAD_CXX.h"

#include "JniTestC.h"

void GoogleAD_CXX::showBannerAd(bool show) {
    JniTestC::showBannerAd(show);
}

void GoogleAD_CXX::showAD() {
    JniTestC::showInterstitial();
}
