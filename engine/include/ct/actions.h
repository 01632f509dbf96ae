#pragma once

#include "ct/actions/action.h"
#include "ct/actions/action_manager.h"
#include "ct/actions/ripple.h"
#include "ct/actions/scheduler.h"
