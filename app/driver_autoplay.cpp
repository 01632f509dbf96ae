/*
 * Plays the game unattended: looks at the screen, picks one small act, carries it out as a driver
 * command, and repeats until enough turns are finished. AutoPlayer decides and sees the game
 * through AutoplayEyes; DriverAutoplay supplies eyes that query the session in JSON and sends the
 * chosen act. A gesture is planned whole: its first touch is returned and the rest waits in
 * _pending, which is emptied before the player looks again. Screen contents are forgotten at each
 * step, while progress flags last until the scene name changes or their event comes. A failed
 * command throws, and step() turns that into false with an error text.
 */
#include "driver_autoplay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "driver_session.h"

namespace chronotap {
namespace {

constexpr double kFrame = 1.0 / 60;
// The look the level selection gives a page that cannot be entered.
const char* const kDisabledColor = "#a6a6a6";
// The page view's drag distance that turns a page is 175 points; a swipe goes well past it,
// from a point on the page view (a smaller one on a low screen takes only touches on it).
constexpr float kSwipeInset = 40;
constexpr float kSwipeLength = 400;
constexpr float kSwipeStep = 40;
// A message box the player waited for this long after a press did not come.
constexpr uint64_t kBoxPatienceFrames = 120;

// A missing property reads as a fallback instead of failing: the caller's value here, and 0, false
// or an empty string in the three helpers below. So a character without "touchable" counts as not
// touchable, which is how level() recognises the hero.
int intProp(const SeenNode& node, const char* key, int fallback) {
    const auto found = node.props.find(key);
    return found == node.props.end() ? fallback : found->second.asInt();
}

double doubleProp(const SeenNode& node, const char* key) {
    const auto found = node.props.find(key);
    return found == node.props.end() ? 0 : found->second.asDouble();
}

bool boolProp(const SeenNode& node, const char* key) {
    const auto found = node.props.find(key);
    return found != node.props.end() && found->second.asBool();
}

std::string stringProp(const SeenNode& node, const char* key) {
    const auto found = node.props.find(key);
    return found == node.props.end() ? std::string() : found->second.asString();
}

// About a character's picture apart: the one drawn above takes the tap.
bool isCovered(const SeenNode& node, const std::vector<SeenNode>& characters) {
    // Only a strictly higher z covers, so a node does not cover itself. For a node at (300, 400),
    // a higher one at (370, 500) covers it (70 < 80 and 100 < 110), but one at (380, 400) does
    // not, as 80 is not below 80.
    const double x = doubleProp(node, "x");
    const double y = doubleProp(node, "y");
    for (const SeenNode& other : characters) {
        if (other.z > node.z && std::abs(doubleProp(other, "x") - x) < 80 &&
            std::abs(doubleProp(other, "y") - y) < 110) {
            return true;
        }
    }
    return false;
}

// The first match in list order wins. The pointer is into the caller's vector and lives no longer
// than that does.
const SeenNode* touchable(const std::vector<SeenNode>& characters, int status) {
    for (const SeenNode& node : characters) {
        if (intProp(node, "status", -1) == status && boolProp(node, "touchable") &&
            !isCovered(node, characters)) {
            return &node;
        }
    }
    return nullptr;
}

// True for a direct child only, judged by paths. With parent "0/3", "0/3/1" passes; "0/3/1/2"
// fails on the further slash, and "0/312" fails because the character after the prefix is not a
// slash. An empty parent path is the root, whose children have no slash at all.
bool isChild(const SeenNode& node, const SeenNode& parent) {
    const size_t from = parent.path.empty() ? 0 : parent.path.size() + 1;
    return node.path.size() > from && node.path.starts_with(parent.path) &&
           (parent.path.empty() || node.path[parent.path.size()] == '/') &&
           node.path.find('/', from) == std::string::npos;
}

bool anyShown(const std::vector<SeenNode>& nodes) {
    return std::any_of(nodes.begin(), nodes.end(), [](const SeenNode& node) { return node.shown; });
}

AutoplayAct wait(double seconds) {
    AutoplayAct act;
    act.kind = AutoplayAct::Kind::Wait;
    act.seconds = seconds;
    return act;
}

AutoplayAct touchAt(ct::TouchPhase phase, ct::Vec2 at) {
    AutoplayAct act;
    act.kind = AutoplayAct::Kind::Touch;
    act.phase = phase;
    act.at = at;
    return act;
}

ct::Vec2 centre(const ct::Rect& box) {
    return {box.getMidX(), box.getMidY()};
}

}  // namespace

AutoplayAct AutoPlayer::next(AutoplayEyes& eyes) {
    // Queued acts go out without a look at the screen, so a touch that has begun is also released,
    // even if the scene changed in between.
    if (!_pending.empty()) {
        const AutoplayAct act = _pending.front();
        _pending.pop_front();
        return act;
    }
    return look(eyes);
}

void AutoPlayer::emit(Event event) {
    if (onEvent) {
        onEvent(event);
    }
}

// Returns the press and queues the release and the pause, so one tap takes three calls of next().
// The queue is empty when this runs, because look() is reached only then; the order of the acts
// relies on it.
AutoplayAct AutoPlayer::tap(ct::Vec2 at, double thenWait) {
    _pending.push_back(touchAt(ct::TouchPhase::Ended, at));
    _pending.push_back(wait(thenWait));
    return touchAt(ct::TouchPhase::Began, at);
}

AutoplayAct AutoPlayer::swipe(ct::Vec2 from, ct::Vec2 to, double thenWait) {
    const float direction = to.x > from.x ? 1.0f : -1.0f;
    // Moves stop short of the end point, and the release covers the last stretch. From x 530 to
    // 130 in steps of 40, the moves run from 490 down to 170, nine of them, and the touch ends at
    // 130. They keep the starting y throughout.
    for (float x = from.x + direction * kSwipeStep; (to.x - x) * direction > 0;
         x += direction * kSwipeStep) {
        _pending.push_back(touchAt(ct::TouchPhase::Moved, {x, from.y}));
    }
    _pending.push_back(touchAt(ct::TouchPhase::Ended, to));
    _pending.push_back(wait(thenWait));
    return touchAt(ct::TouchPhase::Began, from);
}

AutoplayAct AutoPlayer::tapBox(AutoplayEyes& eyes, const ct::Rect& box, double thenWait) {
    const std::vector<ct::Rect> covers = eyes.covered();
    const ct::Size screen = eyes.screen();
    const ct::Rect shown(0, 0, screen.width, screen.height);
    // The middle first, then higher up: the banner lies along the bottom.
    for (const float height : {0.5f, 0.7f, 0.85f}) {
        // With a cover over y 0 to 100 and a box from y 20 to 120, the points tried are 70, 90 and
        // 105; the first two are covered, so the tap lands at 105.
        const ct::Vec2 at{box.getMidX(), box.getMinY() + box.size.height * height};
        if (std::none_of(covers.begin(), covers.end(),
                         [&](const ct::Rect& cover) { return cover.containsPoint(at); })) {
            // The first uncovered point settles it: if it is off the screen, the player waits and
            // looks again instead of trying a higher one.
            if (!shown.containsPoint(at)) {
                return wait(0.1);  // beyond the screen's edge: nobody can touch it yet
            }
            return tap(at, thenWait);
        }
    }
    // All three points are covered: the middle is tapped anyway, so that the player does not stall
    // here.
    if (!shown.containsPoint(centre(box))) {
        return wait(0.1);
    }
    return tap(centre(box), thenWait);
}

// Takes the first node of that name that is shown and touchable. An empty result means there is
// none yet; the callers in home() and level() then wait 0.1 s and look again.
std::optional<AutoplayAct> AutoPlayer::tapNamed(AutoplayEyes& eyes, std::string_view name,
                                                double thenWait) {
    for (const SeenNode& node : eyes.byName(name)) {
        if (node.shown && node.touch) {
            return tapBox(eyes, node.box, thenWait);
        }
    }
    return std::nullopt;
}

AutoplayAct AutoPlayer::answer(const SeenBox& box, bool positive) {
    // The last button is taken as the positive one and the first as the negative one; with a
    // single button both are the same. The check for an empty list matters because two empty lists
    // have equal sizes, and front() or back() would then have no element to give.
    if (box.buttonBoxes.size() == box.buttons.size() && !box.buttons.empty()) {
        // A box on screen: its button, tapped as a person would.
        const ct::Rect& button = positive ? box.buttonBoxes.back() : box.buttonBoxes.front();
        return tap(centre(button), 0.1);
    }
    AutoplayAct act;
    act.kind = AutoplayAct::Kind::AnswerBox;
    act.positive = positive;
    // Answering runs no frames by itself, so the queued pause is what lets the game react before
    // the next look.
    _pending.push_back(wait(0.1));
    return act;
}

AutoplayAct AutoPlayer::look(AutoplayEyes& eyes) {
    const std::string scene = eyes.scene();
    // The flags below describe one visit to a scene and are cleared on entering another.
    // _swipeDirection is left alone, so page turning goes on in the direction that last worked.
    if (scene != _lastScene) {
        _lastScene = scene;
        _travelling = false;
        _stageCleared = false;
        _gameOverSeen = false;
        _finishTapped = false;
        _stageEnding = false;
        _lastPage.clear();
    }
    // Boxes come before the input check below, so one is answered even while the game's own input
    // is disabled.
    if (const auto box = eyes.box()) {
        if (!box->messageBox) {
            return answer(*box, false);  // an advert or a panel: closed
        }
        // The first message box in a level means the stage is cleared; the flag keeps later boxes
        // of the same visit from counting again. The count is raised before the event goes out, so
        // a listener already sees the new number.
        if (scene == "ZuGameScene" && !_stageCleared) {
            _stageCleared = true;
            ++_stages;
            // On the home scene a message box counts as entering a level only if a ready button
            // was pressed just before; other boxes there are confirmed without an event.
            emit(Event::StageCleared);
        } else if (scene == "FrontLayer" && _travelling) {
            _travelling = false;
            emit(Event::EnteredLevel);
        }
        return answer(*box, true);
    }
    if (scene.empty() || !eyes.inputEnabled()) {
        return wait(2 * kFrame);
    }
    if (scene == "FrontLayer") {
        return home(eyes);
    }
    if (scene == "ZuGameScene") {
        return level(eyes);
    }
    if (scene == "GameOverLayer") {
        return gameOver(eyes);
    }
    return wait(0.2);
}

AutoplayAct AutoPlayer::home(AutoplayEyes& eyes) {
    // The guide plays while its shade is up; its picture stays behind the bar afterwards.
    for (const SeenNode& guide : eyes.byType("GuideLayer")) {
        for (const SeenNode& shade : eyes.byType("ColorLayer")) {
            if (guide.shown && shade.shown && isChild(shade, guide)) {
                return wait(0.5);
            }
        }
    }
    if (anyShown(eyes.byType("Introduce"))) {
        return tapNamed(eyes, "Button_Next", 0.2).value_or(wait(0.1));
    }
    if (anyShown(eyes.byType("Comment"))) {
        return tapNamed(eyes, "Button_Cancel", 0.2).value_or(wait(0.1));  // no rating
    }
    if (_travelling) {
        // 120 frames are two seconds at 60 a second. Until they pass, the player waits for the box
        // that look() will confirm, instead of pressing the ready button again.
        if (eyes.frame() - _travelFrame < kBoxPatienceFrames) {
            return wait(0.1);
        }
        _travelling = false;  // the press went nowhere: look again
    }
    const std::vector<SeenNode>& views = eyes.byType("PageView");
    const SeenNode* view = nullptr;
    for (const SeenNode& node : views) {
        if (node.shown && node.box.size.width > 0) {
            view = &node;
        }
    }
    if (view == nullptr) {
        // Closed: the bottom bar's button opens it (the last drawn is the one on top).
        const std::vector<SeenNode>& buttons = eyes.byName("Button_Red");
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
            if (it->shown && it->touch) {
                return tapBox(eyes, it->box, 0.5);
            }
        }
        return wait(0.2);
    }
    if (std::abs(view->box.getMidX() - 320) > 1) {
        return wait(0.1);  // still opening or closing
    }
    // The page on screen: its ready button lies inside the page view (they are a view apart).
    const std::vector<SeenNode>& readyButtons = eyes.byName("ReadyButton");
    const SeenNode* ready = nullptr;
    for (const SeenNode& node : readyButtons) {
        const float x = node.box.getMidX();
        if (node.shown && x > view->box.getMinX() && x < view->box.getMaxX()) {
            ready = &node;
        }
    }
    if (ready == nullptr) {
        return wait(0.2);
    }
    // Both signs are needed: the button must accept touches and must not wear the disabled colour.
    // The frame is noted with the press, as the start of the wait for its box.
    if (stringProp(*ready, "color") != kDisabledColor && ready->touch) {
        _travelling = true;
        _travelFrame = eyes.frame();
        return tapBox(eyes, ready->box, 0.1);
    }
    // A swipe that left the same page on screen met the end: back the other way.
    if (ready->path == _lastPage) {
        // On page A the path is stored and a swipe made. If the next look, after the swipe's
        // one-second pause, finds A again, there was no page that way and the direction flips; if
        // it finds B, the direction stays. The stored path is cleared on a scene change, so an
        // earlier visit does not cause a flip.
        _swipeDirection = -_swipeDirection;
    }
    _lastPage = ready->path;
    const float y = view->box.getMidY();
    const float right = view->box.getMaxX() - kSwipeInset;
    const float left = view->box.getMinX() + kSwipeInset;
    // A negative direction drags from the right edge leftwards, a positive one from the left edge
    // rightwards; both start kSwipeInset inside the view.
    return _swipeDirection < 0 ? swipe({right, y}, {right - kSwipeLength, y}, 1.0)
                               : swipe({left, y}, {left + kSwipeLength, y}, 1.0);
}

