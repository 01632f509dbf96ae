#include "driver_scenes.h"

#include "engine/platform/application.h"

namespace chronotap {

DriverScenes::DriverScenes() = default;
DriverScenes::~DriverScenes() = default;

bool DriverScenes::start(const DriverStart& start, std::string& error) {
    switch (start.kind) {
        case DriverStart::Kind::Launch:
            error = "The launch sequence (AppDelegate) is not part of this build yet.";
            return false;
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
