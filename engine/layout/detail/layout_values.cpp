/*
 * Turns the JSON values of a layout file into typed C++ values and words the errors for those that
 * do not fit. The ValueReader methods write `out` only on success and leave in `expected` what
 * they wanted, so a caller that gets false can pass the same value to mismatch() for the text.
 * Compound readers call the simpler ones, which overwrite `expected`, and then put their own
 * wording back.
 */
#include "engine/layout/detail/layout_values.h"

#include <cmath>
#include <cstdint>

#include "ct/base/log.h"

namespace ct::detail {
namespace {

// Integers pass as well as floats. The kind is tested first because get<double>() throws on a
// value that is not convertible.
bool finite(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

}  // namespace

// The node and key parts drop out when empty. With all given, the line reads: content error:
// a.json: node 'top/icon': key 'size': expected text, got a list.
void contentError(const std::string& file, const std::string& path, std::string_view key,
                  std::string_view what) {
    std::string text = "content error: ";
    text.append(file).append(": ");
    if (!path.empty()) {
        text.append("node '").append(path).append("': ");
    }
    if (!key.empty()) {
        text.append("key '").append(key).append("': ");
    }
    text.append(what);
    logMessage(LogLevel::Error, text);
}

const char* kindOf(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "text";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// Uses the `expected` of the last read, so call it before reading another value.
std::string ValueReader::mismatch(const json& v) const {
    return std::string("expected ") + expected + ", got " + kindOf(v);
}

bool ValueReader::number(const json& v, float& out) {
    expected = "a number";
    if (!finite(v)) {
        return false;
    }
    out = v.get<float>();
    return true;
}

bool ValueReader::integer(const json& v, int& out) {
    expected = "an integer";
    // A whole number written as 3.0 is stored as a float and is refused here.
    if (!v.is_number_integer()) {
        return false;
    }
    // Read as 64 bits so that 3000000000 still has its own value at the range test, instead of
    // being narrowed to an int first.
    const auto value = v.get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool ValueReader::byte(const json& v, uint8_t& out) {
    int value = 0;
    const bool ok = integer(v, value) && value >= 0 && value <= 255;
    // Set after integer() has run, since that leaves "an integer" here.
    expected = "an integer from 0 to 255";
    if (ok) {
        out = static_cast<uint8_t>(value);
    }
    return ok;
}

bool ValueReader::boolean(const json& v, bool& out) {
    expected = "true or false";
    if (!v.is_boolean()) {
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool ValueReader::text(const json& v, std::string& out) {
    expected = "text";
    if (!v.is_string()) {
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool ValueReader::pair(const json& v, Vec2& out) {
    expected = "a list of two numbers";
    // The size test has to come before v[0] and v[1], as indexing a const array past its end is
    // undefined.
    if (!v.is_array() || v.size() != 2 || !finite(v[0]) || !finite(v[1])) {
        return false;
    }
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

bool ValueReader::size(const json& v, Size& out) {
    Vec2 p;
    const bool ok = pair(v, p) && p.x >= 0 && p.y >= 0;
    expected = "a list of two numbers, neither negative";
    if (ok) {
        out = {p.x, p.y};
    }
    return ok;
}

bool ValueReader::scale(const json& v, Vec2& out) {
    float s = 0;
    // A single 0.5 becomes {0.5, 0.5}; anything else must pass as a pair.
    if (number(v, s)) {
        out = {s, s};
        return true;
    }
    const bool ok = pair(v, out);
    expected = "a number or a list of two numbers";
    return ok;
}

bool ValueReader::color(const json& v, Color4B& out, bool alpha) {
    expected =
        alpha ? "a list of 3 or 4 integers from 0 to 255" : "a list of 3 integers from 0 to 255";
    if (!v.is_array() || v.size() < 3 || v.size() > (alpha ? 4u : 3u)) {
        return false;
    }
    // Alpha starts at 255, so [10, 20, 30] reads as opaque {10, 20, 30, 255}.
    uint8_t c[4] = {255, 255, 255, 255};
    for (std::size_t i = 0; i < v.size(); ++i) {
        // byte() changes `expected` even when it succeeds; restoring it keeps the message about
        // the whole list.
        const char* keep = expected;
        if (!byte(v[i], c[i])) {
            expected = keep;
            return false;
        }
        expected = keep;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool ValueReader::color3(const json& v, Color3B& out) {
    Color4B c;
    if (!color(v, c, false)) {
        return false;
    }
    out = {c.r, c.g, c.b};
    return true;
}

bool ValueReader::choice(const json& v, std::initializer_list<const char*> names, int& out) {
    std::string word;
    if (text(v, word)) {
        int i = 0;
        for (const char* name : names) {
            if (word == name) {
                out = i;
                return true;
            }
            ++i;
        }
    }
    // `expected` is a bare pointer, so the text must outlive this call. The next failed choice()
    // on the same thread rewrites it.
    static thread_local std::string message;
    message = "one of";
    for (const char* name : names) {
        message.append(" \"").append(name).append("\"");
    }
    expected = message.c_str();
    return false;
}

}  // namespace ct::detail
