#pragma once
// The log of a drive session: every line still goes to standard error, and is kept for `log`.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "ct/base/log.h"

namespace chronotap {

// Takes the log over while alive; lines are kept until the next take().
class LogRecorder {
  public:
    // Keeps at most `keep` lines between takes, the newest.
    explicit LogRecorder(size_t keep = SIZE_MAX);
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    struct Line {
        ct::LogLevel level;
        std::string text;
    };
    // The lines since the last take, oldest first.
    [[nodiscard]] std::vector<Line> take();

  private:
    ct::LogSink _previous;
    std::mutex _mutex;  // effect loads may log from worker threads
    std::deque<Line> _lines;
    size_t _keep;
};

}  // namespace chronotap
