/*
 * Opens and closes the services that one run of the game needs. open keeps what it replaces (font
 * metrics, Java backend, alert presenter, URL opener) in the _previous members, and close puts
 * those back, guided by the optionals and flags that tell what was really replaced. launch and
 * prepare both go through application, which makes sure a delegate has been started. close does
 * nothing when nothing is open, so open and the destructor can call it unconditionally.
 */
#include "GameServices.h"

#include <utility>

#include "NativeStart.h"
#include "Singleton.h"
#include "TopBar.h"
#include "ZuPlayerInfo.h"
#include "ZuTouchItem.h"
#include "ct/audio.h"
#include "ct/layout.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage.h"
#include "valid_fun.h"

GameServices::GameServices() = default;

GameServices::~GameServices() {
    close();
}

ct::KeyValueStore::OpenResult GameServices::open(Options options) {
    // Puts an earlier run's replaced values back first; otherwise the saving below would overwrite
    // them with that run's own.
    close();
    _open = true;

    ct::FileSearch* files = ct::FileSearch::getInstance();
    files->setResourceDirectory(options.resourceDirectory);
    files->setSearchPaths(options.searchPaths);
    files->purgeCache();
    ct::purgePictureHeaders();

    _previousFontMetrics = ct::setFontMetrics(options.fontMetrics);

    const ct::KeyValueStore::OpenResult store = ct::KeyValueStore::open(options.storePath);

    if (options.clock) {
        ct::Clock::setCurrentTime(*options.clock);
        _virtualClock = true;
    }

    if (options.audio) {
        ct::AudioEngine::getInstance()->setBackend(std::move(options.audio));
    }

    if (options.javaSide != nullptr) {
        _previousJavaSide = ct::StaticMethodLookup::setBackend(options.javaSide);
        // The replaced backend may itself be null, so this flag, not the pointer, tells close that
        // there is something to put back.
        _javaSideSet = true;
    }
    if (options.alertPresenter) {
        _previousAlertPresenter = ct::setNativeAlertPresenter(std::move(options.alertPresenter));
    }
    if (options.urlOpener) {
        _previousURLOpener = ct::setURLOpener(std::move(options.urlOpener));
    }

    chronotap_native_start(nullptr, nullptr);

    setUpSceneManager();
    return store;
}

ct::SceneManager* GameServices::setUpSceneManager() {
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    manager->setAnimationInterval(1.0 / 60.0);
    manager->setDesignResolutionSize(AppDelegate::kDesignWidth, AppDelegate::kDesignHeight,
                                     ct::ResolutionPolicy::FixedWidth);
    return manager;
}

bool GameServices::launch() {
    return application().applicationDidFinishLaunching();
}

void GameServices::prepare() {
    application().prepare();
}

// Runs the start hook if no application is started. The reference must not be kept past close,
// which ends the application.
AppDelegate& GameServices::application() const {
    if (getStartedApplication() == nullptr) {
        chronotap_native_start(nullptr, nullptr);
    }
    return *getStartedApplication();
}

void GameServices::close() {
    if (!_open) {
        return;
    }
    _open = false;

    ct::SceneManager::destroyInstance();

    Singleton<TopBar>::destroyInstance();
    ZuPlayerInfo::destroyInstance();
    ct::LayoutLoader::destroyInstance();
    endStartedApplication();
    clearJniCallFunc();
    ZuTouchItem::forgetReportedFiles();

    // The exchange also empties the member: an optional merely moved from stays engaged, and a
    // later close would install the moved-from function.
    if (_previousURLOpener) {
        ct::setURLOpener(std::move(*std::exchange(_previousURLOpener, std::nullopt)));
    }
    if (_previousAlertPresenter) {
        ct::setNativeAlertPresenter(
            std::move(*std::exchange(_previousAlertPresenter, std::nullopt)));
    }
    if (std::exchange(_javaSideSet, false)) {
        ct::StaticMethodLookup::setBackend(std::exchange(_previousJavaSide, nullptr));
    }

    ct::AudioEngine::destroyInstance();

    if (std::exchange(_virtualClock, false)) {
        ct::Clock::useSystemTime();
    }

    ct::KeyValueStore::close();

    // Needs no flag: open sets the metrics on every run, with null for none, so null is a valid
    // value to restore.
    ct::setFontMetrics(std::exchange(_previousFontMetrics, nullptr));

    ct::FileSearch* files = ct::FileSearch::getInstance();
    files->setSearchPaths({});
    files->setResourceDirectory("");
    files->purgeCache();
    ct::purgePictureHeaders();
}
