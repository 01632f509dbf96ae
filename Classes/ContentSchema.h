#pragma once
// What the game accepts in its content, declared once: the rule of every number it reads (key,
// kind, range, the default it goes on with) and the names of the nodes and pictures it looks
// up. The game reads through these and `chronotap check-content` checks by them, so the check
// passes exactly what the game takes.

#include <cstdint>
#include <limits>
#include <string>

#include "ct/base.h"

// How a value broke its rule.
enum class ContentFault { None, Missing, WrongKind, OutOfRange };

// What reading one value gave: the value the game goes on with and, when the content broke the
// rule, the fault and the game's words for it ("51 is out of range, expected ...; using 4").
template <typename T>
struct ContentRead {
    T value{};
    ContentFault fault = ContentFault::None;
    std::string problem;

    [[nodiscard]] bool ok() const { return fault == ContentFault::None; }
};

// An integer from min to max; anything else reads as the fallback.
struct IntegerRule {
    const char* key;
    int min;
    int max;
    int fallback;
};
// A finite number (integer or real) greater than 0 that a float holds.
struct PositiveRule {
    const char* key;
    float fallback;
};
// An integer that is a calendar date yyyymmdd (years 1 to 9999, leap years counted).
struct DateRule {
    const char* key;
    int fallback;
};
// A bool that may be absent (the fallback, without a word).
struct OptionalBoolRule {
    const char* key;
    bool fallback;
};

// `value` is the entry as looked up (null when absent).
[[nodiscard]] ContentRead<int> readValue(const IntegerRule& rule, const ct::Value& value);
[[nodiscard]] ContentRead<float> readValue(const PositiveRule& rule, const ct::Value& value);
[[nodiscard]] ContentRead<int> readValue(const DateRule& rule, const ct::Value& value);
[[nodiscard]] ContentRead<bool> readValue(const OptionalBoolRule& rule, const ct::Value& value);

// Whether yyyymmdd is a real calendar date.
[[nodiscard]] bool isCalendarDate(long long yyyymmdd);

namespace content {

// World settings, the file a level's "map" names. The field holds up to kMaxTouchItemLimit
// characters; most levels start with 4 and grow to 7, one every 2.5 s.
inline constexpr int kMaxTouchItemLimit = 50;
inline constexpr IntegerRule kCountDefault{"countDefault", 0, kMaxTouchItemLimit, 4};
inline constexpr IntegerRule kCountMax{"countMax", 0, kMaxTouchItemLimit, 7};
inline constexpr PositiveRule kSpawnInterval{"interval", 2.5f};
// 0 shows no real date.
inline constexpr DateRule kWorldDate{"date", 0};

// A character's property list: "Status" is one of the statuses with behaviour, 2 (walking) to
// 6 (kick); the untouchable main character otherwise stands (3), others walk (2).
inline constexpr int kMinItemStatus = 2;
inline constexpr int kMaxItemStatus = 6;
[[nodiscard]] constexpr IntegerRule itemStatus(bool touchable) {
    return {"Status", kMinItemStatus, kMaxItemStatus, touchable ? 2 : 3};
}
inline constexpr OptionalBoolRule kNotTouch{"notTouch", false};

// A voice entry of a speech file: how long the line is shown, in milliseconds.
inline constexpr IntegerRule kSpeechInterval{"interval", 1, 60000, 3000};

// A level entry of the level configuration: the world settings file, the levels that must be
// complete first, the points of each stage and whether it is the last level.
inline constexpr const char kLevelMapKey[] = "map";
inline constexpr const char kLevelLockKey[] = "lock";
inline constexpr const char kLevelTimesKey[] = "times";
inline constexpr const char kLevelLastKey[] = "LastLevelFlag";
// A stage of a level entry's "times": the points it asks for. A stage of no points would be
// done on entry; one of more than an int holds cannot be counted. A level with a bad stage is
// not built (the fallback is never used).
inline constexpr IntegerRule kStagePoints{kLevelTimesKey, 1, std::numeric_limits<int>::max(), 0};

}  // namespace content
