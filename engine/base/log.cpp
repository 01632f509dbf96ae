/*
 * Formats printf-style text and hands it, with its level, to one replaceable sink, which is stderr
 * until another is set. Plain messages, content errors and assertion reports all pass through
 * logMessage, where the minimum level is applied. The sink and the level are function-local
 * statics, built on first use, so logging also works while other static objects are being
 * initialised.
 */
#include "ct/base/log.h"

#include <cstdarg>
#include <cstdio>

namespace ct {
namespace {

void writeToStderr(LogLevel level, std::string_view message) {
    std::fprintf(stderr, "[%s] %.*s\n", toString(level), static_cast<int>(message.size()),
                 message.data());
}

LogSink& sink() {
    static LogSink current = writeToStderr;
    return current;
}

LogLevel& minimumLevel() {
    static LogLevel level = LogLevel::Debug;
    return level;
}

// Text of up to 511 characters is finished in one pass on the stack; longer text is measured by
// that pass and written by a second one.
std::string formatV(const char* format, va_list args) {
    char buffer[512];
    // vsnprintf consumes its va_list, so the first pass works on a copy and leaves args fresh for
    // the second.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    // On an encoding error the raw format string still reaches the log.
    if (needed < 0) {
        return format;
    }
    if (static_cast<size_t>(needed) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(needed));
    }
    // The extra byte is for the terminator vsnprintf writes; the resize below drops it.
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(needed));
    return text;
}

}  // namespace

const char* toString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

// An empty newSink restores stderr, so logMessage keeps something to call. The caller gets the
// previous sink and can put it back later.
LogSink setLogSink(LogSink newSink) {
    LogSink previous = std::move(sink());
    sink() = newSink ? std::move(newSink) : LogSink(writeToStderr);
    return previous;
}

void setMinimumLogLevel(LogLevel level) {
    minimumLevel() = level;
}

void logMessage(LogLevel level, std::string_view message) {
    if (level >= minimumLevel()) {
        sink()(level, message);
    }
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatV(format, args);
    va_end(args);
    logMessage(LogLevel::Info, text);
}

void logLevel(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatV(format, args);
    va_end(args);
    logMessage(level, text);
}

void logContentError(std::string_view file, std::string_view key, std::string_view what) {
    std::string text = "content error: ";
    text.append(file).append(": '").append(key).append("': ").append(what);
    logMessage(LogLevel::Error, text);
}

void reportAssertion(const char* expression, std::string_view message, const char* file,
                     const char* function, int line) {
    std::string text = "assertion failed: ";
    text.append(expression);
    if (!message.empty()) {
        text.append(": ").append(message);
    }
    text.append(" (").append(file).append(", ").append(function).append(", line ");
    text.append(std::to_string(line)).append(")");
    logMessage(LogLevel::Error, text);
}

}  // namespace ct
