/*
 * Gathers small helpers for reading property lists, building text keys, playing effects and
 * checking single values. The four read functions pack their arguments into a rule and pass it to
 * readChecked, which picks the matching readValue, logs a broken rule if asked and returns a
 * usable value either way.
 */
#include "ContentHelpers.h"

#include "GameConstants.h"
#include "ct/audio.h"
#include "ct/base.h"
#include "ct/storage.h"

void loadConfig(ct::ValueMap& dictionary, const std::string& fileName) {
    dictionary.clear();
    const std::string fullPath = ct::FileSearch::getInstance()->fullPathForFilename(fileName);
    // An empty path means the search found nothing; the dictionary, already cleared, then stays
    // empty instead of keeping entries of an earlier file.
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

int readInt(const ct::Value& value, std::string_view file, std::string_view key, int min, int max,
            int fallback, bool report) {
    // The rule's own key plays no part here: readValue does not look at it, and readChecked logs
    // the key argument.
    return readChecked(IntegerRule{"", min, max, fallback}, value, file, key, report);
}

float readPositive(const ct::Value& value, std::string_view file, std::string_view key,
                   float fallback, bool report) {
    return readChecked(PositiveRule{"", fallback}, value, file, key, report);
}

int readDate(const ct::Value& value, std::string_view file, std::string_view key, int fallback,
             bool report) {
    return readChecked(DateRule{"", fallback}, value, file, key, report);
}

bool readOptionalBool(const ct::Value& value, std::string_view file, std::string_view key,
                      bool fallback, bool report) {
    return readChecked(OptionalBoolRule{"", fallback}, value, file, key, report);
}
