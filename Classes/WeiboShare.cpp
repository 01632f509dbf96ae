/*
 * Forwards the request to JniTestC::shareToWeixin, returning no result.
 */
#include "WeiboShare.h"

#include "JniTestC.h"

void WeiboShare::showPanel() {
    JniTestC::shareToWeixin();
}
