#pragma once

#include "engine/layout/layout_loader.h"
#include "engine/layout/timeline.h"
