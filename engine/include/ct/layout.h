#pragma once

// Layout files (node trees made in the editor) and their timelines.
//
//     ct::Node* root = ct::LayoutLoader::createNode("FrontLayer.csb");
//     ct::Timeline* timeline = ct::LayoutLoader::createTimeline("FrontLayer.csb");
//     root->runAction(timeline);
//     timeline->gotoFrameAndPlay(0, false);
//     scene->addChild(root);

#include "ct/layout/layout_loader.h"
#include "ct/layout/timeline.h"
