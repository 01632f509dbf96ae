/*
 * Forwards the request to JniTestC's Unity Ads call, returning no result.
 */
#include "VideoAD_CXX.h"

#include "JniTestC.h"

void VideoAD_CXX::show() {
    JniTestC::showUnityAds();
}
