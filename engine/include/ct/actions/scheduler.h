#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ct {

class Node;
namespace detail {
struct ScheduledTimer;
}

// Per-frame updates and keyed timers. Each frame runs, in this order, the per-frame updates
// (in the order they were scheduled) and then the timers (likewise). A timer belongs to a node
// and a key: scheduling a pending key again changes its interval and callback but keeps its
// pending time; a handler may cancel its own timer. Updates and timers of a node that is not
// running wait; whatever is scheduled during a frame starts in the next one.
class Scheduler {
  public:
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX;

    Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);

    // Fires after `delay` (or `interval` when there is no delay), then every `interval`
    // seconds, `repeat` more times. An interval of 0 fires every frame.
    void schedule(std::function<void(float)> callback, Node* owner, float interval, unsigned repeat,
                  float delay, const std::string& key);
    void unschedule(const std::string& key, const Node* owner);
    [[nodiscard]] bool isScheduled(const std::string& key, const Node* owner) const;
    void unscheduleAllForNode(Node* node, bool includeUpdate = true);
    void unscheduleAll();

    void update(double dt);

    [[nodiscard]] std::size_t getUpdateCount() const;
    [[nodiscard]] std::size_t getTimerCount() const;

  private:
    using Timer = detail::ScheduledTimer;

    // The head of the owner's list of live timers (the node keeps it; timers without an owner
    // have one here). A node has a few timers, so finding one by key walks only those.
    Timer*& firstOf(Node* owner);
    [[nodiscard]] Timer* firstOf(const Node* owner) const;
    [[nodiscard]] Timer* findTimer(const std::string& key, const Node* owner) const;
    // Marks the timer dead and takes it off its owner's list; compact() frees it later.
    void retire(Timer* timer);
    void compact();

    std::vector<Node*> _updates;                  // not owned; a destroyed node unschedules itself
    std::vector<std::unique_ptr<Timer>> _timers;  // in the order they were scheduled
    Timer* _firstUnowned = nullptr;
    std::size_t _liveTimers = 0;
    Timer* _firing = nullptr;
    bool _updating = false;
    bool _dirty = false;
};

}  // namespace ct
