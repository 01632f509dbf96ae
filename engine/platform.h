#pragma once

#include "engine/platform/application.h"
#include "engine/platform/clock.h"
#include "engine/platform/native_alert.h"
#include "engine/platform/open_url.h"
#include "engine/platform/platform.h"
#include "engine/platform/scene_manager.h"
#include "engine/platform/static_method_lookup.h"
#include "engine/platform/transition.h"
#include "engine/platform/view.h"
