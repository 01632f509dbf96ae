// The driver's commands against small scenes built by the test, in process.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Message_CXX.h"
#include "autoplay.h"
#include "ct/audio/audio_engine.h"
#include "ct/base.h"
#include "ct/events.h"
#include "ct/headless/recording_native_alert_presenter.h"
#include "ct/headless/recording_url_opener.h"
#include "ct/platform.h"
#include "ct/platform/static_method_lookup.h"
#include "ct/scene.h"
#include "ct/scene/color_layer.h"
#include "ct/scene/label.h"
#include "ct/scene/sprite.h"
#include "ct/sdl/sdl_platform.h"
#include "ct/storage/file_search.h"
#include "ct/ui/button.h"
#include "ct/ui/widget.h"
#include "desktop_java_side.h"
#include "driver_json.h"
#include "driver_session.h"
#include "support/scratch_folder.h"

namespace chronotap {
namespace {

using Json = nlohmann::json;

using ct::test::ScratchFolder;

// A node that shows a text, a picture and game state, as the game's and the engine's node
// kinds do through the inspector hooks.
class TextProbe : public ct::Node {
  public:
    static TextProbe* create() { return ct::createAutoreleased<TextProbe>(); }
    // This view and the image's point into the members below, so they hold only until the string
    // is changed or the node dies.
    std::optional<std::string_view> getInspectorText() const override { return text; }
    std::optional<std::string_view> getInspectorImage() const override { return image; }
    // The three entries differ in how they behave: `status` is fixed, `x` follows the position,
    // and `speed` disappears when the optional is reset. That lets a test change or drop a prop
    // without another class.
    void describeProps(ct::ValueMap& props) const override {
        props["status"] = 2;
        props["x"] = getPositionX();
        if (speed) {
            props["speed"] = *speed;
        }
    }
    std::optional<float> speed = 2.9f;
    // The quotes and the newline need escaping, since an answer has to stay on one line.
    std::string text = "Level \"2015\"\n";
    std::string image = "pic/girl.png";
};

// A layer of the game's own, which `info` names as the scene.
class HomeLayer : public ct::Layer {
  public:
    static HomeLayer* create() { return ct::createAutoreleased<HomeLayer>(); }
};

// Runs a driver session on a scene built by the test instead of the game's own. Commands go in as
// text lines and come back as parsed JSON, so the tests see what a user of the protocol would see.
class DriverSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DriverOptions options;
        // The clock's start value: `info` later answers 1000 plus the seconds run.
        options.time = 1000;
        session = std::make_unique<DriverSession>(options);
        scene = ct::Scene::create();
        std::string error;
        ASSERT_TRUE(session->startWithScene(scene, error)) << error;
    }
    // Members die in reverse order, so without this `journal` would go before the session whose
    // listeners write to it. Resetting here ends the session while the whole fixture still stands.
    void TearDown() override { session.reset(); }

    Json send(const Json& request) { return sendLine(request.dump()); }
    // Takes the raw line, so that text which is not JSON can be sent too. One answer is one line,
    // hence the check for newlines; an answer that is not JSON makes parse() throw and fails the
    // test.
    Json sendLine(const std::string& line) {
        const std::string answer = session->handle(line);
        EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
        return Json::parse(answer);
    }
    // A refused command is reported with its request and answer, but the test goes on and the
    // caller gets the answer anyway.
    Json ok(const Json& request) {
        Json answer = send(request);
        EXPECT_EQ(answer["ok"], true) << request.dump() << " -> " << answer.dump();
        return answer;
    }

    // The position is the lower left corner, as the anchor is left at its default: {300, 100} with
    // size {20, 40} has its centre at 310,120. The parent owns the node, and the returned pointer
    // is borrowed.
    ct::Node* add(ct::Node* parent, const std::string& name, ct::Vec2 position, ct::Size size,
                  int z = 0) {
        ct::Node* node = ct::Node::create();
        node->setName(name);
        node->setPosition(position);
        node->setContentSize(size);
        parent->addChild(node, z);
        return node;
    }
    // A listener on `node` (a child of the scene) that claims touches inside it and writes
    // down each phase it gets with its location.
    void listen(ct::Node* node) {
        auto* listener = ct::TouchListener::create();
        const std::string name = node->getName();
        listener->onTouchBegan = [this, name, node](ct::Touch* touch, ct::Event*) {
            // The bounding box is in the parent's coordinates and the touch in the scene's. The
            // two agree only while the parent sits unscaled at the origin.
            if (!node->getBoundingBox().containsPoint(touch->getLocation())) {
                return false;
            }
            note(name + " began", touch);
            // Claims the touch, which is what brings the moved and ended phases to this listener.
            // A touch outside the node gets false above and leaves no line in the journal.
            return true;
        };
        listener->onTouchMoved = [this, name](ct::Touch* touch, ct::Event*) {
            note(name + " moved", touch);
        };
        listener->onTouchEnded = [this, name](ct::Touch* touch, ct::Event*) {
            note(name + " ended", touch);
        };
        ct::SceneManager::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(listener, node);
    }
    // Writes a line such as "pad began 10,20 #3 @0": the phase, the location cut to whole numbers,
    // the touch id, and the number of frames run so far.
    void note(const std::string& what, ct::Touch* touch) {
        journal.push_back(what + " " + std::to_string(static_cast<int>(touch->getLocation().x)) +
                          "," + std::to_string(static_cast<int>(touch->getLocation().y)) + " #" +
                          std::to_string(touch->getId()) + " @" +
                          std::to_string(ct::SceneManager::getInstance()->getTotalFrames()));
    }

