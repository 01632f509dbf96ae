#pragma once

// The scene manager, transitions, the application delegate and the host's services.
//
//     ct::SceneManager* manager = ct::SceneManager::getInstance();
//     manager->setDesignResolutionSize(640, 960, ct::ResolutionPolicy::FixedWidth);
//     manager->setAnimationInterval(1.0 / 60);
//     manager->runWithScene(ct::Scene::create());
//     manager->replaceScene(ct::TransitionFade::create(0.5, nextScene));

#include "ct/platform/application.h"
#include "ct/platform/clock.h"
#include "ct/platform/covered_pictures.h"
#include "ct/platform/native_alert.h"
#include "ct/platform/open_url.h"
#include "ct/platform/platform.h"
#include "ct/platform/scene_manager.h"
#include "ct/platform/static_method_lookup.h"
#include "ct/platform/transition.h"
#include "ct/platform/view.h"
