#pragma once

#include "ct/events/event_dispatcher.h"
#include "ct/events/touch.h"
#include "ct/events/touch_listener.h"
