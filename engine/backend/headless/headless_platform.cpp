/*
 * Creates the view when a frame size was given and steps one scene frame for each presentFrame.
 */
#include "ct/headless/headless_platform.h"

#include "ct/platform/scene_manager.h"
#include "ct/platform/view.h"

namespace ct {

bool HeadlessPlatform::init(std::string* error) {
    if (_options.frameSize) {
        View* view = View::create(_options.title, *_options.frameSize);
        if (view == nullptr) {
            if (error != nullptr) {
                *error = "the frame size must be positive";
            }
            // _initialized is left as it was, so a failed first init still reads as not
            // initialized.
            return false;
        }
        SceneManager::getInstance()->setView(view);
    }
    _initialized = true;
    return true;
}

void HeadlessPlatform::presentFrame() {
    SceneManager::getInstance()->stepFrame(getRenderer());
}

}  // namespace ct
