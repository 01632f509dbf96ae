#pragma once
// Game tests: the game's services opened afresh for each test (GameServices): a fresh engine, an
// empty store in memory, fresh game singletons, the recording audio backend and content written
// by the test into a temporary "res" folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameServices.h"
#include "ZuPlayerInfo.h"
#include "ct/audio/audio_engine.h"
#include "ct/headless/recording_audio_backend.h"
#include "ct/storage/file_search.h"
#include "ct/storage/key_value_store.h"
#include "ct/storage/property_list.h"
#include "ct/ttf/ttf_fonts.h"
#include "tests/support/engine_fixture.h"

namespace game::test {

class GameTest : public ct::test::EngineTest {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/chronotap-game-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        res = pattern;
        GameServices::Options options = runOptions();
        options.audio = recordingAudio();
        services.open(std::move(options));
        audio->clearCalls();  // the volumes handed over
        ct::test::EngineTest::SetUp();
    }
    void TearDown() override {
        services.close();
        std::error_code ignored;
        std::filesystem::remove_all(res, ignored);
        ct::test::EngineTest::TearDown();
    }

    // The run's services but its audio: "res" points at the test's folder, as the runner's
    // --res would, and text is measured with the runner's fonts.
    GameServices::Options runOptions() const {
        GameServices::Options options;
        options.resourceDirectory = res.string();
        options.searchPaths = {"res"};
        options.fontMetrics = &ct::ttf::TtfFonts::instance();
        return options;
    }
    // A fresh audio engine writing down its backend calls.
    void installAudio() {
        ct::AudioEngine::destroyInstance();
        ct::AudioEngine::getInstance()->setBackend(recordingAudio());
        audio->clearCalls();  // the volumes handed over
    }
    // Effects load in parallel, as on a device.
    std::unique_ptr<ct::RecordingAudioBackend> recordingAudio() {
        auto backend = std::make_unique<ct::RecordingAudioBackend>();
        backend->setLoadThreads(0);
        audio = backend.get();
        return backend;
    }
    // The file names (not paths) of the backend calls of `op`, in the order they were made.
    std::vector<std::string> files(std::string_view op) const {
        std::vector<std::string> names;
        for (const ct::AudioCall& call : audio->getCalls(op)) {
            names.push_back(std::filesystem::path(call.file).filename().string());
        }
        return names;
    }
    // The volume of the last call of `op`; -1 when there was none.
    float lastVolume(std::string_view op) const {
        const std::vector<ct::AudioCall> calls = audio->getCalls(op);
        return calls.empty() ? -1.0f : calls.back().volume;
    }

    void writePlist(const std::string& name, const ct::ValueMap& content) const {
        ASSERT_TRUE(ct::PropertyList::writeFile((res / name).string(), content)) << name;
    }
    void writeText(const std::string& name, const std::string& text) const {
        std::FILE* file = std::fopen((res / name).c_str(), "wb");
        ASSERT_NE(file, nullptr) << name;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    static ct::ValueList names(std::initializer_list<const char*> list) {
        ct::ValueList result;
        for (const char* name : list) {
            result.emplace_back(name);
        }
        return result;
    }
    // A well-formed level entry.
    static ct::ValueMap levelEntry(std::initializer_list<int> times,
                                   std::initializer_list<const char*> lock = {}) {
        ct::ValueList points;
        for (int t : times) {
            points.emplace_back(t);
        }
        return {{"map", "world.plist"},
                {"lock", names(lock)},
                {"times", points},
                {"LastLevelFlag", false}};
    }

    static ct::KeyValueStore& store() { return *ct::KeyValueStore::getInstance(); }

    GameServices services;
    std::filesystem::path res;
    ct::RecordingAudioBackend* audio = nullptr;  // owned by the audio engine
};

}  // namespace game::test
