#include "driver_scenes.h"

#include "AppDelegate.h"
#include "ZuPlayerInfo.h"
#include "engine/backend/headless/headless_app.h"

namespace chronotap {

DriverScenes::DriverScenes() = default;

DriverScenes::~DriverScenes() {
    if (_delegate) {
        ZuPlayerInfo::destroyInstance();
    }
}

bool DriverScenes::start(const DriverStart& start, std::string& error) {
    switch (start.kind) {
        case DriverStart::Kind::Launch:
            _delegate = std::make_unique<AppDelegate>();
            if (!ct::HeadlessApp::launch(*_delegate)) {
                error = "The launch sequence failed (the log says why).";
                return false;
            }
            return true;
        case DriverStart::Kind::World:
            error = "--start world:" + start.argument +
                    " needs the play field (ZuWorld), which is not part of this build yet.";
            return false;
        case DriverStart::Kind::Level:
            error = "--start level:" + start.argument +
                    " needs the game scene (ZuGameScene), which is not part of this build yet.";
            return false;
    }
    return false;
}

}  // namespace chronotap