    std::unique_ptr<DriverSession> session;
    ct::Scene* scene = nullptr;
    std::vector<std::string> journal;
};

// The runner's player reads the scene in process and fills its answers in place from frame to
// frame: it must see what `find` shows, also after the tree, a transform and the props change.
TEST_F(DriverSessionTest, TheRunnersEyesSeeWhatFindShows) {
    ct::Node* branch = add(scene, "branch", {40, 60}, {100, 100});
    // Scale and rotation on the parent make the boxes of its children depend on the whole chain of
    // transforms, not on their own positions.
    branch->setScale(2);
    branch->setRotation(30);
    TextProbe* low = TextProbe::create();
    low->setName("probe");
    low->setPosition({5, 7});
    low->setContentSize({10, 20});
    branch->addChild(low, -1);
    ct::Node* hidden = add(branch, "hidden", {1, 2}, {3, 4});
    hidden->setVisible(false);
    TextProbe* deep = TextProbe::create();
    deep->setName("probe");
    deep->text = "deep";
    // `deep` is visible itself but sits under a hidden node, so its `shown` has to come out false
    // on both sides.
    hidden->addChild(deep);
    TextProbe* top = TextProbe::create();
    top->setName("top");
    scene->addChild(top, 2);

    DesktopJavaSide javaSide;
    SceneEyes eyes(javaSide);
    // Asks `find` for the same field and value, then compares answer and `seen` entry by entry, so
    // the order of the nodes has to agree too.
    const auto expectSame = [&](const char* field, const char* value,
                                const std::vector<SeenNode>& seen) {
        const Json nodes = ok({{"cmd", "find"}, {field, value}})["nodes"];
        // The loop indexes both lists with one counter, so a difference in length has to stop
        // here. The ASSERT leaves this lambda only; the other queries still run.
        ASSERT_EQ(seen.size(), nodes.size()) << field << " " << value;
        for (size_t i = 0; i < seen.size(); ++i) {
            const Json& shown = nodes[i];
            const SeenNode& node = seen[i];
            SCOPED_TRACE(std::string(field) + " " + value + " #" + std::to_string(i));
            EXPECT_EQ(node.path, shown["path"]);
            EXPECT_EQ(node.type, shown["type"]);
            EXPECT_EQ(node.name, shown["name"]);
            EXPECT_EQ(node.z, shown["z"]);
            EXPECT_EQ(node.shown, shown["shown"]);
            EXPECT_EQ(node.touch, shown["touch"]);
            const float box[] = {node.box.origin.x, node.box.origin.y, node.box.size.width,
                                 node.box.size.height};
            for (size_t k = 0; k < 4; ++k) {
                // The answer's numbers have been through decimal text, so a difference of a few
                // units in the last place is allowed.
                EXPECT_FLOAT_EQ(box[k], shown["bbox"][k].get<float>()) << k;
            }
            // `find` leaves out a text or picture that a node does not have, while SeenNode holds
            // an empty string. The default "" makes the two comparable.
            EXPECT_EQ(node.text, shown.value("text", ""));
            EXPECT_EQ(node.image, shown.value("image", ""));
            std::string props;
            // Sent through the same JSON writer as the answer, so that 2.9f is compared as 2.9 and
            // not as its widened double.
            json_text::appendMap(props, node.props);
            EXPECT_EQ(Json::parse(props), shown.value("props", Json::object()));
        }
    };
    // Runs one frame and then repeats three queries on the same `eyes`. Anything left over from an
    // earlier answer would show up as a difference.
    const auto lookAgain = [&] {
        ok({{"cmd", "advance"}, {"seconds", 0.01}});
        expectSame("type", "TextProbe", eyes.byType("TextProbe"));
        expectSame("name", "probe", eyes.byName("probe"));
        expectSame("type", "Node", eyes.byType("Node"));
    };
    lookAgain();
    // Moved, a prop dropped and one changed, a text emptied, a node gone and one come first.
    branch->setPosition({80, 20});
    low->speed.reset();
    low->setPosition({9, 3});
    low->text.clear();
    top->removeFromParent();
    // The number of TextProbe nodes stays at 3, but they change from low, deep, top to first, low,
    // deep, so every slot must be filled anew. At z -3 the new node also moves `branch` from path
    // "0" to "1".
    TextProbe* first = TextProbe::create();
    first->setName("probe");
    scene->addChild(first, -3);
    lookAgain();
}

