/*
 * Plays the game from inside the process: once a frame a timer reads the running scene, asks the
 * player for its next act and turns that act into a queued touch or a pause. Looking goes through
 * one flattened copy of the node tree per frame, from which questions by type or name are answered
 * in drawing order and then cached. Paths, boxes and texts are worked out just for the nodes that
 * match. The references handed out lead into that cache, so their content holds until the same
 * question is asked of a later frame or another scene.
 */
#include "autoplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <iterator>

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
// Marks the root's entry in _walked. Index 0 cannot serve for this, as it is the root itself and
// so a real parent.
constexpr uint32_t kNoParent = UINT32_MAX;

}  // namespace

SceneEyes::SceneEyes(DesktopJavaSide& javaSide)
    : _javaSide(javaSide), _inspector(std::make_unique<NodeInspector>()) {}

SceneEyes::~SceneEyes() = default;

// Empty while no scene runs or a fade is under way, so a name stands for a scene that has settled.
// tick() relies on this to end on the home screen and not halfway into it.
std::string SceneEyes::scene() {
    ct::Scene* running = ct::SceneManager::getInstance()->getRunningScene();
    if (running == nullptr || dynamic_cast<ct::TransitionFade*>(running) != nullptr) {
        return {};
    }
    return _inspector->gameClassName(*running);
}

bool SceneEyes::inputEnabled() {
    return ct::SceneManager::getInstance()->getEventDispatcher()->isEnabled();
}

ct::Size SceneEyes::screen() {
    return ct::SceneManager::getInstance()->getVisibleSize();
}

uint64_t SceneEyes::frame() {
    return ct::SceneManager::getInstance()->getTotalFrames();
}

const std::vector<SeenNode>& SceneEyes::byType(std::string_view type) {
    return answer('t', type, [&](const Walked& node) { return *node.type == type; });
}

const std::vector<SeenNode>& SceneEyes::byName(std::string_view name) {
    return answer('n', name, [&](const Walked& node) { return node.node->getName() == name; });
}

std::vector<ct::Rect> SceneEyes::covered() {
    if (!_javaSide.isBannerShown()) {
        return {};
    }
    return {_javaSide.getBannerRect()};
}

