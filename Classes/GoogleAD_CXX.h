#pragma once

// Banner and full-screen advertisements, for the screens.
class GoogleAD_CXX {
  public:
    GoogleAD_CXX() = delete;

    static void showBannerAd(bool show);
    static void showAD();
};
