#pragma once

#include "engine/scene/component.h"
#include "engine/scene/node.h"
#include "engine/scene/renderer.h"
#include "engine/scene/scene.h"
