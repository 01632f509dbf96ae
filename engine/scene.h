#pragma once

#include "engine/scene/clipping_node.h"
#include "engine/scene/color_layer.h"
#include "engine/scene/component.h"
#include "engine/scene/font_metrics.h"
#include "engine/scene/grid_node.h"
#include "engine/scene/label.h"
#include "engine/scene/node.h"
#include "engine/scene/picture.h"
#include "engine/scene/renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/shape_node.h"
#include "engine/scene/sprite.h"
