#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ct {

// The platform's own alert box: a title, a message and one button that closes it. Showing one
// returns at once and nothing is reported back.
struct NativeAlert {
    std::string title;
    std::string message;
    bool operator==(const NativeAlert&) const = default;
};

// Who shows alerts: a windowed backend's dialog, or a recording one (headless). With none, alerts
// go to the log.
using NativeAlertPresenter = std::function<void(const NativeAlert&)>;
// Answers the previous presenter.
NativeAlertPresenter setNativeAlertPresenter(NativeAlertPresenter presenter);

// Message first, as the game's calls read: showNativeAlert("Success", "Use Clock").
void showNativeAlert(std::string_view message, std::string_view title);

}  // namespace ct
