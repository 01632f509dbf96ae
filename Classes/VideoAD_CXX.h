#pragma once

// The rewarded video advertisement; a watched video earns a pill (AddItem).
class VideoAD_CXX {
  public:
    VideoAD_CXX() = delete;

    static void show();
};
