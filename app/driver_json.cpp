#include "driver_json.h"

#include <charconv>
#include <cmath>

namespace chronotap::json_text {
namespace {

// The length of the well-formed UTF-8 sequence at `s[i]`, or 0.
size_t utf8Length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = c == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > s.size() || byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

template <typename T>
void appendChars(std::string& out, T value) {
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
        if (i == text.size()) {
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t length = utf8Length(text, i);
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
    if (static_cast<double>(narrow) == value) {
        appendChars(out, narrow);
        return;
    }
    appendChars(out, value);
}

void appendInteger(std::string& out, int64_t value) {
    appendChars(out, value);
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
        case ct::Value::Type::Real:
            appendNumber(out, value.asDouble());
            return;
        case ct::Value::Type::String:
            appendString(out, value.asString());
            return;
        case ct::Value::Type::Map: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.asValueMap()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                appendString(out, key);
                out += ':';
                appendValue(out, item);
            }
            out += '}';
            return;
        }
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
