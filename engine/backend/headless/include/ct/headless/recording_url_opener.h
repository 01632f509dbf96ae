#pragma once

#include <string>
#include <vector>

#include "ct/platform/open_url.h"

namespace ct {

// Keeps every address asked for while it lives (headless runs, tests, the automation driver),
// and puts back the previous opener when it goes.
class RecordingURLOpener {
  public:
    RecordingURLOpener();
    ~RecordingURLOpener();
    RecordingURLOpener(const RecordingURLOpener&) = delete;
    RecordingURLOpener& operator=(const RecordingURLOpener&) = delete;

    [[nodiscard]] const std::vector<std::string>& getURLs() const { return _urls; }
    void clear() { _urls.clear(); }

  private:
    URLOpener _previous;
    std::vector<std::string> _urls;
};

}  // namespace ct