AutoplayAct AutoPlayer::level(AutoplayEyes& eyes) {
    if (anyShown(eyes.byType("Introduce"))) {
        return tapNamed(eyes, "Button_Next", 0.2).value_or(wait(0.1));
    }
    // Once the ending has been seen, the flag holds for the rest of the visit, so no character is
    // tapped even after the ending layer is gone.
    if (_stageEnding || anyShown(eyes.byType("EndingLayer"))) {
        // The stage is over: only its box is left to come.
        _stageEnding = true;
        return wait(0.25);
    }
    const std::vector<SeenNode>& characters = eyes.byType("ZuTouchItem");
    const SeenNode* hero = nullptr;
    for (const SeenNode& node : characters) {
        if (!boolProp(node, "touchable")) {
            hero = &node;
        }
    }
    // The hero takes a new target only once the last kick has ended.
    if (hero == nullptr || intProp(*hero, "status", -1) != kStop) {
        return wait(3 * kFrame);
    }
    // A punched character stands: the second tap kicks it; else a wanderer is punched.
    const SeenNode* target = touchable(characters, kStop);
    if (target == nullptr) {
        target = touchable(characters, kWandering);
    }
    if (target == nullptr) {
        return wait(0.1);
    }
    // The tap goes to the character's own position, the same x and y that isCovered() compares,
    // not to the middle of its box.
    return tap({static_cast<float>(doubleProp(*target, "x")),
                static_cast<float>(doubleProp(*target, "y"))},
               0.1);
}

