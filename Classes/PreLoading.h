#pragma once

#include <string>
#include <vector>

#include "ct/base.h"

// Preloads every sound the game plays, so that no first play waits for its file: the voices
// of every girl status, then the effects and the music.
class PreLoading {
  public:
    static constexpr const char* kGirlConfigFile = "girlconfig.plist";

    // What loadVoice and loadEffect load, the voices and effects decoded as one batch; true
    // (it always is).
    bool loading();
    // The 11 effects, then the 7 music files, in their fixed order.
    bool loadEffect();
    // Every voice of every speech file a girl status names.
    bool loadVoice();
    // Preloads the voices of one speech file (line -> {"0": voice entry, "1": ...}).
    void findvoice(const ct::ValueMap& speech);

    static const std::vector<std::string>& effectFiles();
    static const std::vector<std::string>& musicFiles();

  private:
    // The voice files every girl status names, in the order of the statuses and their lines
    // (missing or bad entries logged and skipped).
    static std::vector<std::string> voiceFiles();
    static void preloadMusic();
    // The voice files of one speech file, in its order; `file` names it in content errors.
    static void collectVoices(const ct::ValueMap& speech, const std::string& file,
                              std::vector<std::string>& voices);
};
