#pragma once

#include "engine/base/geometry.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/base/text.h"
#include "engine/base/value.h"
