#pragma once
// chronotap.drive(line) in a page: the driver's queries on the game running there, with the
// same JSON as --drive; `info` also gives `page_rect`, the frame's [left, top, width, height]
// in CSS pixels, so that a test can turn design points into touches on the page.

#include <string>
#include <string_view>

#include "driver_session.h"

namespace chronotap {

class GameRun;

class PageDriver {
  public:
    explicit PageDriver(GameRun& run) : _session(run) {}
    [[nodiscard]] std::string handle(std::string_view line);

  private:
    DriverSession _session;
};

}  // namespace chronotap
