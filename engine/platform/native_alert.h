#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ct {

// The platform's own alert box: a title, a message and one button that closes it. Showing one
// returns at once and nothing is reported back.
struct NativeAlert {
    std::string title;
    std::string message;
    bool operator==(const NativeAlert&) const = default;
};

// Who shows alerts: a windowed backend's dialog, or a recorder. With none, alerts go to the log.
using NativeAlertPresenter = std::function<void(const NativeAlert&)>;
// Answers the previous presenter.
NativeAlertPresenter setNativeAlertPresenter(NativeAlertPresenter presenter);

// Message first, as the game's calls read: showNativeAlert("Success", "Use Clock").
void showNativeAlert(std::string_view message, std::string_view title);

// Keeps every alert shown while it lives (headless runs, tests, the automation driver), and
// puts back the previous presenter when it goes.
class NativeAlertRecorder {
  public:
    NativeAlertRecorder();
    ~NativeAlertRecorder();
    NativeAlertRecorder(const NativeAlertRecorder&) = delete;
    NativeAlertRecorder& operator=(const NativeAlertRecorder&) = delete;

    [[nodiscard]] const std::vector<NativeAlert>& getAlerts() const { return _alerts; }
    void clear() { _alerts.clear(); }

  private:
    NativeAlertPresenter _previous;
    std::vector<NativeAlert> _alerts;
};

}  // namespace ct