AutoplayAct AutoPlayer::gameOver(AutoplayEyes& eyes) {
    if (!_gameOverSeen) {
        _gameOverSeen = true;
        emit(Event::GameOverShown);
    }
    const std::vector<SeenNode>& layers = eyes.byType("GameOverLayer");
    // After the closing tap the player just waits for the scene to change; without this, each
    // later look would count another turn.
    if (layers.empty() || _finishTapped) {
        return wait(0.5);
    }
    // The hint (a label of the layer's own) shows once the text has scrolled away.
    const auto ownChild = [&](const SeenNode& node) { return isChild(node, layers.front()); };
    bool hint = false;
    for (const SeenNode& label : eyes.byType("Label")) {
        hint = hint || (label.shown && ownChild(label));
    }
    if (!hint) {
        return wait(0.5);
    }
    for (const SeenNode& image : eyes.byType("ImageView")) {
        if (image.shown && ownChild(image)) {
            // The turn is counted as the tap starts, while its release is still queued.
            _finishTapped = true;
            ++_turns;
            emit(Event::TurnFinished);
            // Inside the window, whatever the picture's size.
            const ct::Vec2 at{std::clamp(image.box.getMidX(), 10.0f, 630.0f),
                              std::clamp(image.box.getMidY(), 10.0f, 890.0f)};
            return tap(at, 0.5);
        }
    }
    return wait(0.5);
}

