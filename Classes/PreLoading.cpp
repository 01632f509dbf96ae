/*
 * Gathers the names of the game's sounds and hands them to the audio engine. Effects and music
 * come from two fixed lists. Voices are found by following names from file to file: the girl
 * config names a status file, that one names a speech file, and the speech file holds the voice
 * names line by line. voiceFiles walks this chain and collectVoices reads its last link; a bad
 * entry is skipped and the walk goes on.
 */
#include "PreLoading.h"

#include "ContentHelpers.h"
#include "GameConstants.h"
#include "ct/audio.h"
#include "ct/base.h"

const std::vector<std::string>& PreLoading::effectFiles() {
    static const std::vector<std::string> files = {
        "se_album.mp3",
        "se_bottun.mp3",
        "se_capsule.mp3",
        "se_clear.mp3",
        "se_kick.mp3",
        "se_ng.mp3",
        "se_panel_open.mp3",
        "se_punch.mp3",
        "se_timemachine.mp3",
        "se_timemachine_after.mp3",
        "se_timemachine_before.mp3",
    };
    return files;
}

const std::vector<std::string>& PreLoading::musicFiles() {
    static const std::vector<std::string> files = {
        "bgm_ending.mp3", "bgm_now1.mp3", "bgm_now2.mp3",   "bgm_now3.mp3",
        "bgm_openig.mp3", "bgm_past.mp3", "bgm_stage7.mp3",
    };
    return files;
}

bool PreLoading::loading() {
    // One batch: the decoding threads share the voices and the effects, started once.
    std::vector<std::string> sounds = voiceFiles();
    // Both calls return the same static vector, so begin and end form a valid range. A list
    // returned by value would give iterators into two different vectors.
    sounds.insert(sounds.end(), effectFiles().begin(), effectFiles().end());
    ct::AudioEngine::getInstance()->preloadEffects(sounds);
    // Music goes through a separate engine call, file by file, so it is not part of the batch
    // above.
    preloadMusic();
    return true;
}

bool PreLoading::loadEffect() {
    // Decoded in parallel; returns when every effect is loaded.
    ct::AudioEngine::getInstance()->preloadEffects(effectFiles());
    preloadMusic();
    return true;
}

void PreLoading::preloadMusic() {
    ct::AudioEngine* audio = ct::AudioEngine::getInstance();
    for (const std::string& music : musicFiles()) {
        audio->preloadBackgroundMusic(music);
    }
}

bool PreLoading::loadVoice() {
    // Voices shared by several lines are loaded once: the engine skips a file it has been
    // handed already.
    ct::AudioEngine::getInstance()->preloadEffects(voiceFiles());
    return true;
}

// Reads the girl config once, then a status file and a speech file for each status that has them.
// Names are not made unique: two statuses with the same speech file add its voices twice.
std::vector<std::string> PreLoading::voiceFiles() {
    ct::ValueMap girlConfig;
    loadConfig(girlConfig, kGirlConfigFile);
    // Gathered first and loaded as one batch, so that decoding runs in parallel.
    std::vector<std::string> voices;
    // Three values for each of three parts give 27 keys, the personality changing fastest: (0, 0,
    // 0), (0, 0, 1), (0, 0, 2), (0, 1, 0) and so on.
    for (int faces = 0; faces <= 2; ++faces) {
        for (int body = 0; body <= 2; ++body) {
            for (int personality = 0; personality <= 2; ++personality) {
                const std::string key = getStatusString(faces, body, personality);
                const auto status = girlConfig.find(key);
                if (status == girlConfig.end()) {
                    // A content fault: shown without --verbose too.
                    ct::logLevel(ct::LogLevel::Warning, "value %s not found at girlconfig.plist ",
                                 key.c_str());
                    continue;
                }
                // The type is tested first, so the text is read only from a string value.
                if (status->second.getType() != ct::Value::Type::String ||
                    status->second.asString().empty()) {
                    ct::logContentError(kGirlConfigFile, key, "expected a status file name");
                    continue;
                }
                const std::string statusFile = status->second.asString();
                ct::ValueMap statusInfo;
                loadConfig(statusInfo, statusFile);
                const ct::Value* speakContent =
                    ct::require(statusInfo, kSpeakContentKey, statusFile, ct::Value::Type::String);
                if (!speakContent || speakContent->asString().empty()) {
                    continue;
                }
                const std::string speechFile = speakContent->asString();
                ct::ValueMap speech;
                loadConfig(speech, speechFile);
                collectVoices(speech, speechFile, voices);
            }
        }
    }
    return voices;
}

// The caller passes a speech file already parsed, without its name, so content errors show the
// fixed text "speech file" instead.
void PreLoading::findvoice(const ct::ValueMap& speech) {
    std::vector<std::string> voices;
    collectVoices(speech, "speech file", voices);
    ct::AudioEngine::getInstance()->preloadEffects(voices);
}

// Appends to `voices` and leaves what is there, which lets voiceFiles gather all statuses in one
// vector.
void PreLoading::collectVoices(const ct::ValueMap& speech, const std::string& file,
                               std::vector<std::string>& voices) {
    for (const auto& [line, value] : speech) {
        if (value.getType() != ct::Value::Type::Map) {
            ct::logContentError(file, line, "expected a dict of voice entries by sound value");
            continue;
        }
        const ct::ValueMap& bySound = value.asValueMap();
        // Counting up gives numeric order whatever order the map has, "2" before "10". A line with
        // the keys "0" and "1" has size 2, so i takes 0 and 1.
        for (std::size_t i = 0; i < bySound.size(); ++i) {
            // Names the entry in content errors: line "a" with i = 1 gives "a.1".
            const std::string soundKey = line + "." + std::to_string(i);
            const auto entry = bySound.find(std::to_string(i));
            if (entry == bySound.end()) {
                // Sound values run from "0" without gaps; a gap loses that voice only.
                ct::logContentError(file, soundKey,
                                    "missing (sound values must run from 0 without gaps)");
                continue;
            }
            if (entry->second.getType() != ct::Value::Type::Map) {
                ct::logContentError(file, soundKey, "expected a voice entry (dict)");
                continue;
            }
            const ct::Value& sound = ct::lookup(entry->second.asValueMap(), kSoundKey);
            if (sound.getType() != ct::Value::Type::String || sound.asString().empty()) {
                ct::logContentError(file, soundKey + "." + kSoundKey, "expected a voice file name");
                continue;
            }
            voices.push_back(sound.asString());
        }
    }
}
