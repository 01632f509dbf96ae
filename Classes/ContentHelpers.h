#pragma once
// The free functions through which every screen reads content files, builds their keys and
// plays its sound effects.

#include <string>
#include <string_view>

#include "ContentSchema.h"
#include "ct/base.h"

// Resolves `fileName` through the file search paths and replaces the dictionary's contents
// with the property list it names; a missing or unreadable file leaves the dictionary empty.
void loadConfig(ct::ValueMap& dictionary, const std::string& fileName);

// "status_" + faces + "_" + body + "_" + personality, e.g. status_2_0_1.
[[nodiscard]] std::string getStatusString(int faces, int body, int personality);

// "economy_" + economy, e.g. economy_2.
[[nodiscard]] std::string getEconomyString(int economy);

// The decimal text of `value`: a minus sign for negative values, no leading zeros.
[[nodiscard]] std::string toString(int value);

// Preloads the effect (a no-op once it is loaded), then plays it once at pitch 1, pan 0, gain 1.
void playEffect(const std::string& fileName);

// Reads `value` (the entry as looked up, null when absent) by `rule`; a value that breaks the
// rule is the one content error naming `file` and `key`, and reads as the rule's fallback. With
// `report` false nothing is logged (a file read again, whose errors were named the first time).
template <typename Rule>
[[nodiscard]] auto readChecked(const Rule& rule, const ct::Value& value, std::string_view file,
                               std::string_view key, bool report = true) {
    auto read = readValue(rule, value);
    if (!read.ok() && report) {
        ct::logContentError(file, key, read.problem);
    }
    return read.value;
}

// The same with the rule's parts given here (ContentSchema.h has the game's rules).

// An integer in [min, max].
[[nodiscard]] int readInt(const ct::Value& value, std::string_view file, std::string_view key,
                          int min, int max, int fallback, bool report = true);
// A finite number (integer or real) greater than 0.
[[nodiscard]] float readPositive(const ct::Value& value, std::string_view file,
                                 std::string_view key, float fallback, bool report = true);
// An integer that is a calendar date yyyymmdd (years 1 to 9999, leap years counted).
[[nodiscard]] int readDate(const ct::Value& value, std::string_view file, std::string_view key,
                           int fallback, bool report = true);
// A bool; an absent entry is `fallback` without a word (for optional flags).
[[nodiscard]] bool readOptionalBool(const ct::Value& value, std::string_view file,
                                    std::string_view key, bool fallback, bool report = true);
