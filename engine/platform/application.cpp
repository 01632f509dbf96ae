/*
 * Builds autoreleased views; init fails for a frame whose width or height is zero, negative or not
 * a number.
 */
#include "ct/platform/application.h"

#include "ct/platform/view.h"

namespace ct {
View* View::create(const std::string& title, const Size& frameSize) {
    return createAutoreleased<View>(title, frameSize);
}

bool View::init(const std::string& title, const Size& frameSize) {
    _title = title;
    _frameSize = frameSize;
    return frameSize.width > 0 && frameSize.height > 0;
}

}  // namespace ct
