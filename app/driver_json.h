#pragma once
// The one JSON writer of app/: the driver's answers, the recording's lines and the store
// command's dump are appended straight to a string, without a document in between. A `tree`
// answer of hundreds of nodes stays well under a millisecond this way, where a document would
// allocate for every field; and every number is laid out here, where nlohmann's writer would
// give a float its widened double's digits (0.699999988079071). Reading stays with nlohmann.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "ct/base/value.h"
#include "ct/storage/key_value_store.h"

namespace chronotap::json_text {

// A JSON string: quotes, escapes, control characters as \u00XX; bytes that are not UTF-8
// become U+FFFD, so the line is always valid JSON.
void appendString(std::string& out, std::string_view text);
void appendInteger(std::string& out, int64_t value);
inline void appendBool(std::string& out, bool value) {
    out += value ? "true" : "false";
}
// Numbers: the shortest text that reads back as the same float (for a float) or double, in
// fixed notation from 1e-4 up to 1e15 and as 1e+20 beyond; null for NaN and infinities, which
// JSON cannot hold. appendNumber writes a whole number as an integer (640), as the node tree's
// geometry, sizes and stored values have always been written; appendReal keeps it a real (2.0),
// as times, the clock, touch points and Java and audio values have.
void appendNumber(std::string& out, float value);
void appendNumber(std::string& out, double value);
void appendReal(std::string& out, float value);
void appendReal(std::string& out, double value);
// Null, bool, integer, real, string, map (object) and list (array). A real that holds a float
// exactly is written as that float: the engine's state is float.
void appendValue(std::string& out, const ct::Value& value);
// An object of the map's entries, in its (sorted) order.
void appendMap(std::string& out, const ct::ValueMap& map);

// Writes JSON values one after another and puts the commas and colons in:
//     Writer(out).beginObject().key("ok").boolean(true).key("frames").integer(3).endObject();
// A value is complete once written, so one flag is all the state there is.
class Writer {
  public:
    explicit Writer(std::string& out) : _out(out) {}

    Writer& beginObject() { return open('{'); }
    Writer& endObject() { return close('}'); }
    Writer& beginArray() { return open('['); }
    Writer& endArray() { return close(']'); }
    Writer& key(std::string_view name) {
        separate();
        appendString(_out, name);
        _out += ':';
        _comma = false;
        return *this;
    }

    Writer& null() {
        raw() += "null";
        return *this;
    }
    Writer& boolean(bool value) {
        appendBool(raw(), value);
        return *this;
    }
    Writer& integer(int64_t value) {
        appendInteger(raw(), value);
        return *this;
    }
    Writer& string(std::string_view text) {
        appendString(raw(), text);
        return *this;
    }
    Writer& number(float value) {
        appendNumber(raw(), value);
        return *this;
    }
    Writer& number(double value) {
        appendNumber(raw(), value);
        return *this;
    }
    Writer& real(float value) {
        appendReal(raw(), value);
        return *this;
    }
    Writer& real(double value) {
        appendReal(raw(), value);
        return *this;
    }

    // The string to append one whole value to, for writers of their own (the node tree's).
    std::string& raw() {
        separate();
        _comma = true;
        return _out;
    }

  private:
    void separate() {
        if (_comma) {
            _out += ',';
        }
    }
    Writer& open(char bracket) {
        separate();
        _out += bracket;
        _comma = false;
        return *this;
    }
    Writer& close(char bracket) {
        _out += bracket;
        _comma = true;
        return *this;
    }

    std::string& _out;
    bool _comma = false;  // whether a value came before in the open object or array
};

}  // namespace chronotap::json_text

namespace chronotap {

// Store entries in JSON, as the driver's `store` and `store_set`, the recordings and
// `chronotap store dump` have them. The value: a bool, an integer, a number (the float's
// shortest text; null for NaN and infinities) or a string.
void appendStoreValue(std::string& out, const ct::KeyValueStore::Entry& entry);
// {"key":..,"type":"bool|int|float|string","value":..}, as a recording holds an entry.
void writeStoreEntry(json_text::Writer& writer, const ct::KeyValueStore::Entry& entry);

// The type a JSON value is stored as when it comes without one: bool, int for an integer,
// float for another number, string; empty for null, arrays and objects.
[[nodiscard]] std::optional<ct::KeyValueStore::Type> storeTypeOf(
    const nlohmann::ordered_json& json);
// The value of `type` that `json` holds, strictly: a bool, an integer that fits in 32 bits, a
// number within a float's range, or a string. Empty when it holds no such value (null, 1.5 for
// an int, "1" for a bool, 1e39 for a float).
[[nodiscard]] std::optional<ct::Value> storeValueOf(ct::KeyValueStore::Type type,
                                                    const nlohmann::ordered_json& json);

}  // namespace chronotap
