#pragma once

// The share panel; a completed share earns a pill (AddItem).
class WeiboShare {
  public:
    WeiboShare() = delete;

    static void showPanel();
};
