#pragma once

#include "ct/layout/layout_loader.h"
#include "ct/layout/timeline.h"
