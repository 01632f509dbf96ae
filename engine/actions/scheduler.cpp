#include "ct/actions/scheduler.h"

#include <algorithm>

#include "ct/scene/node.h"
#include "engine/scene/detail/node_access.h"

namespace ct {

using detail::NodeAccess;

namespace {
constexpr double kEpsilon = 1e-7;
// How many updated nodes ahead the update loop asks for a node's memory.
constexpr std::size_t kPrefetchDistance = 8;
// How far ahead a node asks for what its update reads through pointers: by then its own
// lines, asked for kPrefetchDistance ahead, have come.
constexpr std::size_t kPrefetchUpdateDistance = 4;
// The lines asked for: the node's own, and the first of a derived class's fields.
constexpr std::size_t kPrefetchBytes = sizeof(Node) + 128;

void prefetchNode(const Node* node) {
    if (node == nullptr) {
        return;
    }
    // A prefetch never faults, even past the end of a smaller object.
    const char* bytes = reinterpret_cast<const char*>(node);
    for (std::size_t offset = 0; offset < kPrefetchBytes; offset += 64) {
        __builtin_prefetch(bytes + offset);
    }
}
}  // namespace

}  // namespace ct

namespace ct::detail {

struct ScheduledTimer {
    std::function<void(float)> callback;
    Node* owner = nullptr;
    std::string key;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;
    unsigned repeat = Scheduler::REPEAT_FOREVER;
    unsigned fired = 0;
    bool dead = false;
    std::function<void(float)> nextCallback;
    // The owner's other live timers.
    ScheduledTimer* prevOfOwner = nullptr;
    ScheduledTimer* nextOfOwner = nullptr;
};

}  // namespace ct::detail

