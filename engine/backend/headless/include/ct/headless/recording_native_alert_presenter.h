#pragma once

#include <vector>

#include "ct/platform/native_alert.h"

namespace ct {

// Keeps every alert shown while it lives (headless runs, tests, the automation driver), and
// puts back the previous presenter when it goes.
class RecordingNativeAlertPresenter {
  public:
    RecordingNativeAlertPresenter();
    ~RecordingNativeAlertPresenter();
    RecordingNativeAlertPresenter(const RecordingNativeAlertPresenter&) = delete;
    RecordingNativeAlertPresenter& operator=(const RecordingNativeAlertPresenter&) = delete;

    [[nodiscard]] const std::vector<NativeAlert>& getAlerts() const { return _alerts; }
    void clear() { _alerts.clear(); }

  private:
    NativeAlertPresenter _previous;
    std::vector<NativeAlert> _alerts;
};

}  // namespace ct
