#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ct {

// Who opens web addresses: the desktop's browser, or a recording one (headless). With none,
// addresses go to the log.
using URLOpener = std::function<void(std::string_view url)>;
// Answers the previous opener.
URLOpener setURLOpener(URLOpener opener);

// Asks the platform to open `url` (a store page, say). Returns at once; nothing is reported
// back, as on the phone, where the app only hands the address to the system.
void openURL(std::string_view url);

}  // namespace ct
