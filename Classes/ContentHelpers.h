#pragma once
// The free functions through which every screen reads content files, builds their keys and
// plays its sound effects.

#include <string>

#include "engine/base/value.h"

// Resolves `fileName` through the file search paths and replaces the dictionary's contents
// with the property list it names; a missing or unreadable file leaves the dictionary empty.
void loadConfig(ct::ValueMap& dictionary, const std::string& fileName);

// "status_" + faces + "_" + body + "_" + personality, e.g. status_2_0_1.
[[nodiscard]] std::string getStatusString(int faces, int body, int personality);

// "economy_" + economy, e.g. economy_2.
[[nodiscard]] std::string getEconomyString(int economy);

// The decimal text of `value`: a minus sign for negative values, no leading zeros.
[[nodiscard]] std::string toString(int value);

// Preloads the effect (a no-op once it is loaded), then plays it once at pitch 1, pan 0, gain 1.
void playEffect(const std::string& fileName);
