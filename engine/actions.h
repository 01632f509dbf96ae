#pragma once

#include "engine/actions/action.h"
#include "engine/actions/action_manager.h"
#include "engine/actions/ripple.h"
#include "engine/actions/scheduler.h"
