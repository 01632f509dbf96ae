#pragma once

// Sound effects and background music, played through the backend installed.
//
//     ct::AudioEngine* audio = ct::AudioEngine::getInstance();
//     audio->preloadEffects({"sounds/tap.mp3", "sounds/win.mp3"});
//     audio->playBackgroundMusic("sounds/theme.mp3");  // loops by default
//     const unsigned tap = audio->playEffect("sounds/tap.mp3");
//     audio->stopEffect(tap);

#include "ct/audio/audio_engine.h"
