#pragma once
// Screen tests: the game fixture's fresh engine, store in memory and recording audio, but with the
// game's own content (CHRONOTAP_RES) as the launch finds it, a recording Java side and the native
// alerts written down. Skipped without the content.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "JniBriage.h"
#include "ct/headless/recording_native_alert_presenter.h"
#include "ct/headless/recording_static_method_backend.h"
#include "ct/layout/layout_loader.h"
#include "ct/platform/native_alert.h"
#include "tests/game/game_fixture.h"
#include "tests/support/java_side.h"

namespace game::test {

// The children of `parent` of class T, in drawing order; the first one, or null.
template <typename T>
std::vector<T*> childrenOf(const ct::Node* parent) {
    std::vector<T*> found;
    for (ct::Node* child : parent->getChildren()) {
        if (auto* node = dynamic_cast<T*>(child)) {
            found.push_back(node);
        }
    }
    return found;
}
template <typename T>
T* childOf(const ct::Node* parent) {
    const std::vector<T*> found = childrenOf<T>(parent);
    return found.empty() ? nullptr : found.front();
}

class ScreenTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        const char* content = std::getenv("CHRONOTAP_RES");
        if (!content || !std::filesystem::exists(std::filesystem::path(content) /
                                                 ZuPlayerInfo::kLevelConfigFile)) {
            GTEST_SKIP() << "no content (CHRONOTAP_RES)";
        }
        ct::FileSearch* search = ct::FileSearch::getInstance();
        search->setResourceDirectory(content);
        // As the launch leaves them: "res" names the content folder.
        search->setSearchPaths({"res"});
        search->purgeCache();
        ct::LayoutLoader::destroyInstance();
        // What the launch stores before any screen exists.
        store().setBoolForKey("FiveSwitch", true);
        store().setBoolForKey("status_0_0_0", true);
        alerts = std::make_unique<ct::RecordingNativeAlertPresenter>();
        chronotap::test::answerEveryBridgeMethod(java);
        java.install();
    }
    void TearDown() override {
        // A test may have replaced the scene it started with.
        if (ct::Scene* running = manager->getRunningScene()) {
            running->removeAllChildren();
        }
        ct::StaticMethodLookup::setBackend(nullptr);
        alerts.reset();
        ct::LayoutLoader::destroyInstance();
        GameTest::TearDown();
    }

    // The Java side's calls so far, each as `name(arguments)`.
    [[nodiscard]] std::vector<std::string> javaCalls() const {
        std::vector<std::string> calls;
        for (const auto& call : java.getCalls()) {
            calls.push_back(call.toString());
        }
        return calls;
    }

    ct::RecordingStaticMethodBackend java;
    std::unique_ptr<ct::RecordingNativeAlertPresenter> alerts;
};

}  // namespace game::test
