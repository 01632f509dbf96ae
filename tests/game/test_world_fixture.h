#pragma once
// Helpers of the play-field tests: a fresh headless engine with a scratch content folder that
// the test fills with property lists, a recording audio backend and a fixed random sequence.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ZuTouchItem.h"
#include "ZuWorld.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/storage/file_search.h"
#include "engine/storage/property_list.h"
#include "support/engine_fixture.h"

namespace field_test {

namespace fs = std::filesystem;

class FieldTest : public ct::test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/chronotap_field_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        savedPaths = ct::FileSearch::getInstance()->getSearchPaths();
        ct::FileSearch::getInstance()->setSearchPaths({dir.string()});
        ct::FileSearch::getInstance()->purgeCache();
        auto backend = std::make_unique<ct::RecordingAudioBackend>();
        audio = backend.get();
        ct::AudioEngine::getInstance()->setBackend(std::move(backend));
        for (const char* sound : {"bgm_2012.mp3", "se_punch.mp3", "se_kick.mp3"}) {
            writeFile(sound);
        }
        srand48(20150101);
    }
    void TearDown() override {
        scene->removeAllChildren();
        EngineTest::TearDown();
        ct::AudioEngine::destroyInstance();
        ct::FileSearch::getInstance()->setSearchPaths(savedPaths);
        ct::FileSearch::getInstance()->purgeCache();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // A file the recording audio backend can "load".
    void writeFile(const std::string& name) const { std::ofstream(dir / name) << "sound"; }
    void writePlist(const std::string& name, const ct::ValueMap& map) const {
        ASSERT_TRUE(ct::PropertyList::writeFile((dir / name).string(), map));
    }
    // An item property list; an empty csd gives a character without a picture.
    void writeItem(const std::string& name, int status, bool notTouch = false,
                   const std::string& csd = "") const {
        writePlist(
            name,
            {{"Status", status}, {"notTouch", notTouch}, {"Render", ct::ValueMap{{"csd", csd}}}});
    }

    // A character layout: a root of width x height and a timeline with the four animations
    // ("walking" 0-19, "stop" 20-29, "punch" 30-53 with the event "punch" on 44, "kick" 60-89
    // with "kickEnd" on 89).
    void writeLayout(const std::string& name, int width, int height) const {
        std::ofstream(dir / name) << R"({"version": 1,
  "root": {"type": "Node", "name": "Chara", "size": [)"
                                  << width << ", " << height << R"(]},
  "timeline": {"duration": 89,
    "animations": [{"name": "walking", "start": 0, "end": 19},
                   {"name": "stop", "start": 20, "end": 29},
                   {"name": "punch", "start": 30, "end": 53},
                   {"name": "kick", "start": 60, "end": 89}],
    "events": [{"frame": 44, "name": "punch"}, {"frame": 89, "name": "kickEnd"}]}})";
    }

    // Gives an item a plain picture of the given size, as a layout root would be.
    static ct::Node* givePicture(ZuTouchItem* item, float width, float height) {
        ct::Node* root = ct::Node::create();
        root->setContentSize(ct::Size(width, height));
        root->setAnchorPoint(ct::Vec2(0.5f, 0.5f));
        item->addChild(root, 0, ZuTouchItemRender::kRootTag);
        return root;
    }

    int playCount(const std::string& suffix) const {
        int n = 0;
        for (const ct::AudioCall& call : audio->getCalls("playEffect")) {
            n += call.file.ends_with(suffix);
        }
        return n;
    }

    fs::path dir;
    std::vector<std::string> savedPaths;
    ct::RecordingAudioBackend* audio = nullptr;
};

}  // namespace field_test
