/*
 * Records URLs instead of opening them: while the object lives its callback is installed, and
 * destruction puts the previous opener back.
 */
#include "ct/headless/recording_url_opener.h"

#include <utility>

namespace ct {

RecordingURLOpener::RecordingURLOpener() {
    _previous = setURLOpener([this](std::string_view url) { _urls.emplace_back(url); });
}

RecordingURLOpener::~RecordingURLOpener() {
    setURLOpener(std::move(_previous));
}

}  // namespace ct
