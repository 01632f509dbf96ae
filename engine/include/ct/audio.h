#pragma once

#include "ct/audio/audio_engine.h"