namespace ct {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() {
    unscheduleAll();
}

void Scheduler::scheduleUpdate(Node* node) {
    if (node == nullptr || NodeAccess::updateSlot(*node) >= 0) {
        return;
    }
    NodeAccess::updateSlot(*node) = static_cast<int>(_updates.size());
    _updates.push_back(node);
}

void Scheduler::unscheduleUpdate(Node* node) {
    if (node == nullptr || NodeAccess::updateSlot(*node) < 0) {
        return;
    }
    _updates[static_cast<std::size_t>(NodeAccess::updateSlot(*node))] = nullptr;
    NodeAccess::updateSlot(*node) = -1;
    _dirty = true;
}

Scheduler::Timer*& Scheduler::firstOf(Node* owner) {
    return owner != nullptr ? NodeAccess::firstTimer(*owner) : _firstUnowned;
}

Scheduler::Timer* Scheduler::firstOf(const Node* owner) const {
    return owner != nullptr ? NodeAccess::firstTimer(*owner) : _firstUnowned;
}

void Scheduler::schedule(std::function<void(float)> callback, Node* owner, float interval,
                         unsigned repeat, float delay, const std::string& key) {
    if (Timer* pending = findTimer(key, owner)) {
        // Never replace the function object that is running right now.
        (pending == _firing ? pending->nextCallback : pending->callback) = std::move(callback);
        pending->interval = std::max(0.0f, interval);
        pending->repeat = repeat;
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->callback = std::move(callback);
    timer->owner = owner;
    timer->key = key;
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    Timer* added = timer.get();
    _timers.push_back(std::move(timer));
    Timer*& first = firstOf(owner);
    added->nextOfOwner = first;
    if (first != nullptr) {
        first->prevOfOwner = added;
    }
    first = added;
    ++_liveTimers;
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const Node* owner) const {
    Timer* timer = firstOf(owner);
    while (timer != nullptr && timer->key != key) {
        timer = timer->nextOfOwner;
    }
    return timer;
}

void Scheduler::retire(Timer* timer) {
    if (timer->dead) {
        return;
    }
    timer->dead = true;
    _dirty = true;
    --_liveTimers;
    if (timer->nextOfOwner != nullptr) {
        timer->nextOfOwner->prevOfOwner = timer->prevOfOwner;
    }
    if (timer->prevOfOwner != nullptr) {
        timer->prevOfOwner->nextOfOwner = timer->nextOfOwner;
    } else {
        firstOf(timer->owner) = timer->nextOfOwner;
    }
    timer->prevOfOwner = timer->nextOfOwner = nullptr;
}

void Scheduler::unschedule(const std::string& key, const Node* owner) {
    if (Timer* timer = findTimer(key, owner)) {
        retire(timer);
    }
}

bool Scheduler::isScheduled(const std::string& key, const Node* owner) const {
    return findTimer(key, owner) != nullptr;
}

void Scheduler::unscheduleAllForNode(Node* node, bool includeUpdate) {
    if (includeUpdate) {
        unscheduleUpdate(node);
    }
    Timer* timer = firstOf(node);
    while (timer != nullptr) {
        Timer* next = timer->nextOfOwner;
        retire(timer);
        timer = next;
    }
}

void Scheduler::unscheduleAll() {
    for (Node*& node : _updates) {
        if (node) {
            NodeAccess::updateSlot(*node) = -1;
            node = nullptr;
        }
    }
    for (auto& timer : _timers) {
        if (!timer->dead && timer->owner != nullptr) {
            // Live timers' owners are alive: a node takes its timers with it.
            NodeAccess::firstTimer(*timer->owner) = nullptr;
        }
        timer->dead = true;
        timer->prevOfOwner = timer->nextOfOwner = nullptr;
    }
    _firstUnowned = nullptr;
    _liveTimers = 0;
    _dirty = true;
    if (!_updating) {
        compact();
    }
}

void Scheduler::update(double dt) {
    _updating = true;
    const auto fdt = static_cast<float>(dt);

    // Whatever the updates and timers schedule now starts counting next frame.
    const std::size_t updateCount = _updates.size();
    const std::size_t timerCount = _timers.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        // Updated nodes are scattered on the heap; each update is short, so without asking
        // ahead every node's first read is a wait for memory.
        if (i + kPrefetchDistance < updateCount) {
            prefetchNode(_updates[i + kPrefetchDistance]);
        }
        if (i + kPrefetchUpdateDistance < updateCount) {
            if (const Node* ahead = _updates[i + kPrefetchUpdateDistance]) {
                ahead->prefetchForUpdate();
            }
        }
        Node* node = _updates[i];
        if (node == nullptr || !node->isRunning()) {
            continue;
        }
        // The node may remove (and release) itself in its update.
        RefPtr<Node> keep(node);
        node->update(fdt);
    }

    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer* timer = _timers[i].get();
        if (timer->dead || (timer->owner && !timer->owner->isRunning())) {
            continue;
        }
        timer->elapsed += dt;
        const double due = (timer->fired == 0 && timer->delay > 0) ? timer->delay : timer->interval;
        if (timer->elapsed + kEpsilon < due) {
            continue;
        }
        const double sinceLast = timer->elapsed;
        timer->elapsed = due > 0 ? std::max(0.0, timer->elapsed - due) : 0.0;
        ++timer->fired;
        if (timer->repeat != REPEAT_FOREVER && timer->fired > timer->repeat) {
            retire(timer);
        }
        RefPtr<Node> keep(timer->owner);
        // The timer object stays put (unique_ptr) even if the handler schedules more.
        _firing = timer;
        timer->callback(static_cast<float>(sinceLast));
        _firing = nullptr;
        if (timer->nextCallback) {
            timer->callback = std::move(timer->nextCallback);
            timer->nextCallback = nullptr;
        }
    }

    _updating = false;
    if (_dirty) {
        compact();
    }
}

void Scheduler::compact() {
    std::erase(_updates, nullptr);
    for (std::size_t i = 0; i < _updates.size(); ++i) {
        NodeAccess::updateSlot(*_updates[i]) = static_cast<int>(i);
    }
    std::erase_if(_timers, [](const std::unique_ptr<Timer>& t) { return t->dead; });
    _dirty = false;
}

std::size_t Scheduler::getUpdateCount() const {
    return static_cast<std::size_t>(
        std::count_if(_updates.begin(), _updates.end(), [](Node* n) { return n != nullptr; }));
}

std::size_t Scheduler::getTimerCount() const {
    return _liveTimers;
}

}  // namespace ct
