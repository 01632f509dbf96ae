/*
 * Prepares the engine and the stored state first, and only then builds the home scene, so that
 * scene finds its view, design resolution and search path in place. After launch the only work
 * here is to stop and restart the frame loop as the game leaves and regains the foreground.
 */
#include "AppDelegate.h"

#include "ContentHelpers.h"
#include "FrontLayer.h"
#include "GameConstants.h"
#include "PreLoading.h"
#include "ZuPlayerInfo.h"
#include "ct/audio.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage.h"

bool AppDelegate::applicationDidFinishLaunching() {
    prepare();
    ct::SceneManager::getInstance()->runWithScene(FrontLayer::Scene());
    return true;
}

void AppDelegate::prepare() {
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    if (!manager->getView()) {
        manager->setView(ct::View::create(kWindowTitle, kDefaultFrameSize));
    }
    manager->setDisplayStats(false);
    manager->setAnimationInterval(1.0 / 60.0);
    manager->setDesignResolutionSize(kDesignWidth, kDesignHeight, ct::ResolutionPolicy::FixedWidth);

    // Added ahead of the preloading below, so that lookups by bare file name made from there on
    // also search this folder.
    ct::FileSearch::getInstance()->addSearchPath("res");

    // Written on every launch: whatever cleared them during the last run.
    ct::KeyValueStore* store = ct::KeyValueStore::getInstance();
    store->setBoolForKey("FiveSwitch", true);
    // With three zeros the key is "status_0_0_0".
    store->setBoolForKey(getStatusString(0, 0, 0), true);

    ZuPlayerInfo::getInstance()->setShowComment(true);

    PreLoading().loading();

    ct::AudioEngine* audio = ct::AudioEngine::getInstance();
    audio->setBackgroundMusicVolume(0.7f);
    audio->setEffectsVolume(1.0f);
}

void AppDelegate::applicationDidEnterBackground() {
    ct::SceneManager::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    ct::SceneManager::getInstance()->startAnimation();
}
