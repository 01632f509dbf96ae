/*
 * Installs itself as the log sink, prints each line to standard error and queues it under a mutex
 * until take() empties the queue; the destructor puts the former sink back.
 */
#include "driver_recorders.h"

#include <cstdio>
#include <iterator>

namespace chronotap {

LogRecorder::LogRecorder(size_t keep) : _keep(keep) {
    _previous = ct::setLogSink([this](ct::LogLevel level, std::string_view text) {
        std::fprintf(stderr, "[%s] %.*s\n", ct::toString(level), static_cast<int>(text.size()),
                     text.data());
        const std::lock_guard lock(_mutex);
        // With _keep at 3 and three lines held, the oldest goes before the new one is added.
        if (!_lines.empty() && _lines.size() >= _keep) {
            _lines.pop_front();
        }
        _lines.push_back({level, std::string(text)});
    });
}

LogRecorder::~LogRecorder() {
    ct::setLogSink(std::move(_previous));
}

std::vector<LogRecorder::Line> LogRecorder::take() {
    const std::lock_guard lock(_mutex);
    std::vector<Line> lines(std::make_move_iterator(_lines.begin()),
                            std::make_move_iterator(_lines.end()));
    _lines.clear();
    return lines;
}

}  // namespace chronotap
