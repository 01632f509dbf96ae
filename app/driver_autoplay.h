#pragma once
// The built-in player: it looks at the running scene only through what the driver shows of it
// (node types, names, boxes, props) and acts only as a person can, by touches and by answering
// the Java side's boxes. Where it looks and how it acts is up to the caller: in-process for the
// runner, through driver commands for tests and benchmarks.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ct/base/geometry.h"
#include "ct/base/value.h"
#include "ct/events/touch.h"

namespace chronotap {

class DriverSession;

// One node as the driver describes it.
struct SeenNode {
    std::string path;
    std::string type;
    std::string name;
    int z = 0;
    bool shown = false;
    bool touch = false;
    ct::Rect box;  // in the world, design points
    std::string text;
    std::string image;
    ct::ValueMap props;
};

// A box of the Java side waiting for the player: a message box, or an advert or panel to close.
struct SeenBox {
    bool messageBox = false;
    std::vector<std::string> buttons;  // left to right
    // Where each button is, when the box is drawn; empty when it is not (a recorded Java side).
    std::vector<ct::Rect> buttonBoxes;
};

class AutoplayEyes {
  public:
    virtual ~AutoplayEyes() = default;
    // The game's class of the running scene ("FrontLayer", "ZuGameScene", "GameOverLayer"), and
    // "" while a transition runs.
    virtual std::string scene() = 0;
    // Whether touches reach the game at all (the event dispatcher is on).
    virtual bool inputEnabled() = 0;
    // The nodes of the shown scene with this class name or node name, in drawing order; the
    // answer holds until the player's next look, as the frame it was seen in.
    virtual const std::vector<SeenNode>& byType(std::string_view type) = 0;
    virtual const std::vector<SeenNode>& byName(std::string_view name) = 0;
    // The topmost box of the Java side still open.
    virtual std::optional<SeenBox> box() = 0;
    // Parts of the window the Java side draws over the game (a banner), where a tap would not
    // reach it.
    virtual std::vector<ct::Rect> covered() { return {}; }
    // What the screen shows, in design points from the origin: a person touches only there (a
    // node sliding in from beyond the edge is not there yet).
    virtual ct::Size screen() = 0;
    // The frame count, for the player's own patience.
    virtual uint64_t frame() = 0;
};

// What the player does next. A touch takes one frame; a wait says how long until it looks again.
struct AutoplayAct {
    enum class Kind { Wait, Touch, AnswerBox };
    Kind kind = Kind::Wait;
    double seconds = 0;  // Wait
    ct::TouchPhase phase = ct::TouchPhase::Began;
    ct::Vec2 at;            // Touch, design points
    bool positive = false;  // AnswerBox: the confirming button rather than the other one
};

class AutoPlayer {
  public:
    enum class Event {
        EnteredLevel,   // a ready button was confirmed
        StageCleared,   // a stage-end box is up, the store as the stage left it
        GameOverShown,  // the game-over screen is up
        TurnFinished,   // its finishing tap was made
    };

    // The next act. Call again after a touch at once (next frame), after a wait when it is over.
    AutoplayAct next(AutoplayEyes& eyes);
    [[nodiscard]] int finishedTurns() const { return _turns; }
    [[nodiscard]] int clearedStages() const { return _stages; }
    // Whether a gesture or its wait is still under way.
    [[nodiscard]] bool isBusy() const { return !_pending.empty(); }
    // Called before the act that follows it is carried out.
    std::function<void(Event)> onEvent;

    static constexpr int kWandering = 2;
    static constexpr int kStop = 3;

  private:
    AutoplayAct look(AutoplayEyes& eyes);
    AutoplayAct home(AutoplayEyes& eyes);
    AutoplayAct level(AutoplayEyes& eyes);
    AutoplayAct gameOver(AutoplayEyes& eyes);
    AutoplayAct answer(const SeenBox& box, bool positive);
    AutoplayAct tap(ct::Vec2 at, double thenWait);
    // A tap on the node's box where nothing of the Java side covers it.
    AutoplayAct tapBox(AutoplayEyes& eyes, const ct::Rect& box, double thenWait);
    AutoplayAct swipe(ct::Vec2 from, ct::Vec2 to, double thenWait);
    // Taps the first shown, touchable node called `name`; empty when there is none.
    std::optional<AutoplayAct> tapNamed(AutoplayEyes& eyes, std::string_view name, double thenWait);
    void emit(Event event);

    std::deque<AutoplayAct> _pending;  // the rest of a gesture
    std::string _lastScene;
    bool _travelling = false;  // a ready button was pressed; its box is expected
    uint64_t _travelFrame = 0;
    bool _stageCleared = false;
    bool _stageEnding = false;
    bool _gameOverSeen = false;
    bool _finishTapped = false;
    std::string _lastPage;  // the ready button's path on screen at the last swipe
    int _swipeDirection = -1;
    int _turns = 0;
    int _stages = 0;
};

// The player acting through a drive session's commands: it looks with `info`, `find` and
// `java`, touches with `touch`, waits with `advance` and confirms with `java_confirm`.
class DriverAutoplay {
  public:
    explicit DriverAutoplay(DriverSession& session);
    ~DriverAutoplay();
    DriverAutoplay(const DriverAutoplay&) = delete;
    DriverAutoplay& operator=(const DriverAutoplay&) = delete;

    AutoPlayer player;

    // Carries out the player's next act; false, with the reason, when a command failed.
    bool step(std::string& error);
    // Steps until `turns` play-throughs are finished or `maxSeconds` of virtual time have run.
    bool play(int turns, double maxSeconds, std::string& error);

    // Where the frames went: per scene class, frames run and wall seconds spent running them.
    struct Screen {
        uint64_t frames = 0;
        double frameSeconds = 0;
    };
    [[nodiscard]] const std::map<std::string, Screen>& screens() const { return _screens; }
    [[nodiscard]] uint64_t frames() const { return _frames; }
    [[nodiscard]] uint64_t commands() const { return _commands; }

  private:
    class Eyes;
    // Answers the command; throws, naming it, when the driver refuses it.
    nlohmann::json request(const nlohmann::json& command);

    DriverSession& _session;
    std::unique_ptr<Eyes> _eyes;
    std::map<std::string, Screen> _screens;
    uint64_t _frames = 0;
    uint64_t _commands = 0;
};

}  // namespace chronotap
