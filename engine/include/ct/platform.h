#pragma once

#include "ct/platform/application.h"
#include "ct/platform/clock.h"
#include "ct/platform/native_alert.h"
#include "ct/platform/open_url.h"
#include "ct/platform/platform.h"
#include "ct/platform/scene_manager.h"
#include "ct/platform/static_method_lookup.h"
#include "ct/platform/transition.h"
#include "ct/platform/view.h"
