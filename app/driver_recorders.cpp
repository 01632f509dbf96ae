/*
 * Puts a sink in place of the current log sink for the recorder's lifetime, copying each line to
 * standard error and to a list that take() empties.
 */
#include "driver_recorders.h"

#include <cstdio>

namespace chronotap {

LogRecorder::LogRecorder() {
    _previous = ct::setLogSink([this](ct::LogLevel level, std::string_view text) {
        std::fprintf(stderr, "[%s] %.*s\n", ct::toString(level), static_cast<int>(text.size()),
                     text.data());
        // Printing stays outside the lock, so it doesn't hold up take().
        const std::lock_guard lock(_mutex);
        _lines.push_back({level, std::string(text)});
    });
}

LogRecorder::~LogRecorder() {
    ct::setLogSink(std::move(_previous));
}

std::vector<LogRecorder::Line> LogRecorder::take() {
    const std::lock_guard lock(_mutex);
    std::vector<Line> lines;
    lines.swap(_lines);
    return lines;
}

}  // namespace chronotap
