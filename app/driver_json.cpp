/*
 * Lays out JSON by appending to the caller's string, and converts between JSON and typed store
 * entries. Maps and lists recurse until they reach plain values, and all floating-point numbers
 * end in one routine, so their layout agrees wherever they are written. Store entries go out
 * through the same functions, chosen by their declared type. On the way in, one function picks a
 * type from the JSON value and another converts strictly, answering empty rather than cutting a
 * fraction or wrapping an integer.
 */
#include "driver_json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

#include "ct/base/text.h"

namespace chronotap::json_text {
namespace {

// One layout for every number, as nlohmann lays a double out: fixed from 1e-4 up to 1e15, where
// the shortest text is short, exponents beyond. A `real` keeps ".0" on a whole number.
template <typename T>
void appendShortest(std::string& out, T value, bool real) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    const T magnitude = std::abs(value);
    // Zero is tested apart because it lies below the lower bound and would otherwise be written
    // with an exponent.
    const bool fixed = magnitude == 0 || (magnitude >= T(1e-4) && magnitude < T(1e15));
    char buffer[64];
    const auto result =
        ct::floatToChars(buffer, buffer + sizeof buffer, value,
                         fixed ? std::chars_format::fixed : std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    out += text;
    // Only fixed text gets the suffix: 2 becomes "2.0", while 1e20 stays "1e+20", where ".0" after
    // the exponent would be invalid JSON.
    if (real && fixed && text.find('.') == std::string_view::npos) {
        out += ".0";
    }
}

}  // namespace

void appendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        // Plain printable ASCII goes over in runs; it is nearly all there is.
        size_t run = i;
        while (run < text.size()) {
            // Where char is signed, bytes from 0x80 up would be negative and pass for control
            // characters; the cast prevents that.
            const auto c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
                break;
            }
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size()) {
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t length = ct::utf8SequenceLength(text, i);
            if (length == 0) {
                // A byte that starts no valid sequence is replaced alone, and reading resumes at
                // the very next byte, so valid text after it survives.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            // Reached by the remaining control characters and 0x7F, since larger bytes were
            // handled above. Two hex digits are enough: 0x1B ends in "1b".
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
        ++i;
    }
    out += '"';
}

void appendNumber(std::string& out, float value) {
    appendShortest(out, value, false);
}

void appendNumber(std::string& out, double value) {
    appendShortest(out, value, false);
}

void appendReal(std::string& out, float value) {
    appendShortest(out, value, true);
}

void appendReal(std::string& out, double value) {
    appendShortest(out, value, true);
}

void appendInteger(std::string& out, int64_t value) {
    // The longest value, the int64_t minimum, takes 20 characters with its sign, so the conversion
    // cannot run out of room.
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void appendMap(std::string& out, const ct::ValueMap& map) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : map) {
        if (!first) {
            out += ',';
        }
        first = false;
        appendString(out, key);
        out += ':';
        appendValue(out, item);
    }
    out += '}';
}

void appendValue(std::string& out, const ct::Value& value) {
    switch (value.getType()) {
        case ct::Value::Type::Null:
            out += "null";
            return;
        case ct::Value::Type::Bool:
            appendBool(out, value.asBool());
            return;
        case ct::Value::Type::Integer:
            appendInteger(out, value.asInt64());
            return;
        case ct::Value::Type::Real: {
            const double real = value.asDouble();
            // The float 0.7 widened to double is about 0.699999988079071; narrowing gives the same
            // value back, so "0.7" is written. A double that is no exact float keeps its own
            // digits. NaN is unequal to itself, takes the second branch and still ends as null.
            const auto narrow = static_cast<float>(real);
            if (static_cast<double>(narrow) == real) {
                appendNumber(out, narrow);
            } else {
                appendNumber(out, real);
            }
            return;
        }
        case ct::Value::Type::String:
            appendString(out, value.asString());
            return;
        case ct::Value::Type::Map:
            appendMap(out, value.asValueMap());
            return;
        case ct::Value::Type::List: {
            out += '[';
            bool first = true;
            for (const ct::Value& item : value.asValueList()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                appendValue(out, item);
            }
            out += ']';
            return;
        }
    }
}

}  // namespace chronotap::json_text

namespace chronotap {

using Type = ct::KeyValueStore::Type;

// The entry's declared type chooses the layout. asFloat selects the float overload of
// appendNumber, hence a float's shortest digits rather than a double's.
void appendStoreValue(std::string& out, const ct::KeyValueStore::Entry& entry) {
    switch (entry.type) {
        case Type::Bool:
            json_text::appendBool(out, entry.value.asBool());
            return;
        case Type::Integer:
            json_text::appendInteger(out, entry.value.asInt64());
            return;
        case Type::Float:
            json_text::appendNumber(out, entry.value.asFloat());
            return;
        case Type::String:
            json_text::appendString(out, entry.value.asString());
            return;
    }
}

void writeStoreEntry(json_text::Writer& writer, const ct::KeyValueStore::Entry& entry) {
    writer.beginObject().key("key").string(entry.key).key("type").string(ct::toString(entry.type));
    // raw() counts the value as written before it is, so exactly one value must be appended here
    // to keep the commas right.
    appendStoreValue(writer.key("value").raw(), entry);
    writer.endObject();
}

std::optional<Type> storeTypeOf(const nlohmann::ordered_json& json) {
    if (json.is_boolean()) {
        return Type::Bool;
    }
    // Must come before is_number, which is true for integers as well. The JSON form decides, not
    // the size: 2 is an Integer and 2.0 a Float, and an integer too large for storeValueOf is
    // still an Integer here.
    if (json.is_number_integer()) {
        return Type::Integer;
    }
    if (json.is_number()) {
        return Type::Float;
    }
    if (json.is_string()) {
        return Type::String;
    }
    return std::nullopt;
}

std::optional<ct::Value> storeValueOf(Type type, const nlohmann::ordered_json& json) {
    switch (type) {
        case Type::Bool:
            if (json.is_boolean()) {
                return ct::Value(json.get<bool>());
            }
            break;
        case Type::Integer:
            // Unsigned first: 2^64 - 1 read as signed would be -1.
            if (json.is_number_unsigned()) {
                // Compared in 64 bits before the cast, so nothing is cut off: 2147483647 passes
                // and 2147483648 is refused.
                if (json.get<uint64_t>() <=
                    static_cast<uint64_t>(std::numeric_limits<int>::max())) {
                    return ct::Value(static_cast<int>(json.get<uint64_t>()));
                }
            } else if (json.is_number_integer()) {
                const auto value = json.get<int64_t>();
                if (value >= std::numeric_limits<int>::min() &&
                    value <= std::numeric_limits<int>::max()) {
                    return ct::Value(static_cast<int>(value));
                }
            }
            break;
        case Type::Float:
            // Beyond a float's range the store would hold an infinity, read back as null.
            if (json.is_number() &&
                std::abs(json.get<double>()) <= std::numeric_limits<float>::max()) {
                // Whole JSON numbers are taken too, so 3 becomes 3.0f. Digits beyond a float's
                // precision are lost without refusal; only the range is checked.
                return ct::Value(static_cast<float>(json.get<double>()));
            }
            break;
        case Type::String:
            if (json.is_string()) {
                return ct::Value(json.get<std::string>());
            }
            break;
    }
    return std::nullopt;
}

}  // namespace chronotap