// Answers for the topmost overlay alone, the last in the list. A label without a rectangle adds
// none, so buttonBoxes can be shorter than buttons.
std::optional<SeenBox> SceneEyes::box() {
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

void SceneEyes::walk() {
    // The player looks several times a frame, and nothing changes the tree between its looks.
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    ct::Scene* root = manager->getRunningScene();
    const uint64_t frame = manager->getTotalFrames();
    // Both must match: a scene can be replaced within one frame, and the same scene changes from
    // one frame to the next.
    if (root == _walkedRoot && frame == _walkedFrame) {
        return;
    }
    _walkedRoot = root;
    _walkedFrame = frame;
    _walked.clear();
    _order.clear();
    if (root != nullptr) {
        const InspectedNode facts = _inspector->resolve(*root, {});
        _walked.push_back(
            {root, &_inspector->typeName(*root), kNoParent, 0, facts.visibleChain, facts.shown});
        walkFrom(0);
    }
}

// Appends the subtree below _walked[at] depth first. Entries are reached by index, and
// visibleChain is copied out, because push_back may move the vector while the recursion is still
// running.
void SceneEyes::walkFrom(uint32_t at) {
    ct::Node& node = *_walked[at].node;
    const bool visibleChain = _walked[at].visibleChain;
    const auto& children = node.getChildren();
    // Each child's first line is read next: asked for while the first ones are walked.
    for (size_t i = 0; i < children.size() && i < 32; ++i) {
        __builtin_prefetch(children[i]);
    }
    // The first callback descends into a child, the second records the node itself when its own
    // turn comes. _order therefore follows the drawing, while _walked keeps parents first.
    inDrawingOrder(
        node,
        [&](size_t index) {
            ct::Node* child = children[index];
            const bool visible = visibleChain && child->isVisible();
            const auto childAt = static_cast<uint32_t>(_walked.size());
            _walked.push_back({child, &_inspector->typeName(*child), at,
                               static_cast<uint32_t>(index), visible,
                               visible && child->getDisplayedOpacity() > 0});
            walkFrom(childAt);
            return true;
        },
        [&] {
            _order.push_back(at);
            return true;
        });
}

// Climbs by parent to the root, then writes the child indexes in reverse, the root's side first.
// The root's own path is empty, since the loop stops at once for it.
void SceneEyes::pathOf(uint32_t at, std::string& path) {
    _chain.clear();
    for (uint32_t i = at; _walked[i].parent != kNoParent; i = _walked[i].parent) {
        _chain.push_back(i);
    }
    path.clear();
    for (auto it = _chain.rbegin(); it != _chain.rend(); ++it) {
        appendPathIndex(path, _walked[*it].index);
    }
}

void SceneEyes::see(uint32_t at, bool touchEnabled, SeenNode& seen) {
    const Walked& walked = _walked[at];
    const ct::Node& node = *walked.node;
    pathOf(at, seen.path);
    seen.type = *walked.type;
    seen.name = node.getName();
    seen.z = node.getLocalZOrder();
    seen.shown = walked.shown;
    seen.touch = touchEnabled && node.isTouchTarget();
    // The box as the driver works it out along the path, to the last bit.
    seen.box = _inspector->resolve(*_walked[0].node, seen.path).worldBox();
    const auto text = node.getInspectorText();
    seen.text.assign(text ? *text : std::string_view());
    const auto image = node.getInspectorImage();
    seen.image.assign(image ? *image : std::string_view());
    // The node describes itself into the props it had: a key it names again keeps its storage,
    // one it no longer names goes.
    for (auto& prop : seen.props) {
        prop.second = ct::Value();
    }
    node.describeProps(seen.props);
    std::erase_if(seen.props, [](const auto& prop) { return prop.second.isNull(); });
}

template <typename Match>
const std::vector<SeenNode>& SceneEyes::answer(char kind, std::string_view about, Match match) {
    walk();
    auto kept = std::find_if(_answers.begin(), _answers.end(), [&](const Answer& answer) {
        return answer.kind == kind && answer.about == about;
    });
    if (kept == _answers.end()) {
        _answers.push_back({kind, std::string(about), 0, nullptr, {}});
        kept = std::prev(_answers.end());
    } else if (kept->frame == _walkedFrame && kept->root == _walkedRoot) {
        return kept->nodes;
    }
    kept->frame = _walkedFrame;
    kept->root = _walkedRoot;
    std::vector<SeenNode>& nodes = kept->nodes;
    const bool touchEnabled = inputEnabled();
    size_t count = 0;
    for (const uint32_t at : _order) {
        if (!match(_walked[at])) {
            continue;
        }
        // Slots left from the last answer are overwritten, and new ones added when they run out:
        // with 3 slots and 5 matches two are added, with 1 match the resize below drops two.
        if (count == nodes.size()) {
            nodes.emplace_back();
        }
        see(at, touchEnabled, nodes[count++]);
    }
    nodes.resize(count);
    return nodes;
}

RunnerAutoplay::RunnerAutoplay(DesktopJavaSide& javaSide, int turns)
    : _player(std::make_unique<AutoPlayer>()),
      _eyes(std::make_unique<SceneEyes>(javaSide)),
      _turns(turns) {
    // The address keeps the keys of two players alive at the same time apart; the destructor
    // unschedules by the same key.
    char key[48];
    std::snprintf(key, sizeof key, "autoplay-%p", static_cast<void*>(this));
    _timerKey = key;
}

RunnerAutoplay::~RunnerAutoplay() {
    // The timer's lambda holds this, so it must go before the object does. There is nothing to
    // remove when the manager is gone or start() was not called.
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
            // 10 frames leave 9 ticks to skip, so the next act comes on the tenth tick after this
            // one. For 0 or 1 nothing is skipped, which also keeps the unsigned subtraction from
            // wrapping.
            _waitFrames = frames > 1 ? frames - 1 : 0;
            break;
        }
        case AutoplayAct::Kind::AnswerBox:
            break;  // every box of the desktop Java side is on screen: its buttons are tapped
    }
}

}  // namespace chronotap
