/*
 * Installs an alert presenter that captures this object, so the destructor must put the previous
 * one back before the list dies.
 */
#include "ct/headless/recording_native_alert_presenter.h"

#include <utility>

namespace ct {

RecordingNativeAlertPresenter::RecordingNativeAlertPresenter() {
    _previous =
        setNativeAlertPresenter([this](const NativeAlert& alert) { _alerts.push_back(alert); });
}

RecordingNativeAlertPresenter::~RecordingNativeAlertPresenter() {
    setNativeAlertPresenter(std::move(_previous));
}

}  // namespace ct
