#pragma once

// Widgets: buttons, image views, texts, panels, page views, loading bars.
//
//     ct::ui::Button* start = ct::ui::Button::create("start.png", "start_pressed.png");
//     start->setTitleText("Start");
//     start->addTouchEventListener([](ct::Ref*, ct::ui::TouchEventType type) {
//         ct::log(type == ct::ui::TouchEventType::Ended ? "tapped" : "touched");
//     });

#include "ct/ui/button.h"
#include "ct/ui/char_map_label.h"
#include "ct/ui/image_view.h"
#include "ct/ui/loading_bar.h"
#include "ct/ui/page_view.h"
#include "ct/ui/panel.h"
#include "ct/ui/text.h"
#include "ct/ui/widget.h"
