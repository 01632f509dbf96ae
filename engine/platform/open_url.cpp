#include "ct/platform/open_url.h"

#include <utility>

#include "ct/base/log.h"

namespace ct {
namespace {

URLOpener& opener() {
    static URLOpener current;
    return current;
}

}  // namespace

URLOpener setURLOpener(URLOpener next) {
    return std::exchange(opener(), std::move(next));
}

void openURL(std::string_view url) {
    if (opener()) {
        // A copy: the opener may replace itself while it runs.
        URLOpener open = opener();
        open(url);
        return;
    }
    logLevel(LogLevel::Info, "open URL: %.*s", static_cast<int>(url.size()), url.data());
}

}  // namespace ct
