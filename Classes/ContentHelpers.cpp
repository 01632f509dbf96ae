/*
 * Turns property list entries into checked values and builds the key strings that other code looks
 * them up by. Each reader first tests the kind of the entry through reportKind, then its range,
 * and answers the fallback if either test fails, so callers receive a usable number without
 * checking again. Nothing is kept between calls.
 */
#include "ContentHelpers.h"

#include <cmath>
#include <cstdio>

#include "GameConstants.h"
#include "ct/audio.h"
#include "ct/base.h"
#include "ct/storage.h"

void loadConfig(ct::ValueMap& dictionary, const std::string& fileName) {
    dictionary.clear();
    const std::string fullPath = ct::FileSearch::getInstance()->fullPathForFilename(fileName);
    if (!fullPath.empty()) {
        dictionary = ct::PropertyList::readFile(fullPath);
    }
}

std::string getStatusString(int faces, int body, int personality) {
    return "status_" + toString(faces) + "_" + toString(body) + "_" + toString(personality);
}

std::string getEconomyString(int economy) {
    return "economy_" + toString(economy);
}

std::string toString(int value) {
    return std::to_string(value);
}

void playEffect(const std::string& fileName) {
    ct::AudioEngine* audio = ct::AudioEngine::getInstance();
    audio->preloadEffect(fileName);
    audio->playEffect(fileName, false, 1.0f, 0.0f, 1.0f);
}

namespace {

std::string formatNumber(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

// Logs the one error for a value that is absent or of the wrong kind; true when it was either.
bool reportKind(const ct::Value& value, std::string_view file, std::string_view key,
                const char* expected, bool kindOk, const std::string& fallback, bool report) {
    if (kindOk) {
        return false;
    }
    // Still answers true when silenced: the result tells the caller to use its fallback, not that
    // something was logged.
    if (!report) {
        return true;
    }
    // An absent entry reads "missing, expected ...", one of another kind "expected ..., found
    // ...", and both end with the fallback used.
    ct::logContentError(file, key,
                        (value.isNull() ? std::string("missing, expected ") + expected
                                        : std::string("expected ") + expected + ", found " +
                                              ct::toString(value.getType())) +
                            "; using " + fallback);
    return true;
}

}  // namespace

int readInt(const ct::Value& value, std::string_view file, std::string_view key, int min, int max,
            int fallback, bool report) {
    const std::string range = "an integer from " + toString(min) + " to " + toString(max);
    // Only the integer kind passes; a real such as 3.0 is refused rather than converted.
    if (reportKind(value, file, key, range.c_str(), value.getType() == ct::Value::Type::Integer,
                   toString(fallback), report)) {
        return fallback;
    }
    // The range is tested on the 64-bit number, before narrowing. Otherwise 4294967297 could wrap
    // to 1 and pass as valid.
    const int64_t number = value.asInt64();
    if (number < min || number > max) {
        if (report) {
            ct::logContentError(file, key,
                                std::to_string(number) + " is out of range, expected " + range +
                                    "; using " + toString(fallback));
        }
        return fallback;
    }
    return static_cast<int>(number);
}

// Integers are welcome as well as reals, so an entry written as 2 reads as 2.0.
float readPositive(const ct::Value& value, std::string_view file, std::string_view key,
                   float fallback, bool report) {
    const bool number =
        value.getType() == ct::Value::Type::Integer || value.getType() == ct::Value::Type::Real;
    if (reportKind(value, file, key, "a number greater than 0", number, formatNumber(fallback),
                   report)) {
        return fallback;
    }
    const double read = value.getType() == ct::Value::Type::Integer
                            ? static_cast<double>(value.asInt64())
                            : value.asDouble();
    // Also what a float cannot hold: 1e-50 would be 0, 1e50 infinite.
    const auto narrowed = static_cast<float>(read);
    // The sign is tested on the narrowed value because that is what the caller receives. Writing
    // it as !(x > 0) turns away zero, negatives and NaN alike.
    if (!std::isfinite(read) || !std::isfinite(narrowed) || !(narrowed > 0)) {
        if (report) {
            ct::logContentError(file, key,
                                formatNumber(read) +
                                    " is out of range, expected a number greater than 0; using " +
                                    formatNumber(fallback));
        }
        return fallback;
    }
    return narrowed;
}

// 20240229 splits into 2024, 2 and 29 and passes, since February has 29 days that year; 20230229
// fails against 28. Zero and negative input fail on the year.
bool isCalendarDate(long long yyyymmdd) {
    const long long year = yyyymmdd / 10000;
    const long long month = yyyymmdd / 100 % 100;
    const long long day = yyyymmdd % 100;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Indexing by month is valid only after the range test above, so the day's upper limit has to
    // be checked last.
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

int readDate(const ct::Value& value, std::string_view file, std::string_view key, int fallback,
             bool report) {
    if (reportKind(value, file, key, "a date yyyymmdd", value.getType() == ct::Value::Type::Integer,
                   toString(fallback), report)) {
        return fallback;
    }
    if (!isCalendarDate(value.asInt64())) {
        if (report) {
            ct::logContentError(file, key,
                                std::to_string(value.asInt64()) +
                                    " is not a date yyyymmdd; using " + toString(fallback));
        }
        return fallback;
    }
    // The cast loses nothing: the largest date accepted is 99991231, which fits an int.
    return static_cast<int>(value.asInt64());
}

bool readOptionalBool(const ct::Value& value, std::string_view file, std::string_view key,
                      bool fallback, bool report) {
    // Must come before reportKind, which would log an absent entry as missing.
    if (value.isNull()) {
        return fallback;
    }
    // An integer 0 or 1 is not taken for a bool; it is logged and the fallback is used.
    if (reportKind(value, file, key, "a bool", value.getType() == ct::Value::Type::Bool,
                   fallback ? "true" : "false", report)) {
        return fallback;
    }
    return value.asBool();
}