TEST_F(DriverSessionTest, BadLinesGetAnErrorAnswerAndTheSessionGoesOn) {
    struct Case {
        const char* line;
        const char* errorPart;
    };
    // The limits lie at different stages. 1e400 exceeds a double, so parsing refuses it, even
    // before "[1e400]" is seen not to be an object. 1e300 parses but is refused where the engine
    // holds a float, and a moved phase needs a touch that has begun.
    const Case cases[] = {
        {"", "not JSON"},
        {"{\"cmd\":", "not JSON"},
        {"[1,2]", "JSON object"},
        {"{}", "\"cmd\""},
        {"{\"cmd\":7}", "\"cmd\""},
        {"{\"cmd\":\"fly\"}", "Unknown command 'fly'"},
        {"{\"cmd\":\"advance\"}", "advance needs 'seconds'"},
        {"{\"cmd\":\"advance\",\"seconds\":\"1\"}", "'seconds' must be a number"},
        {"{\"cmd\":\"advance\",\"seconds\":-1}", "'seconds' must be from 0"},
        {"{\"cmd\":\"advance\",\"seconds\":1e300}", "'seconds' must be from 0"},
        {"{\"cmd\":\"touch\",\"phase\":\"hover\",\"x\":1,\"y\":1}", "'phase' must be"},
        {"{\"cmd\":\"touch\",\"phase\":\"began\",\"x\":1}", "touch needs 'y'"},
        {"{\"cmd\":\"touch\",\"phase\":\"moved\",\"x\":1,\"y\":1,\"id\":4}",
         "Touch 4 has not begun"},
        {"{\"cmd\":\"tap\",\"x\":1,\"y\":2,\"id\":1.5}", "'id' must be a whole number"},
        {"{\"cmd\":\"find\"}", "find needs 'name' or 'type'"},
        {"{\"cmd\":\"tap_node\"}", "tap_node needs 'name'"},
        {"{\"cmd\":\"store_set\",\"key\":\"k\"}", "store_set needs 'value'"},
        {"{\"cmd\":\"store_set\",\"key\":\"k\",\"value\":null}", "'value' must be a bool"},
        {"{\"cmd\":\"store_set\",\"key\":\"k\",\"value\":[1]}", "'value' must be a bool"},
        {"{\"cmd\":\"store_set\",\"key\":\"k\",\"value\":4294967296}", "fit in 32 bits"},
        {"{\"cmd\":\"store_set\",\"key\":\"\",\"value\":1}", "'key' must not be empty"},
        {"{\"cmd\":\"screenshot\"}", "screenshot needs 'path'"},
        {"\xff\xfe", "not JSON"},
        // Numbers beyond what the engine holds: a double for JSON, a float for points and
        // stored values.
        {"{\"cmd\":\"advance\",\"seconds\":1e400}", "out of range"},
        {"[1e400]", "out of range"},
        {"{\"cmd\":\"tap\",\"x\":-1e400,\"y\":2}", "out of range"},
        {"{\"cmd\":\"tap\",\"x\":1e300,\"y\":2}", "'x' must be a number from"},
        {"{\"cmd\":\"touch\",\"phase\":\"began\",\"x\":1,\"y\":-1e39}",
         "'y' must be a number from"},
        {"{\"cmd\":\"tap\",\"x\":1,\"y\":2,\"id\":1e20}", "'id' must be a whole number"},
        {"{\"cmd\":\"tap\",\"x\":1,\"y\":2,\"id\":18446744073709551615}",
         "'id' must be a whole number"},
        {"{\"cmd\":\"store_set\",\"key\":\"k\",\"value\":1e300}", "fit in a float"},
    };
    // One session gets all the lines in turn, so each answer also shows that the line before it
    // left the session working.
    for (const Case& c : cases) {
        const Json answer = sendLine(c.line);
        EXPECT_EQ(answer["ok"], false) << c.line;
        // Checked before the text is taken out, since get() throws on a missing or non-string
        // error.
        ASSERT_TRUE(answer["error"].is_string()) << c.line;
        EXPECT_NE(answer["error"].get<std::string>().find(c.errorPart), std::string::npos)
            << c.line << " -> " << answer["error"];
    }
    EXPECT_EQ(ok({{"cmd", "info"}})["frames"], 0) << "no bad line ran a frame";
}

TEST_F(DriverSessionTest, AdvanceRunsWholeFramesAndTheClockMovesOnlyWithThem) {
    // At 60 frames a second: 1.0 s is 60 frames, 0.01 s is 0.6 and becomes 1, and 0.025 s is 1.5
    // and becomes 2. That makes the 63 checked below. Zero seconds is the exception to the minimum
    // and runs nothing.
    EXPECT_EQ(ok({{"cmd", "advance"}, {"seconds", 1.0}})["frames"], 60);
    EXPECT_EQ(ok({{"cmd", "advance"}, {"seconds", 0.01}})["frames"], 1);  // rounded, at least 1
    EXPECT_EQ(ok({{"cmd", "advance"}, {"seconds", 0.025}})["frames"], 2);
    const Json none = ok({{"cmd", "advance"}, {"seconds", 0}});
    EXPECT_EQ(none["frames"], 0);
    EXPECT_EQ(none["time"], 1.05) << "63 frames, to the microsecond";

    const Json info = ok({{"cmd", "info"}});
    EXPECT_EQ(info["frames"], 63);
    // The start time of 1000 plus 63/60 s, which is 1.05.
    EXPECT_EQ(info["clock"], 1001.05);
    EXPECT_EQ(ok({{"cmd", "info"}})["clock"], info["clock"])
        << "time stands still between commands";
}

