#pragma once

#include "engine/events/event_dispatcher.h"
#include "engine/events/touch.h"
#include "engine/events/touch_listener.h"
