#pragma once
// Screen tests: the game fixture's fresh engine, store in memory and recording audio, but with the
// game's own content (CHRONOTAP_RES) as the launch finds it, a recording Java side and the native
// alerts written down. Skipped without the content.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "JniBriage.h"
#include "engine/layout/layout_loader.h"
#include "engine/platform/native_alert.h"
#include "engine/platform/static_method_lookup_recorder.h"
#include "tests/game/game_fixture.h"

namespace game::test {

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
        alerts = std::make_unique<ct::NativeAlertRecorder>();
        // A Java side that has every method of the contract; measurements answer 1.
        for (const JniBriage::Method& method : JniBriage::kStaticMethods) {
            if (method.signature == "()F") {
                java.answer(JniBriage::kClassName, method.name, method.signature, 1.0f);
            } else {
                java.answer(JniBriage::kClassName, method.name, method.signature);
            }
        }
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

    ct::StaticMethodRecorder java;
    std::unique_ptr<ct::NativeAlertRecorder> alerts;
};

}  // namespace game::test
