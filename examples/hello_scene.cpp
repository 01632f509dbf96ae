// A scene with a sprite, a button and an action, run headless for a few frames: the smallest
// program on the engine. It includes the umbrella headers and one backend, nothing else.
//
//     chronotap_example_hello_scene [RES]     (RES: the content folder; default $CHRONOTAP_RES)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ct/actions.h"
#include "ct/base.h"
#include "ct/events.h"
#include "ct/headless/headless_platform.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage.h"
#include "ct/ui.h"

namespace {

class HelloScene : public ct::ApplicationDelegate {
  public:
    explicit HelloScene(std::string res) : _res(std::move(res)) {}

    bool applicationDidFinishLaunching() override {
        ct::SceneManager* manager = ct::SceneManager::getInstance();
        manager->setAnimationInterval(1.0 / 60);
        manager->setDesignResolutionSize(640, 960, ct::ResolutionPolicy::FixedWidth);
        ct::FileSearch::getInstance()->addSearchPath(_res);

        ct::Scene* scene = ct::Scene::create();
        ct::Sprite* heart = ct::Sprite::create("heart_100.png");
        heart->setPosition(100, 480);
        scene->addChild(heart);
        // Half a second to the right, then a word when it is there.
        heart->runAction(ct::Sequence::create(
            {ct::MoveTo::create(0.5, ct::Vec2(540, 480)), ct::CallFunc::create([heart] {
                 std::printf("sprite arrived at (%.0f, %.0f)\n", heart->getPositionX(),
                             heart->getPositionY());
             })}));

        ct::ui::Button* button = ct::ui::Button::create("timechange.png");
        button->setPosition(ct::Vec2(320, 200));
        button->addTouchEventListener([](ct::Ref*, ct::ui::TouchEventType type) {
            if (type == ct::ui::TouchEventType::Ended) {
                std::printf("button tapped\n");
            }
        });
        scene->addChild(button);

        manager->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

  private:
    std::string _res;
};

}  // namespace

int main(int argc, char** argv) {
    const char* res = argc > 1 ? argv[1] : std::getenv("CHRONOTAP_RES");
    ct::HeadlessPlatform platform;
    std::string error;
    if (!platform.init(&error)) {
        std::fprintf(stderr, "hello_scene: %s\n", error.c_str());
        return 1;
    }
    HelloScene app(res != nullptr ? res : "res");
    platform.setDelegate(&app);
    if (!app.applicationDidFinishLaunching()) {
        return 1;
    }
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    uint64_t frames = ct::advance(platform, 0.1);
    // A finger down and up on the button, a frame each.
    manager->queueTouch(ct::TouchPhase::Began, 0, ct::Vec2(320, 200));
    frames += ct::runFrames(platform, 1);
    manager->queueTouch(ct::TouchPhase::Ended, 0, ct::Vec2(320, 200));
    frames += ct::runFrames(platform, 1);
    frames += ct::advance(platform, 0.6);
    std::printf("ran %llu frames\n", static_cast<unsigned long long>(frames));
    platform.shutdown();
    ct::SceneManager::destroyInstance();
    return 0;
}
