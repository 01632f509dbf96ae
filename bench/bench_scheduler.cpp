// Scheduling and unscheduling keyed timers: each character keeps a few timers under fixed keys.
// The cost per timer should not grow with the number of timers already pending. The floor does
// the same inserts and erases in a hash map keyed by owner and key.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "alloc_counter.h"
#include "ct/actions/scheduler.h"
#include "ct/base/ref.h"
#include "ct/scene.h"

namespace {

// The keys a character's components use.
const std::string kKeys[] = {"status_tick", "move_step", "blink"};
constexpr int kKeysPerOwner = 3;

std::vector<ct::RefPtr<ct::Node>> makeOwners(int64_t timers) {
    std::vector<ct::RefPtr<ct::Node>> owners;
    for (int64_t i = 0; i < (timers + kKeysPerOwner - 1) / kKeysPerOwner; ++i) {
        owners.emplace_back(ct::Node::create());
    }
    ct::AutoreleasePool::getInstance().drain();
    return owners;
}

void perTimer(benchmark::State& state, int64_t timers, uint64_t allocationsBefore) {
    const auto items = static_cast<double>(state.iterations()) * static_cast<double>(timers);
    state.counters["allocs_per_timer"] =
        static_cast<double>(ct::bench::allocationCount() - allocationsBefore) / items;
    // Seconds per timer scheduled and unscheduled, shown with an SI prefix ("40n" is 40 ns).
    state.counters["time_per_timer"] = benchmark::Counter(
        static_cast<double>(timers),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(timers);
}

// Every timer scheduled, then every timer unscheduled, then a frame (which drops the dead ones).
void BM_ScheduleUnschedule(benchmark::State& state) {
    const int64_t timers = state.range(0);
    const auto owners = makeOwners(timers);
    ct::Scheduler scheduler;
    int fired = 0;
    const uint64_t allocationsBefore = ct::bench::allocationCount();
    for (auto _ : state) {
        for (int64_t i = 0; i < timers; ++i) {
            scheduler.schedule([&fired](float) { ++fired; }, owners[i / kKeysPerOwner].get(), 0.5f,
                               ct::Scheduler::REPEAT_FOREVER, 0.0f, kKeys[i % kKeysPerOwner]);
        }
        for (int64_t i = 0; i < timers; ++i) {
            scheduler.unschedule(kKeys[i % kKeysPerOwner], owners[i / kKeysPerOwner].get());
        }
        scheduler.update(1.0 / 60.0);
    }
    benchmark::DoNotOptimize(fired);
    perTimer(state, timers, allocationsBefore);
}

// The same number of inserts and erases in a hash map from (owner, key) to the callback.
struct OwnerKey {
    const ct::Node* owner;
    std::string key;
    bool operator==(const OwnerKey&) const = default;
};
struct OwnerKeyHash {
    std::size_t operator()(const OwnerKey& k) const {
        return std::hash<std::string>{}(k.key) ^ (std::hash<const void*>{}(k.owner) * 31);
    }
};

void BM_HashMapFloor(benchmark::State& state) {
    const int64_t timers = state.range(0);
    const auto owners = makeOwners(timers);
    std::unordered_map<OwnerKey, std::function<void(float)>, OwnerKeyHash> map;
    int fired = 0;
    const uint64_t allocationsBefore = ct::bench::allocationCount();
    for (auto _ : state) {
        for (int64_t i = 0; i < timers; ++i) {
            map.try_emplace(OwnerKey{owners[i / kKeysPerOwner].get(), kKeys[i % kKeysPerOwner]},
                            [&fired](float) { ++fired; });
        }
        for (int64_t i = 0; i < timers; ++i) {
            map.erase(OwnerKey{owners[i / kKeysPerOwner].get(), kKeys[i % kKeysPerOwner]});
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(fired);
    perTimer(state, timers, allocationsBefore);
}

}  // namespace

BENCHMARK(BM_ScheduleUnschedule)
    ->RangeMultiplier(10)
    ->Range(10, 10'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HashMapFloor)->RangeMultiplier(10)->Range(10, 10'000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