TEST_F(DriverSessionTest, TreeDescribesEveryNode) {
    ct::Node* layer = add(scene, "layer", {0, 0}, {640, 900});
    ct::Node* button = add(layer, "button", {100, 200}, {50, 20});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setScale(2);
    button->setTag(7);
    listen(button);
    ct::Node* hidden = add(layer, "hidden", {0, 0}, {10, 10}, -1);
    hidden->setVisible(false);
    add(hidden, "under hidden", {1, 1}, {1, 1});
    ct::Node* faded = add(layer, "faded", {0, 0}, {10, 10}, 3);
    // Leaves the visible flag alone: the checks below expect `visible` true but `shown` false.
    faded->setOpacity(0);
    TextProbe* text = TextProbe::create();
    text->setName("title");
    text->setPosition(5, 6);
    layer->addChild(text, 2);

    const Json root = ok({{"cmd", "tree"}})["scene"];
    EXPECT_EQ(root["path"], "");
    EXPECT_EQ(root["type"], "Scene");
    ASSERT_EQ(root["children"].size(), 1u);
    const Json& layerJson = root["children"][0];
    EXPECT_EQ(layerJson["type"], "Node");
    ASSERT_EQ(layerJson["children"].size(), 4u);

    // Children come in drawing order: hidden (z -1), button, title (z 2), faded (z 3).
    const Json& hiddenJson = layerJson["children"][0];
    // A path lists the child index at each depth, counted in drawing order and joined by slashes;
    // the root's is empty. `hidden` was added after `button` but has z -1, so it takes index 0.
    EXPECT_EQ(hiddenJson["path"], "0/0");
    EXPECT_EQ(hiddenJson["visible"], false);
    EXPECT_EQ(hiddenJson["z"], -1);
    const Json& underHidden = hiddenJson["children"][0];
    EXPECT_EQ(underHidden["path"], "0/0/0");
    // `visible` is the node's own flag, while `shown` also takes its ancestors into account.
    EXPECT_EQ(underHidden["visible"], true);
    EXPECT_EQ(underHidden["shown"], false) << "an ancestor is hidden";

    const Json& buttonJson = layerJson["children"][1];
    EXPECT_EQ(buttonJson["name"], "button");
    EXPECT_EQ(buttonJson["tag"], 7);
    EXPECT_EQ(buttonJson["shown"], true);
    EXPECT_EQ(buttonJson["touch"], true);
    // Scale 2 turns 50 by 20 into 100 by 40. The anchor in the middle puts the centre on 100,200,
    // so the lower left corner is at 50,180.
    EXPECT_EQ(buttonJson["bbox"], Json::array({50, 180, 100, 40}));
    EXPECT_FALSE(buttonJson.contains("text"));
    EXPECT_FALSE(buttonJson.contains("props"));

    const Json& titleJson = layerJson["children"][2];
    EXPECT_EQ(titleJson["type"], "TextProbe");
    EXPECT_EQ(titleJson["text"], "Level \"2015\"\n");
    EXPECT_EQ(titleJson["image"], "pic/girl.png");
    EXPECT_EQ(titleJson["props"], Json({{"status", 2}, {"x", 5}, {"speed", 2.9}}))
        << "floats read as written, not as their widened doubles";
    EXPECT_EQ(titleJson["touch"], false);

    EXPECT_EQ(layerJson["children"][3]["shown"], false) << "opacity 0";
    EXPECT_EQ(layerJson["children"][3]["visible"], true);

    ct::SceneManager::getInstance()->getEventDispatcher()->setEnabled(false);
    EXPECT_EQ(ok({{"cmd", "tree"}})["scene"]["children"][0]["children"][1]["touch"], false)
        << "with the dispatcher off nothing takes a touch";
}

