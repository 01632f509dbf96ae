/*
 * Converts values between the store's four types: bool, integer, float and text. The as...
 * functions answer one type each and give nothing, rather than a default, when the value has no
 * meaning in it. convertForType is built on them, so a value is converted by the same rules when
 * it is written and when it is read.
 */
#include "engine/storage/detail/store_conversions.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "ct/base/text.h"

namespace ct::detail {
namespace {

// Casting a double outside int's range is undefined, so the limits are tested first: 3e9 gives
// 2147483647, while 2.9 gives 2 and -2.9 gives -2. NaN would pass both tests and reach the cast,
// so callers must sort it out before.
int clampToInt(double value) {
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// Compares as integers, with no detour through double: 5000000000 gives 2147483647.
int clampToInt(int64_t value) {
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// The text ends at result.ptr, not at a terminating zero, so the string is built from the two
// pointers.
std::string floatText(float value) {
    char buffer[32];
    const auto result = floatToChars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::optional<bool> asBool(const Value& stored) {
    switch (stored.getType()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
            return stored.asInt64() != 0;
        case Value::Type::Real:
            return !std::isnan(stored.asDouble()) && stored.asDouble() != 0;
        case Value::Type::String: {
            const std::string text = asciiLowercase(stored.asString());
            if (text == "true" || text == "yes") {
                return true;
            }
            if (text == "false" || text == "no") {
                return false;
            }
            // Text that is none of the four words counts as a number: "0.0" is false and "2" is
            // true.
            if (const auto number = parseNumber<double>(text); number && !std::isnan(*number)) {
                return *number != 0;
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<int> asInt(const Value& stored) {
    switch (stored.getType()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
            return clampToInt(stored.asInt64());
        case Value::Type::Real:
            if (std::isnan(stored.asDouble())) {
                return std::nullopt;
            }
            return clampToInt(stored.asDouble());
        case Value::Type::String: {
            const std::string text = stored.asString();
            // Tried as an integer first, because a double cannot hold every 64-bit integer
            // exactly. Text such as "2.7" ends up as 2.
            if (const auto integer = parseNumber<int64_t>(text)) {
                return clampToInt(*integer);
            }
            if (const auto real = parseNumber<double>(text); real && !std::isnan(*real)) {
                return clampToInt(*real);
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<float> asFloat(const Value& stored) {
    switch (stored.getType()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
            return static_cast<float>(stored.asInt64());
        case Value::Type::Real:
            // NaN goes through here, unlike in asBool and asInt, so whoever stores the result has
            // to deal with it.
            return static_cast<float>(stored.asDouble());
        case Value::Type::String:
            if (const auto real = parseNumber<double>(stored.asString())) {
                return static_cast<float>(*real);
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<std::string> asText(const Value& stored) {
    switch (stored.getType()) {
        case Value::Type::Bool:
            return std::string(stored.asBool() ? "true" : "false");
        case Value::Type::Integer:
            return std::to_string(stored.asInt64());
        case Value::Type::Real:
            // Narrowed back to float first: 0.1f is held as the double 0.10000000149011612, whose
            // extra digits mean nothing.
            return floatText(static_cast<float>(stored.asDouble()));
        case Value::Type::String:
            return stored.asString();
        default:
            return std::nullopt;
    }
}

// On success the Value is built from the C++ type that belongs to `type`, whatever it held before.
// A failed conversion leaves the switch and ends at the empty answer.
std::optional<Value> convertForType(KeyValueStore::Type type, const Value& value) {
    switch (type) {
        case KeyValueStore::Type::Bool:
            if (const auto b = asBool(value)) {
                return Value(*b);
            }
            break;
        case KeyValueStore::Type::Integer:
            if (const auto i = asInt(value)) {
                return Value(*i);
            }
            break;
        case KeyValueStore::Type::Float:
            if (const auto f = asFloat(value)) {
                return Value(*f);
            }
            break;
        case KeyValueStore::Type::String:
            if (const auto s = asText(value)) {
                return Value(*s);
            }
            break;
    }
    return std::nullopt;
}

}  // namespace ct::detail
