#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ct {

enum class LogLevel { Debug, Info, Warning, Error };

[[nodiscard]] const char* toString(LogLevel level);

// Where log lines go. The default sink writes "[level] message" to standard error.
using LogSink = std::function<void(LogLevel, std::string_view)>;

// Replaces the sink and returns the previous one (tests capture and restore it).
LogSink setLogSink(LogSink sink);
void setMinimumLogLevel(LogLevel level);

void logMessage(LogLevel level, std::string_view message);
// printf-style; the game's own diagnostics use this form ("ZuWorld::ZuTouchItemTouchEvent %d").
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLevel(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A content error: bad or missing data in a file. Never fatal.
void logContentError(std::string_view file, std::string_view key, std::string_view what);

// The non-fatal assertion: logs the message with source file, function and line, then goes on.
void reportAssertion(const char* expression, std::string_view message, const char* file,
                     const char* function, int line);

}  // namespace ct

#define CT_ASSERT(cond, msg)                                                   \
    do {                                                                       \
        if (!(cond)) {                                                         \
            ::ct::reportAssertion(#cond, (msg), __FILE__, __func__, __LINE__); \
        }                                                                      \
    } while (false)