TEST_F(DriverSessionTest, EngineNodeKindsShowTheirTextPictureAndTouchState) {
    auto* label = ct::Label::createWithSystemFont("Stage 2", "Arial", 24);
    label->setName("label");
    scene->addChild(label);
    // The file does not exist, and the node still has to report the name it was asked for.
    auto* sprite = ct::Sprite::create("no_such_picture.png");
    sprite->setName("sprite");
    scene->addChild(sprite);
    auto* panel = ct::ui::Widget::create();
    panel->setName("panel");
    panel->setContentSize({640, 900});
    scene->addChild(panel);
    auto* button = ct::ui::Button::create("btn_start.png");
    button->setName("start");
    panel->addChild(button);
    auto* idle = ct::ui::Button::create("btn_idle.png");
    idle->setName("idle");
    idle->setTouchEnabled(false);
    panel->addChild(idle);

    // Looks the node up anew on each call, so the checks see its present state. at(0) throws when
    // no node has the name.
    auto node = [&](const char* name) {
        return ok({{"cmd", "find"}, {"name", name}})["nodes"].at(0);
    };
    EXPECT_EQ(node("label")["text"], "Stage 2");
    EXPECT_FALSE(node("label").contains("image"));
    EXPECT_EQ(node("sprite")["image"], "no_such_picture.png");
    EXPECT_EQ(node("start")["image"], "btn_start.png");
    EXPECT_EQ(node("start")["type"], "Button");
    EXPECT_EQ(node("start")["touch"], true);
    EXPECT_EQ(node("idle")["touch"], false) << "touch off";
    EXPECT_EQ(node("panel")["touch"], false) << "widgets take no touches by default";

    ct::FileSearch* files = ct::FileSearch::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    // The search paths are replaced only while this one button is created and put back at once,
    // because FileSearch is an instance shared with the rest of the process.
    files->setSearchPaths({"res"});
    auto* titled = ct::ui::Button::create("heart_0.png", "heart_100.png");
    files->setSearchPaths(searchPaths);
    titled->setName("titled");
    titled->setTitleText("Go");
    panel->addChild(titled);
    EXPECT_EQ(node("titled")["text"], "Go") << "a button shows its title";
    EXPECT_FALSE(node("start").contains("text")) << "no title, no text";
    EXPECT_EQ(node("titled")["image"], "heart_0.png");
    titled->setHighlighted(true);
    EXPECT_EQ(node("titled")["image"], "heart_100.png") << "the picture drawn while pressed";

    panel->setEnabled(false);
    EXPECT_EQ(node("start")["touch"], false) << "under a disabled widget";
    // Enabled again before hiding, so that the next refusal can come only from the hidden panel.
    panel->setEnabled(true);
    panel->setVisible(false);
    EXPECT_EQ(node("start")["touch"], false) << "under a hidden node";
}

TEST_F(DriverSessionTest, FindListsMatchesInDrawingOrder) {
    ct::Node* a = add(scene, "item", {0, 0}, {10, 10});
    add(a, "item", {0, 0}, {10, 10}, -1);  // drawn before its parent
    add(scene, "other", {0, 0}, {10, 10});
    add(scene, "item", {0, 0}, {10, 10}, 5);

    std::vector<std::string> paths;
    const Json found = ok({{"cmd", "find"}, {"name", "item"}});
    for (const Json& node : found["nodes"]) {
        EXPECT_FALSE(node.contains("children"));
        paths.push_back(node["path"]);
    }
    // Added first, `a` has path "0", but its child at z -1 is drawn before it and so comes first
    // as "0/0". The item at z 5 is listed last; its index is 2 because "other" holds 1.
    EXPECT_EQ(paths, (std::vector<std::string>{"0/0", "0", "2"}));

    // The root takes part in the search as well. Given both a type and a name, as in the next
    // line, a node has to match both.
    EXPECT_EQ(ok({{"cmd", "find"}, {"type", "Scene"}})["nodes"].size(), 1u);
    EXPECT_EQ(ok({{"cmd", "find"}, {"type", "Node"}, {"name", "other"}})["nodes"].size(), 1u);
    EXPECT_TRUE(ok({{"cmd", "find"}, {"name", "nobody"}})["nodes"].empty());
}

TEST_F(DriverSessionTest, TapNodeTapsTheCentreOfAShownNode) {
    ct::Node* left = add(scene, "chara", {100, 100}, {20, 40});
    ct::Node* right = add(scene, "chara", {300, 100}, {20, 40});
    ct::Node* gone = add(scene, "ghost", {0, 0}, {20, 40});
    gone->setVisible(false);
    listen(left);
    listen(right);

    struct Case {
        Json request;
        const char* errorPart;
    };
    // A name is tapped only if it leaves one choice or an index picks one. The index counts the
    // shown matches, so two of them allow 0 and 1. Malformed paths such as "0/" and "-1" are
    // refused like unknown ones.
    const Case errors[] = {
        {{{"cmd", "tap_node"}, {"name", "chara"}}, "2 shown nodes are named 'chara'"},
        {{{"cmd", "tap_node"}, {"name", "chara"}, {"index", 2}}, "'index' must be from 0 to 1"},
        {{{"cmd", "tap_node"}, {"name", "ghost"}}, "No node named 'ghost' is shown"},
        {{{"cmd", "tap_node"}, {"name", "nobody"}}, "No node is named 'nobody'"},
        {{{"cmd", "tap_node"}, {"path", "2"}}, "is not shown"},
        {{{"cmd", "tap_node"}, {"path", "3"}}, "No node has the path '3'"},
        {{{"cmd", "tap_node"}, {"path", "0/"}}, "No node has the path"},
        {{{"cmd", "tap_node"}, {"path", "-1"}}, "No node has the path"},
    };
    for (const Case& c : errors) {
        const Json answer = send(c.request);
        EXPECT_EQ(answer["ok"], false) << c.request.dump();
        EXPECT_NE(answer["error"].get<std::string>().find(c.errorPart), std::string::npos)
            << answer["error"];
    }
    EXPECT_TRUE(journal.empty()) << "a refused tap touches nothing";

    // Index 1 is the right-hand node, added second, with its centre at 310,120. A tap takes two
    // frames, one for began and one for ended.
    const Json tapped = ok({{"cmd", "tap_node"}, {"name", "chara"}, {"index", 1}});
    EXPECT_EQ(tapped["path"], "1");
    EXPECT_EQ(tapped["frames"], 2);
    ok({{"cmd", "tap_node"}, {"path", "0"}});
    // The first tap starts at frame 0, which shows that the eight refused requests ran no frame
    // either.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"chara began 310,120 #0 @0", "chara ended 310,120 #0 @1",
                                        "chara began 110,120 #0 @2", "chara ended 110,120 #0 @3"}));
}

