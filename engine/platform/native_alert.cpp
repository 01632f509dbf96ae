#include "ct/platform/native_alert.h"

#include <utility>

#include "ct/base/log.h"

namespace ct {
namespace {

NativeAlertPresenter& presenter() {
    static NativeAlertPresenter current;
    return current;
}

}  // namespace

NativeAlertPresenter setNativeAlertPresenter(NativeAlertPresenter next) {
    return std::exchange(presenter(), std::move(next));
}

void showNativeAlert(std::string_view message, std::string_view title) {
    const NativeAlert alert{std::string(title), std::string(message)};
    if (presenter()) {
        // A copy: the presenter may replace itself while it shows the alert.
        NativeAlertPresenter show = presenter();
        show(alert);
        return;
    }
    logLevel(LogLevel::Info, "alert \"%s\": %s", alert.title.c_str(), alert.message.c_str());
}

}  // namespace ct