// --- through the driver ---------------------------------------------------------------------

using Json = nlohmann::json;

namespace {

ct::Value toValue(const Json& json) {
    if (json.is_boolean()) {
        return ct::Value(json.get<bool>());
    }
    // Integers also pass is_number(), so they must be asked about first or they would be stored as
    // doubles. Null, arrays and objects end up as an empty value.
    if (json.is_number_integer()) {
        return ct::Value(json.get<int>());
    }
    if (json.is_number()) {
        return ct::Value(json.get<double>());
    }
    if (json.is_string()) {
        return ct::Value(json.get<std::string>());
    }
    return {};
}

// Absent fields take defaults, so a node that does not say it is shown counts as hidden. A field
// of the wrong type makes the JSON library throw, which ends the step with an error.
SeenNode toSeen(const Json& json) {
    SeenNode node;
    node.path = json.value("path", "");
    node.type = json.value("type", "");
    node.name = json.value("name", "");
    node.z = json.value("z", 0);
    node.shown = json.value("shown", false);
    node.touch = json.value("touch", false);
    if (const auto box = json.find("bbox"); box != json.end() && box->size() == 4) {
        node.box = ct::Rect((*box)[0].get<float>(), (*box)[1].get<float>(), (*box)[2].get<float>(),
                            (*box)[3].get<float>());
    }
    node.text = json.value("text", "");
    node.image = json.value("image", "");
    if (const auto props = json.find("props"); props != json.end() && props->is_object()) {
        for (const auto& [key, value] : props->items()) {
            node.props[key] = toValue(value);
        }
    }
    return node;
}

// A command's answer, or a failure naming the command.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

// Answers the player's questions with driver commands, each asked at most once a step: one "info",
// and one "find" for each field and value. The list of open boxes is kept across steps instead,
// because it is built up from the growing call list.
class DriverAutoplay::Eyes : public AutoplayEyes {
  public:
    explicit Eyes(DriverAutoplay& owner) : _owner(owner) {}

