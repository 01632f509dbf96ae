#pragma once

#include "engine/audio/audio_engine.h"
