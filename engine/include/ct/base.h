#pragma once

#include "ct/base/geometry.h"
#include "ct/base/log.h"
#include "ct/base/ref.h"
#include "ct/base/text.h"
#include "ct/base/value.h"
