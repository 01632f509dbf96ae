/*
 * Checks one content value against a rule and returns the value to go on with, plus the fault and
 * a message when the rule is broken. Each readValue tests the kind first, then the range, and
 * gives the rule's fallback on failure. Nothing is logged here; the caller decides what to do with
 * the message.
 */
#include "ContentSchema.h"

#include <cmath>
#include <cstdio>

namespace {

std::string formatNumber(double number) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 2.5 prints as 2.5; such text
    // fits well within 32 characters.
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

// The read of a value that is absent or of another kind than `expected`.
template <typename T>
ContentRead<T> wrongKind(const ct::Value& value, const std::string& expected, T fallback,
                         const std::string& fallbackText) {
    const bool missing = value.isNull();
    return {fallback, missing ? ContentFault::Missing : ContentFault::WrongKind,
            (missing ? "missing, expected " + expected
                     : "expected " + expected + ", found " + ct::toString(value.getType())) +
                "; using " + fallbackText};
}

template <typename T>
ContentRead<T> accepted(T value) {
    return {value, ContentFault::None, {}};
}

}  // namespace

ContentRead<int> readValue(const IntegerRule& rule, const ct::Value& value) {
    const std::string range =
        "an integer from " + std::to_string(rule.min) + " to " + std::to_string(rule.max);
    const std::string fallback = std::to_string(rule.fallback);
    // The kind must match exactly: a real 4.0 is refused even though its value is whole.
    if (value.getType() != ct::Value::Type::Integer) {
        return wrongKind(value, range, rule.fallback, fallback);
    }
    // Compared in 64 bits before narrowing; cast to int first, 4294967300 would typically wrap to
    // 4 and pass as in range.
    const int64_t number = value.asInt64();
    if (number < rule.min || number > rule.max) {
        return {
            rule.fallback, ContentFault::OutOfRange,
            std::to_string(number) + " is out of range, expected " + range + "; using " + fallback};
    }
    return accepted(static_cast<int>(number));
}

ContentRead<float> readValue(const PositiveRule& rule, const ct::Value& value) {
    const std::string expected = "a number greater than 0";
    const ct::Value::Type type = value.getType();
    if (type != ct::Value::Type::Integer && type != ct::Value::Type::Real) {
        return wrongKind(value, expected, rule.fallback, formatNumber(rule.fallback));
    }
    const double read =
        type == ct::Value::Type::Integer ? static_cast<double>(value.asInt64()) : value.asDouble();
    // Also what a float cannot hold: 1e-50 would be 0, 1e50 infinite.
    const auto narrowed = static_cast<float>(read);
    if (!std::isfinite(read) || !std::isfinite(narrowed) || !(narrowed > 0)) {
        return {rule.fallback, ContentFault::OutOfRange,
                formatNumber(read) + " is out of range, expected " + expected + "; using " +
                    formatNumber(rule.fallback)};
    }
    return accepted(narrowed);
}

// 20240229 splits into 2024, 2 and 29. Negative numbers and those below 10000 give a year under 1
// and are refused.
bool isCalendarDate(long long yyyymmdd) {
    const long long year = yyyymmdd / 10000;
    const long long month = yyyymmdd / 100 % 100;
    const long long day = yyyymmdd % 100;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month was checked above, so the index stays within the table. 2000 counts as a leap
    // year, 1900 does not.
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The fallback is not checked against the rule: kWorldDate falls back to 0, which is itself no
// date. An accepted date is at most 99991231 and fits an int.
ContentRead<int> readValue(const DateRule& rule, const ct::Value& value) {
    const std::string fallback = std::to_string(rule.fallback);
    if (value.getType() != ct::Value::Type::Integer) {
        return wrongKind(value, "a date yyyymmdd", rule.fallback, fallback);
    }
    if (!isCalendarDate(value.asInt64())) {
        return {rule.fallback, ContentFault::OutOfRange,
                std::to_string(value.asInt64()) + " is not a date yyyymmdd; using " + fallback};
    }
    return accepted(static_cast<int>(value.asInt64()));
}

ContentRead<bool> readValue(const OptionalBoolRule& rule, const ct::Value& value) {
    // Tested before the kind, since wrongKind would report an absent value as Missing.
    if (value.isNull()) {
        return accepted(rule.fallback);
    }
    if (value.getType() != ct::Value::Type::Bool) {
        return wrongKind(value, "a bool", rule.fallback, rule.fallback ? "true" : "false");
    }
    return accepted(value.asBool());
}