    // Everything seen is of the frame it was seen in.
    void forget() {
        // This ends the life of the node lists handed out by byType() and byName(), so they must
        // not be kept beyond the step.
        _info.reset();
        _found.clear();
    }
    void answered() {
        // Drops the oldest box, the one box() was showing; with none open it does nothing.
        if (!_boxes.empty()) {
            _boxes.erase(_boxes.begin());
        }
    }
    [[nodiscard]] const std::string& lastScene() const { return _scene; }

    std::string scene() override {
        _scene = info().value("scene", "");
        return _scene;
    }
    bool inputEnabled() override { return info().value("dispatcher", false); }
    ct::Size screen() override {
        const Json& size = info()["visible_size"];
        return {size.at(0).get<float>(), size.at(1).get<float>()};
    }
    uint64_t frame() override { return info().value("frames", uint64_t{0}); }
    const std::vector<SeenNode>& byType(std::string_view type) override {
        return find("type", type);
    }
    const std::vector<SeenNode>& byName(std::string_view name) override {
        return find("name", name);
    }
    // The recorded Java side shows nothing: a box is a message box asked for and not yet
    // answered. The call list only grows, so it is read again only now and then.
    std::optional<SeenBox> box() override {
        const uint64_t now = frame();
        // Read at frame 100, the list is asked for again from frame 115 on, so a box may be
        // noticed up to about 15 frames late.
        if (!_boxesRead || now >= _boxesReadAt + kBoxRereadFrames) {
            const Json calls = _owner.request({{"cmd", "java"}})["calls"];
            // Starting after the calls already read keeps an answered box from being queued a
            // second time.
            for (size_t i = _boxesSeen; i < calls.size(); ++i) {
                const std::string method = calls[i].value("method", "");
                if (method == "messageBoxC" || method == "messageBoxCC") {
                    // No button rectangles are filled in, so AutoPlayer::answer() replies with an
                    // AnswerBox act and not with a tap.
                    SeenBox box;
                    box.messageBox = true;
                    const Json& args = calls[i]["args"];
                    if (method == "messageBoxCC" && args.size() >= 4) {
                        box.buttons = {args[2].get<std::string>(), args[3].get<std::string>()};
                    } else if (args.size() >= 3) {
                        box.buttons = {args[2].get<std::string>()};
                    }
                    _boxes.push_back(std::move(box));
                }
            }
            _boxesSeen = calls.size();
            _boxesRead = true;
            _boxesReadAt = now;
        }
        if (_boxes.empty()) {
            return std::nullopt;
        }
        return _boxes.front();
    }

  private:
    static constexpr uint64_t kBoxRereadFrames = 15;