TEST_F(DriverSessionTest, TouchesArriveInDesignCoordinatesOneFrameEach) {
    ct::Node* pad = add(scene, "pad", {0, 0}, {640, 900});
    listen(pad);
    ok({{"cmd", "touch"}, {"phase", "began"}, {"x", 10}, {"y", 20}, {"id", 3}});
    ok({{"cmd", "touch"}, {"phase", "moved"}, {"x", 15}, {"y", 25}, {"id", 3}});
    // The last phase of touch 3, sent in a frame of its own; after it the id is free, and the same
    // request sent again is refused.
    const Json last = ok({{"cmd", "touch"}, {"phase", "ended"}, {"x", 16}, {"y", 26}, {"id", 3}});
    EXPECT_EQ(last["frames"], 1);
    EXPECT_EQ(send({{"cmd", "touch"}, {"phase", "ended"}, {"x", 16}, {"y", 26}, {"id", 3}})["ok"],
              false)
        << "the gesture is over";
    ok({{"cmd", "tap"}, {"x", 1}, {"y", 2}});
    // The tap without an id uses 0. It begins at frame 3, directly after the three phases, so the
    // refused second end ran no frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"pad began 10,20 #3 @0", "pad moved 15,25 #3 @1",
                                                 "pad ended 16,26 #3 @2", "pad began 1,2 #0 @3",
                                                 "pad ended 1,2 #0 @4"}));
}

TEST_F(DriverSessionTest, StoreSetWritesTypedValuesThatStoreReadsBack) {
    ok({{"cmd", "store_set"}, {"key", "kIsFirstLoad"}, {"value", false}});
    ok({{"cmd", "store_set"}, {"key", "kKeyDefaultPills"}, {"value", 3}});
    ok({{"cmd", "store_set"}, {"key", "volume"}, {"value", 0.7}});
    ok({{"cmd", "store_set"}, {"key", "name"}, {"value", "2015"}});
    // The same key as above with another value: the later write replaces the first, and the answer
    // holds -2 once.
    ok({{"cmd", "store_set"}, {"key", "kKeyDefaultPills"}, {"value", -2}});
    const Json store = ok({{"cmd", "store"}})["store"];
    // The kinds survive the trip: false comes back as a bool and not as 0, "2015" stays a string,
    // and 0.7, stored as a float, is answered as 0.7.
    EXPECT_EQ(store, Json({{"kIsFirstLoad", false},
                           {"kKeyDefaultPills", -2},
                           {"name", "2015"},
                           {"volume", 0.7}}));
}

