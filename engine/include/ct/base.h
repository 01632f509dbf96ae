#pragma once

// References, values, geometry and the log.
//
//     ct::ValueMap level{{"year", ct::Value(2012)}, {"name", ct::Value("Spring")}};
//     const ct::Vec2 middle = ct::Vec2(640, 960) * 0.5f;
//     const ct::Rect box(middle.x - 50, middle.y - 50, 100, 100);
//     const bool inside = box.containsPoint(middle + ct::Vec2(10, 10));
//     ct::log("%s %d %d", level["name"].asString().c_str(), level["year"].asInt(), inside);

#include "ct/base/geometry.h"
#include "ct/base/log.h"
#include "ct/base/processors.h"
#include "ct/base/ref.h"
#include "ct/base/text.h"
#include "ct/base/value.h"
