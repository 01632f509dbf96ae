#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ct {

// Who opens web addresses: the desktop's browser, or a recorder. With none, addresses go to the
// log.
using URLOpener = std::function<void(std::string_view url)>;
// Answers the previous opener.
URLOpener setURLOpener(URLOpener opener);

// Asks the platform to open `url` (a store page, say). Returns at once; nothing is reported
// back, as on the phone, where the app only hands the address to the system.
void openURL(std::string_view url);

// Keeps every address asked for while it lives (headless runs, tests, the automation driver),
// and puts back the previous opener when it goes.
class URLOpenRecorder {
  public:
    URLOpenRecorder();
    ~URLOpenRecorder();
    URLOpenRecorder(const URLOpenRecorder&) = delete;
    URLOpenRecorder& operator=(const URLOpenRecorder&) = delete;

    [[nodiscard]] const std::vector<std::string>& getURLs() const { return _urls; }
    void clear() { _urls.clear(); }

  private:
    URLOpener _previous;
    std::vector<std::string> _urls;
};

}  // namespace ct
