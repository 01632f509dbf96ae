#pragma once

#include "ct/scene/clipping_node.h"
#include "ct/scene/color_layer.h"
#include "ct/scene/component.h"
#include "ct/scene/font_metrics.h"
#include "ct/scene/grid_node.h"
#include "ct/scene/label.h"
#include "ct/scene/node.h"
#include "ct/scene/picture.h"
#include "ct/scene/renderer.h"
#include "ct/scene/scene.h"
#include "ct/scene/shape_node.h"
#include "ct/scene/sprite.h"
