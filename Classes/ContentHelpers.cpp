#include "ContentHelpers.h"

#include "GameConstants.h"
#include "engine/audio/audio_engine.h"
#include "engine/storage/file_search.h"
#include "engine/storage/property_list.h"

void loadConfig(ct::ValueMap& dictionary, const std::string& fileName) {
    dictionary.clear();
    const std::string fullPath = ct::FileSearch::getInstance()->fullPathForFilename(fileName);
    if (!fullPath.empty()) {
        dictionary = ct::PropertyList::readFile(fullPath);
    }
}

std::string getStatusString(int faces, int body, int personality) {
    return "status_" + toString(faces) + "_" + toString(body) + "_" + toString(personality);
}

std::string getEconomyString(int economy) {
    return "economy_" + toString(economy);
}

std::string toString(int value) {
    return std::to_string(value);
}

void playEffect(const std::string& fileName) {
    ct::AudioEngine* audio = ct::AudioEngine::getInstance();
    audio->preloadEffect(fileName);
    audio->playEffect(fileName, false, 1.0f, 0.0f, 1.0f);
}
