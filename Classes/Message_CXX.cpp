/*
 * Shows a native box through JniTestC and stores the screen's callback, wrapped, with
 * setJniCallFunc. The wrapper moves the answer into the running scene's actions, so the screen's
 * code runs from there and not inside the Java side's call.
 */
#include "Message_CXX.h"

#include <utility>

#include "JniTestC.h"
#include "ct/actions.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "valid_fun.h"

namespace {

// Whatever value the Java side reports, the screen's callback gets 1, one short delay later,
// from the scene running when the confirmation arrived.
std::function<void(int)> deliveryWrapper(std::function<void(int)> callback) {
    return [callback = std::move(callback)](int) {
        // Looked up at confirmation, not when the box was shown, as the scene may have changed in
        // between. Without a manager or a running scene the answer is dropped.
        ct::SceneManager* manager = ct::SceneManager::peekInstance();
        ct::Scene* scene = manager ? manager->getRunningScene() : nullptr;
        if (!scene) {
            return;
        }
        scene->runAction(
            ct::Sequence::create({ct::DelayTime::create(0.01), ct::CallFunc::create([callback] {
                                      // An empty function is allowed, for boxes that only inform.
                                      if (callback) {
                                          callback(1);
                                      }
                                  })}));
    };
}

}  // namespace

void Message_CXX::showMessageBox(std::string title, std::string message, std::string button,
                                 std::function<void(int)> callback) {
    // The label fills both text slots, so it is copied; moving it into one could empty the other.
    JniTestC::MessageBoxC(std::move(title), std::move(message), button, button);
    setJniCallFunc(deliveryWrapper(std::move(callback)));
}

void Message_CXX::showMessageBox(std::string title, std::string message, std::string negative,
                                 std::string positive, std::function<void(int)> callback) {
    JniTestC::MessageBoxCC(std::move(title), std::move(message), std::move(negative),
                           std::move(positive));
    setJniCallFunc(deliveryWrapper(std::move(callback)));
}
