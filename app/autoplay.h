#pragma once
// The runner's built-in player (--autoplay): the player of driver_autoplay.h looking at the
// running scene in-process and acting as a person at the window would, by touches queued for
// the next frame and by tapping the buttons of the Java side's boxes.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ct/base/geometry.h"
#include "driver_autoplay.h"

namespace ct {
class Node;
class Scene;
}  // namespace ct

namespace chronotap {

class DesktopJavaSide;
class NodeInspector;

// What the driver would show of the running scene, read straight from it: one walk of the
// tree a frame, shared by every question of that frame.
class SceneEyes : public AutoplayEyes {
  public:
    explicit SceneEyes(DesktopJavaSide& javaSide);
    ~SceneEyes() override;
    SceneEyes(const SceneEyes&) = delete;
    SceneEyes& operator=(const SceneEyes&) = delete;

    std::string scene() override;
    bool inputEnabled() override;
    ct::Size screen() override;
    uint64_t frame() override;
    const std::vector<SeenNode>& byType(std::string_view type) override;
    const std::vector<SeenNode>& byName(std::string_view name) override;
    std::vector<ct::Rect> covered() override;
    std::optional<SeenBox> box() override;

  private:
    // A node as the walk met it; paths and boxes are worked out for the nodes asked for only.
    struct Walked {
        ct::Node* node;
        const std::string* type;
        uint32_t parent;  // in _walked
        uint32_t index;   // among the parent's children
        bool visibleChain;
        bool shown;
    };
    // One question's answer, kept for the frame it was asked in; its nodes are filled in place
    // the next time, so that their strings and props keep their storage.
    struct Answer {
        char kind;
        std::string about;
        uint64_t frame;
        const ct::Scene* root;
        std::vector<SeenNode> nodes;
    };

    void walk();
    void walkFrom(uint32_t at);
    void pathOf(uint32_t at, std::string& path);
    void see(uint32_t at, bool touchEnabled, SeenNode& seen);
    template <typename Match>
    const std::vector<SeenNode>& answer(char kind, std::string_view about, Match match);

    DesktopJavaSide& _javaSide;
    std::unique_ptr<NodeInspector> _inspector;
    std::vector<Walked> _walked;   // parents before their children
    std::vector<uint32_t> _order;  // _walked in drawing order
    std::vector<uint32_t> _chain;  // a node's ancestors, for its path
    std::deque<Answer> _answers;   // a dozen questions at most; their nodes stay put
    const ct::Scene* _walkedRoot = nullptr;
    uint64_t _walkedFrame = 0;
};

class RunnerAutoplay {
  public:
    // `turns`: ends the frame loop once that many play-throughs are finished and the home
    // screen is back; 0 plays on until quit.
    RunnerAutoplay(DesktopJavaSide& javaSide, int turns);
    ~RunnerAutoplay();
    RunnerAutoplay(const RunnerAutoplay&) = delete;
    RunnerAutoplay& operator=(const RunnerAutoplay&) = delete;

    // Plays from the next frame on, one look or touch per frame.
    void start();
    [[nodiscard]] int finishedTurns() const;
    [[nodiscard]] int clearedStages() const;

  private:
    void tick();

    std::unique_ptr<AutoPlayer> _player;
    std::unique_ptr<SceneEyes> _eyes;
    int _turns;
    uint64_t _waitFrames = 0;
    bool _started = false;
    bool _ended = false;
    std::string _timerKey;
};

}  // namespace chronotap
