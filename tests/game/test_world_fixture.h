#pragma once
// Helpers of the play-field tests: the game fixture's scratch content folder, store and
// recording audio backend, with the field's sounds, characters and a fixed random sequence.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ZuTouchItem.h"
#include "ZuWorld.h"
#include "tests/game/game_fixture.h"

namespace field_test {

class FieldTest : public game::test::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        for (const char* sound : {"bgm_2012.mp3", "se_punch.mp3", "se_kick.mp3"}) {
            writeFile(sound);
        }
        srand48(20150101);
    }
    void TearDown() override {
        scene->removeAllChildren();
        GameTest::TearDown();
    }

    // A file the recording audio backend can "load".
    void writeFile(const std::string& name) const { writeText(name, "sound"); }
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
        std::ofstream(res / name) << R"({"version": 1,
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
};

}  // namespace field_test
