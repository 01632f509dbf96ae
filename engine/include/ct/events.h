#pragma once

// Touches, touch listeners and the event dispatcher.
//
//     ct::TouchListener* listener = ct::TouchListener::create();
//     listener->setSwallowTouches(true);  // a claimed touch reaches no listener below
//     listener->onTouchBegan = [](ct::Touch* t, ct::Event*) { return t->getLocation().y > 100; };
//     listener->onTouchEnded = [](ct::Touch* t, ct::Event*) { ct::log("%d up", t->getId()); };
//     node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);

#include "ct/events/event_dispatcher.h"
#include "ct/events/touch.h"
#include "ct/events/touch_listener.h"