TEST_F(DriverSessionTest, JavaCallsAreRecordedAndMeasurementsAnswerOne) {
    auto scale = ct::StaticMethodLookup::find("app/chronotap/JniBriage", "getScale", "()F");
    ASSERT_TRUE(scale.has_value()) << "every method is found";
    EXPECT_EQ(scale->callFloat(0), 1.0f);
    // Moves the session on by 3 frames (0.05 s at 60 a second), so the second call carries frame 3
    // while the first has frame 0.
    ok({{"cmd", "advance"}, {"seconds", 0.05}});
    auto box = ct::StaticMethodLookup::find(
        "app/chronotap/JniBriage", "messageBoxC",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    ASSERT_TRUE(box.has_value());
    box->call({"Stage clear", "", "Confirm", "Confirm"});
    auto banner = ct::StaticMethodLookup::find("app/chronotap/JniBriage", "showAdBanner", "(Z)V");
    banner->call({true});

    EXPECT_FALSE(ct::StaticMethodLookup::find("app/chronotap/JniBriage", "launchRocket", "()V"))
        << "only the bridge's methods are there";

    const Json calls = ok({{"cmd", "java"}})["calls"];
    // Four lookups were made but three methods called: a lookup alone leaves no record, whether it
    // succeeds or not.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["method"], "getScale");
    EXPECT_EQ(calls[0]["args"], Json::array());
    EXPECT_EQ(calls[0]["frame"], 0);
    EXPECT_EQ(calls[1]["method"], "messageBoxC");
    EXPECT_EQ(calls[1]["args"], Json({"Stage clear", "", "Confirm", "Confirm"}));
    EXPECT_EQ(calls[1]["frame"], 3);
    EXPECT_EQ(calls[2]["args"], Json({true}));
}

TEST_F(DriverSessionTest, JavaConfirmDeliversTheMessageBoxCallbackAFrameLater) {
    std::vector<int> results;
    Message_CXX::showMessageBox("Stage clear", "", "Confirm",
                                [&](int result) { results.push_back(result); });
    EXPECT_EQ(ok({{"cmd", "java"}})["calls"][0]["method"], "messageBoxC");
    // Stands for the player pressing the box's button. The command runs no frame, which is why the
    // callback is still outstanding afterwards.
    ok({{"cmd", "java_confirm"}});
    EXPECT_TRUE(results.empty()) << "the bridge delays the callback by 0.01 s";
    // One frame is about 0.017 s, just longer than the bridge's delay, so the callback is due
    // within it.
    ok({{"cmd", "advance"}, {"seconds", 1.0 / 60}});
    EXPECT_EQ(results, std::vector<int>{1});
    ok({{"cmd", "java_reward"}});
}

TEST(DriverSessionAudioTest, AudioCallsAreRecordedWithFilesRelativeToTheResourceFolder) {
    // Declared before the session and so destroyed after it: the folder is there for as long as
    // the session may look into it.
    const ScratchFolder temp("driver-test");
    const auto& folder = temp.path();
    std::filesystem::create_directories(folder / "voice");
    // Three bytes are no playable sound, but the recorded `loaded` depends on the file being
    // found, not on its contents.
    std::ofstream(folder / "se_punch.mp3") << "ID3";
    std::ofstream(folder / "voice" / "hello.mp3") << "ID3";
    DriverOptions options;
    options.resourceDirectory = folder.string();
    DriverSession session(options);
    std::string error;
    ASSERT_TRUE(session.startWithScene(ct::Scene::create(), error)) << error;
    ct::FileSearch::getInstance()->setSearchPaths({"res"});

    ct::AudioEngine* audio = ct::AudioEngine::getInstance();
    audio->preloadEffect("voice/hello.mp3");
    audio->playEffect("se_punch.mp3", false, 1.0f, 0.0f, 0.7f);
    audio->setBackgroundMusicVolume(0.7f);
    const Json calls = Json::parse(session.handle(R"({"cmd":"audio"})"))["calls"];
    // Preloading gives one call, playing an effect that was not preloaded gives two, a load and
    // then the play, and the volume gives the fourth.
    ASSERT_EQ(calls.size(), 4u) << calls.dump();
    EXPECT_EQ(calls[0],
              Json({{"op", "loadEffect"}, {"file", "voice/hello.mp3"}, {"loaded", true}}));
    EXPECT_EQ(calls[1]["file"], "se_punch.mp3");
    EXPECT_EQ(calls[2], Json({{"op", "playEffect"},
                              {"file", "se_punch.mp3"},
                              {"loop", false},
                              {"pitch", 1},
                              {"pan", 0},
                              {"gain", 0.7}}));
    // Concerns no file, so the name is present but empty.
    EXPECT_EQ(calls[3], Json({{"op", "setMusicVolume"}, {"file", ""}, {"volume", 0.7}}));
}

TEST_F(DriverSessionTest, ScreenshotIsThePngOfTheCurrentFrame) {
    // Red over the bottom half of the visible area, black above it.
    scene->addChild(ct::ColorLayer::create(ct::Color4B(255, 0, 0, 255), 640, 569));
    const ScratchFolder temp("driver-test");
    const auto path = temp / "frame.png";
    const Json answer = ok({{"cmd", "screenshot"}, {"path", path.string()}});
    EXPECT_EQ(answer["path"], path.string());
    const ct::sdl::Image image = ct::sdl::readPng(path.string());
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 1280);
    // Gives red, green and blue and leaves out the alpha byte. Four bytes make a pixel, hence the
    // factor, and rows run from the top of the picture: y 1200 of 1280 is near the bottom, where
    // the layer lies.
    auto pixel = [&](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
        return std::vector<int>(image.rgba.begin() + at, image.rgba.begin() + at + 3);
    };
    EXPECT_EQ(pixel(360, 1200), (std::vector<int>{255, 0, 0})) << "bottom: the layer";
    EXPECT_EQ(pixel(360, 100), (std::vector<int>{0, 0, 0})) << "top: nothing";

    // A path that cannot be written must give an ordinary error answer, not end the session.
    const Json refused = send({{"cmd", "screenshot"}, {"path", "/nonexistent/dir/x.png"}});
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused["error"].get<std::string>().find("could not be written"), std::string::npos);
}

TEST_F(DriverSessionTest, AlertsAndUrlsAnswerEverythingSinceTheStartInOrder) {
    EXPECT_EQ(ok({{"cmd", "alerts"}})["alerts"], Json::array());
    EXPECT_EQ(ok({{"cmd", "urls"}})["urls"], Json::array());
    // Empties the log, so the last check sees only what the alerts and addresses below might have
    // added.
    ok({{"cmd", "log"}});
    // The message is the first argument and the title the second, the reverse of the order in the
    // answers below.
    ct::showNativeAlert("Use Clock", "Success");
    ct::openURL("market://details?id=app.chronotap");
    ct::showNativeAlert("", "ga");
    ct::openURL("https://example.com/");
    for (int ask = 0; ask < 2; ++ask) {  // not taken away by asking
        EXPECT_EQ(ok({{"cmd", "alerts"}})["alerts"],
                  Json::parse(R"([{"title":"Success","message":"Use Clock"},
                                  {"title":"ga","message":""}])"));
        EXPECT_EQ(ok({{"cmd", "urls"}})["urls"],
                  Json({"market://details?id=app.chronotap", "https://example.com/"}));
    }
    EXPECT_TRUE(ok({{"cmd", "log"}})["lines"].empty()) << "recorded, not logged";
}

