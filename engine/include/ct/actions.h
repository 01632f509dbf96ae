#pragma once

// Actions run on nodes, and per-frame callbacks.
//
//     node->runAction(ct::Sequence::create({ct::MoveTo::create(0.5, ct::Vec2(100, 200)),
//                                           ct::DelayTime::create(1.0),
//                                           ct::CallFunc::create([] { ct::log("arrived"); })}));
//     node->runAction(ct::RepeatForever::create(ct::Blink::create(1.0, 2)));
//     node->scheduleOnce([](float) { ct::log("later"); }, 2.0f, "later");

#include "ct/actions/action.h"
#include "ct/actions/action_manager.h"
#include "ct/actions/ripple.h"
#include "ct/actions/scheduler.h"
