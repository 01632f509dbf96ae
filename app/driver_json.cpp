/*
 * Appends JSON text straight to the caller's string, keeping what is already in it and building no
 * document in between. appendMap and appendValue call each other to follow nested values, and the
 * leaves end in the string and number writers. No whitespace is put between tokens.
 */
#include "driver_json.h"

#include <charconv>
#include <cmath>

#include "ct/base/text.h"

namespace chronotap::json_text {
namespace {

// The length of the well-formed UTF-8 sequence at `s[i]`, or 0.
template <typename T>
void appendChars(std::string& out, T value) {
    // Room enough for an int64_t or the shortest round-trip form of a double. to_chars ignores the
    // locale and writes no terminator, so the text is appended up to result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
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
            const auto c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
                break;
            }
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        // The run may have reached the end of the text; without this check the next line would
        // read past it.
        if (i == text.size()) {
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t length = ct::utf8SequenceLength(text, i);
            // A length of 0 marks a malformed sequence: U+FFFD is written and one byte skipped, so
            // reading picks up again at the very next byte and the output stays valid UTF-8.
            if (length == 0) {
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
    // JSON has no way to write infinity or NaN, so both become null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    appendChars(out, value);
}

void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // A float widened to double (the engine's state is float) reads best as the float.
    const auto narrow = static_cast<float>(value);
    // Narrowing is used only when it loses nothing. 0.1f widened is 0.10000000149011612 as a
    // double but is written as 0.1; a double that no float matches exactly keeps its full
    // precision below.
    if (static_cast<double>(narrow) == value) {
        appendChars(out, narrow);
        return;
    }
    appendChars(out, value);
}

void appendInteger(std::string& out, int64_t value) {
    appendChars(out, value);
}

// Members come in the map's own iteration order, and an empty map gives {}.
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

// Lists and maps recurse, so the call depth follows the nesting of the value.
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
        case ct::Value::Type::Real:
            appendNumber(out, value.asDouble());
            return;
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