TEST(DriverSessionRecordersTest, TheSessionPutsBackTheAlertPresenterAndUrlOpenerItFound) {
    // In place before the session starts. The session puts its own recorders over these two, so
    // what happens inside the block must not reach them.
    ct::RecordingNativeAlertPresenter outerAlerts;
    ct::RecordingURLOpener outerUrls;
    {
        DriverSession session(DriverOptions{});
        std::string error;
        ASSERT_TRUE(session.startWithScene(ct::Scene::create(), error)) << error;
        ct::showNativeAlert("inside", "t");
        ct::openURL("https://inside.example");
    }
    ct::showNativeAlert("after", "t");
    ct::openURL("https://after.example");
    // Holds the second alert only, as title and then message: the one from inside went to the
    // session's recorder, and the earlier presenter was back once the block ended.
    EXPECT_EQ(outerAlerts.getAlerts(), (std::vector<ct::NativeAlert>{{"t", "after"}}));
    EXPECT_EQ(outerUrls.getURLs(), std::vector<std::string>{"https://after.example"});
}

TEST_F(DriverSessionTest, LogAnswersTheLinesSinceTheLastLog) {
    // Takes away whatever the start of the session logged, so the count of 2 below covers these
    // two lines alone.
    ok({{"cmd", "log"}});
    ct::log("ZuWorld::ZuTouchItemTouchEvent %d", 3);
    ct::logContentError("girlconfig.plist", "status_1_2_0", "missing");
    const Json lines = ok({{"cmd", "log"}})["lines"];
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ZuWorld::ZuTouchItemTouchEvent 3");
    EXPECT_NE(lines[1].get<std::string>().find("status_1_2_0"), std::string::npos);
    // Unlike alerts and URLs, log lines are handed out once, so a second request finds nothing.
    EXPECT_TRUE(ok({{"cmd", "log"}})["lines"].empty());
}

TEST_F(DriverSessionTest, InfoNamesTheGamesLayerOfTheRunningScene) {
    Json info = ok({{"cmd", "info"}});
    EXPECT_EQ(info["scene"], "Scene") << "no game class anywhere";
    EXPECT_EQ(info["frame_size"], Json({720, 1280}));
    EXPECT_EQ(info["design_size"], Json({640, 900}));
    // The frame is 720 wide for 640 design units, a scale of 1.125, and 1280 divided by that is
    // about 1137.8, answered as 1138.
    EXPECT_EQ(info["visible_size"], Json({640, 1138}));
    EXPECT_EQ(info["dispatcher"], true);

    // A plain engine node drawn before the layer: the scene's name has to come from the first
    // class of the game, not simply from the first child.
    add(scene, "engine node first", {0, 0}, {1, 1}, -3);
    scene->addChild(HomeLayer::create());
    EXPECT_EQ(ok({{"cmd", "info"}})["scene"], "HomeLayer");

    // During a fade the incoming scene counts, and the tree shows what is on screen.
    ct::Scene* next = ct::Scene::create();
    add(next, "next", {0, 0}, {1, 1});
    ct::SceneManager::getInstance()->replaceScene(ct::TransitionFade::create(1.0, next));
    ok({{"cmd", "advance"}, {"seconds", 0.1}});
    info = ok({{"cmd", "info"}});
    // `next` holds only an engine node, so the answer falls back to "Scene" although the outgoing
    // scene still contains HomeLayer.
    EXPECT_EQ(info["scene"], "Scene");
    EXPECT_EQ(info["dispatcher"], false);
    EXPECT_EQ(ok({{"cmd", "tree"}})["scene"]["children"].size(), 2u) << "the outgoing scene";
    // Brings the fade of 1.0 s to 0.6 s, past the middle where the scenes swap, so the tree now
    // starts from the incoming one.
    ok({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_EQ(ok({{"cmd", "tree"}})["scene"]["children"][0]["name"], "next");
}

TEST_F(DriverSessionTest, QuitIsAnsweredAndEndsTheSession) {
    EXPECT_FALSE(session->quitRequested());
    ok({{"cmd", "quit"}});
    // The command sets a flag and is still answered normally. The session object stays usable, and
    // stopping is up to whoever feeds it lines.
    EXPECT_TRUE(session->quitRequested());
}

TEST_F(DriverSessionTest, TextsThatAreNotUtf8StillMakeValidJson) {
    add(scene, std::string("bad \xC3( \x01 name"), {0, 0}, {1, 1});
    const Json node = ok({{"cmd", "tree"}})["scene"]["children"][0];
    // The byte C3 announces a second byte, but "(" cannot be one, so C3 alone is replaced by
    // U+FFFD and the bracket stays. The control character 01 is valid UTF-8 and comes through
    // unchanged.
    EXPECT_EQ(node["name"], "bad \xEF\xBF\xBD( \x01 name");
}

}  // namespace
}  // namespace chronotap
