#pragma once

// The scene graph: scenes, layers, sprites, labels, shapes, clipping and grid nodes.
//
//     ct::Scene* scene = ct::Scene::create();
//     ct::Sprite* girl = ct::Sprite::create("girl.png");  // a missing file logs, never null
//     girl->setPosition(320, 480);
//     scene->addChild(girl, 1, "girl");
//     scene->addChild(ct::Label::createWithSystemFont("Hello", "Arial", 24), 2);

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