    const Json& info() {
        if (!_info) {
            _info = _owner.request({{"cmd", "info"}});
        }
        return *_info;
    }
    const std::vector<SeenNode>& find(const char* field, std::string_view value) {
        const std::string key = std::string(field) + ':' + std::string(value);
        const auto cached = _found.find(key);
        if (cached != _found.end()) {
            return cached->second;
        }
        const Json answer = _owner.request({{"cmd", "find"}, {field, value}});
        std::vector<SeenNode> nodes;
        for (const Json& node : answer["nodes"]) {
            nodes.push_back(toSeen(node));
        }
        // Adding to a std::map leaves its other elements in place, so home() can hold the page
        // views while it asks for buttons.
        return _found.emplace(key, std::move(nodes)).first->second;
    }

    DriverAutoplay& _owner;
    std::optional<Json> _info;
    std::map<std::string, std::vector<SeenNode>> _found;
    std::string _scene;
    std::vector<SeenBox> _boxes;  // asked for and not answered, oldest first
    size_t _boxesSeen = 0;        // calls read so far
    bool _boxesRead = false;
    uint64_t _boxesReadAt = 0;
};

DriverAutoplay::DriverAutoplay(DriverSession& session)
    : _session(session), _eyes(std::make_unique<Eyes>(*this)) {}

// Defined here because destroying the unique_ptr needs the complete Eyes class.
DriverAutoplay::~DriverAutoplay() = default;

Json DriverAutoplay::request(const Json& command) {
    const std::string line = command.dump();
    ++_commands;
    // Only these two commands are timed and have their frames counted; questions about the screen
    // add nothing to the play time.
    const bool runsFrames = command["cmd"] == "advance" || command["cmd"] == "touch";
    const auto started = std::chrono::steady_clock::now();
    Json answer = Json::parse(_session.handle(line));
    if (runsFrames) {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
        const uint64_t frames = answer.value("frames", uint64_t{0});
        // Frames are charged to the scene last looked at. During a queued gesture nothing is
        // looked at, so they still go to the scene where it began.
        Screen& screen = _screens[_eyes->lastScene()];
        screen.frames += frames;
        screen.frameSeconds += spent.count();
        _frames += frames;
    }
    // An answer without "ok" counts as a failure too. The message carries both the command and its
    // answer.
    if (answer.value("ok", false) != true) {
        throw CommandError(line + " -> " + answer.dump());
    }
    return answer;
}

bool DriverAutoplay::step(std::string& error) {
    try {
        _eyes->forget();
        const AutoplayAct act = player.next(*_eyes);
        switch (act.kind) {
            case AutoplayAct::Kind::Wait:
                // At least one frame is asked for, so a wait of zero still moves the game on.
                request({{"cmd", "advance"}, {"seconds", std::max(act.seconds, kFrame)}});
                break;
            case AutoplayAct::Kind::Touch: {
                // Indexed by the phase's number, so the order must match ct::TouchPhase.
                static constexpr const char* kPhases[] = {"began", "moved", "ended", "cancelled"};
                request({{"cmd", "touch"},
                         {"phase", kPhases[static_cast<int>(act.phase)]},
                         {"x", act.at.x},
                         {"y", act.at.y}});
                break;
            }
            case AutoplayAct::Kind::AnswerBox:
                // A negative answer sends nothing: the box is just struck off the list.
                if (act.positive) {
                    request({{"cmd", "java_confirm"}});
                }
                _eyes->answered();
                break;
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Neither the frames nor the finished turns are reset here, so both limits count from earlier
// calls too: after play(1, ...), play(2, ...) plays one more turn. With maxSeconds 10 the limit is
// 600 frames, checked between steps, so the last act may run past it.
bool DriverAutoplay::play(int turns, double maxSeconds, std::string& error) {
    const auto maxFrames = static_cast<uint64_t>(maxSeconds * 60);
    // The count can be reached while the closing tap is still unfinished, so the loop also goes on
    // as long as the player is busy.
    while (player.finishedTurns() < turns || player.isBusy()) {
        if (_frames > maxFrames) {
            error = "no " + std::to_string(turns) + " play-throughs in " +
                    std::to_string(maxSeconds) + " s of play (" +
                    std::to_string(player.finishedTurns()) + " finished, " +
                    std::to_string(player.clearedStages()) + " stages)";
            return false;
        }
        if (!step(error)) {
            return false;
        }
    }
    return true;
}

}  // namespace chronotap
