#pragma once
// Appending JSON text straight to a string: the node tree is written this way, without a
// document in between, so that a `tree` answer stays well under a millisecond.

#include <cstdint>
#include <string>
#include <string_view>

#include "ct/base/value.h"

namespace chronotap::json_text {

// A JSON string: quotes, escapes, control characters as \u00XX; bytes that are not UTF-8
// become U+FFFD, so the line is always valid JSON.
void appendString(std::string& out, std::string_view text);
// The shortest text that reads back as the same number (as the same float, for a double that
// holds a float exactly); null for NaN and infinities.
void appendNumber(std::string& out, float value);
void appendNumber(std::string& out, double value);
void appendInteger(std::string& out, int64_t value);
inline void appendBool(std::string& out, bool value) {
    out += value ? "true" : "false";
}
// Null, bool, integer, real, string, map (object) and list (array).
void appendValue(std::string& out, const ct::Value& value);
// An object of the map's entries, in its (sorted) order.
void appendMap(std::string& out, const ct::ValueMap& map);

}  // namespace chronotap::json_text
