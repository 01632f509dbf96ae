#include "autoplay.h"

#include <cstdio>

#include "ct/actions/scheduler.h"
#include "ct/events/event_dispatcher.h"
#include "ct/platform/platform.h"
#include "ct/platform/scene_manager.h"
#include "ct/platform/transition.h"
#include "ct/scene/node.h"
#include "ct/scene/scene.h"
#include "desktop_java_side.h"
#include "driver_autoplay.h"
#include "driver_inspect.h"

namespace chronotap {
namespace {

// Apart from a person's mouse (touch 0), so that one does not cut the other's gesture short.
constexpr int kTouchId = 7;

}  // namespace

// What the driver would show of the running scene, read straight from it.
class RunnerAutoplay::Eyes : public AutoplayEyes {
  public:
    explicit Eyes(DesktopJavaSide& javaSide) : _javaSide(javaSide) {}

    std::string scene() override {
        ct::Scene* running = ct::SceneManager::getInstance()->getRunningScene();
        if (running == nullptr || dynamic_cast<ct::TransitionFade*>(running) != nullptr) {
            return {};
        }
        return _inspector.gameClassName(*running);
    }
    bool inputEnabled() override {
        return ct::SceneManager::getInstance()->getEventDispatcher()->isEnabled();
    }
    ct::Size screen() override { return ct::SceneManager::getInstance()->getVisibleSize(); }
    uint64_t frame() override { return ct::SceneManager::getInstance()->getTotalFrames(); }
    std::vector<SeenNode> byType(std::string_view type) override {
        return find([&](const Walked& node) { return *node.type == type; });
    }
    std::vector<SeenNode> byName(std::string_view name) override {
        return find([&](const Walked& node) { return node.node->getName() == name; });
    }
    std::vector<ct::Rect> covered() override {
        if (!_javaSide.isBannerShown()) {
            return {};
        }
        return {_javaSide.getBannerRect()};
    }
    std::optional<SeenBox> box() override {
        const auto overlays = _javaSide.getOverlays();
        if (overlays.empty()) {
            return std::nullopt;
        }
        const DesktopJavaSide::OverlayInfo& top = overlays.back();
        SeenBox box;
        box.messageBox = top.kind == DesktopJavaSide::OverlayKind::MessageBox;
        box.buttons = top.buttons;
        for (const std::string& label : top.buttons) {
            if (const auto rect = _javaSide.getButtonRect(label)) {
                box.buttonBoxes.push_back(*rect);
            }
        }
        return box;
    }

  private:
    // The shown scene's nodes as one walk found them; the player looks several times a frame,
    // and nothing changes the tree between its looks.
    struct Walked {
        ct::Node* node;
        uint32_t pathStart;  // in _paths
        uint32_t pathSize;
        const std::string* type;
        bool shown;
        ct::AffineTransform toWorld;  // the box is worked out for the nodes asked for only
    };
    const std::vector<Walked>& walked() {
        ct::SceneManager* manager = ct::SceneManager::getInstance();
        ct::Scene* root = manager->getRunningScene();
        const uint64_t frame = manager->getTotalFrames();
        if (root == _walkedRoot && frame == _walkedFrame) {
            return _walked;
        }
        _walkedRoot = root;
        _walkedFrame = frame;
        _walked.clear();
        _paths.clear();
        if (root != nullptr) {
            _inspector.walk(*root, [&](const InspectedNode& facts) {
                _walked.push_back({facts.node, static_cast<uint32_t>(_paths.size()),
                                   static_cast<uint32_t>(facts.path.size()),
                                   &_inspector.typeName(*facts.node), facts.shown, facts.toWorld});
                _paths += facts.path;
                return true;
            });
        }
        return _walked;
    }

    template <typename Match>
    std::vector<SeenNode> find(Match match) {
        std::vector<SeenNode> nodes;
        const bool touchEnabled = inputEnabled();
        for (const Walked& walked : walked()) {
            const ct::Node& node = *walked.node;
            if (!match(walked)) {
                continue;
            }
            SeenNode seen;
            seen.path = _paths.substr(walked.pathStart, walked.pathSize);
            seen.type = *walked.type;
            seen.name = node.getName();
            seen.z = node.getLocalZOrder();
            seen.shown = walked.shown;
            seen.touch = touchEnabled && node.isTouchTarget();
            InspectedNode facts;
            facts.node = walked.node;
            facts.toWorld = walked.toWorld;
            seen.box = facts.worldBox();
            if (const auto text = node.getInspectorText()) {
                seen.text = *text;
            }
            if (const auto image = node.getInspectorImage()) {
                seen.image = *image;
            }
            node.describeProps(seen.props);
            nodes.push_back(std::move(seen));
        }
        return nodes;
    }

    DesktopJavaSide& _javaSide;
    NodeInspector _inspector;
    std::vector<Walked> _walked;
    std::string _paths;  // every walked node's path, one after another
    const ct::Scene* _walkedRoot = nullptr;
    uint64_t _walkedFrame = 0;
};

RunnerAutoplay::RunnerAutoplay(DesktopJavaSide& javaSide, int turns)
    : _player(std::make_unique<AutoPlayer>()),
      _eyes(std::make_unique<Eyes>(javaSide)),
      _turns(turns) {
    char key[48];
    std::snprintf(key, sizeof key, "autoplay-%p", static_cast<void*>(this));
    _timerKey = key;
}

RunnerAutoplay::~RunnerAutoplay() {
    if (ct::SceneManager* manager = ct::SceneManager::peekInstance(); manager && _started) {
        manager->getScheduler()->unschedule(_timerKey, nullptr);
    }
}

void RunnerAutoplay::start() {
    _started = true;
    ct::SceneManager::getInstance()->getScheduler()->schedule(
        [this](float) { tick(); }, nullptr, 0, ct::Scheduler::REPEAT_FOREVER, 0, _timerKey);
}

int RunnerAutoplay::finishedTurns() const {
    return _player->finishedTurns();
}

int RunnerAutoplay::clearedStages() const {
    return _player->clearedStages();
}

void RunnerAutoplay::tick() {
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    if (_ended) {
        return;
    }
    if (_waitFrames > 0) {
        --_waitFrames;
        return;
    }
    if (_turns > 0 && _player->finishedTurns() >= _turns && !_player->isBusy()) {
        // The last finishing tap is made; the run ends on the home screen it fades to.
        if (_eyes->scene() == "FrontLayer") {
            _ended = true;
            manager->end();
        }
        return;
    }
    const AutoplayAct act = _player->next(*_eyes);
    switch (act.kind) {
        case AutoplayAct::Kind::Touch:
            manager->queueTouch(act.phase, kTouchId, act.at);
            break;
        case AutoplayAct::Kind::Wait: {
            const uint64_t frames = ct::framesFor(act.seconds);
            _waitFrames = frames > 1 ? frames - 1 : 0;
            break;
        }
        case AutoplayAct::Kind::AnswerBox:
            break;  // every box of the desktop Java side is on screen: its buttons are tapped
    }
}

}  // namespace chronotap
