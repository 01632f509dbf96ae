#pragma once
// The string constants every source file of the game shares. Each translation unit that
// includes this header carries its own copy (namespace-scope constexpr has internal linkage).

#include "ContentSchema.h"

// The store page is a build setting: CHRONOTAP_STORE_PAGE_URL in Classes/CMakeLists.txt.
#ifndef CHRONOTAP_STORE_PAGE_URL
#error "CHRONOTAP_STORE_PAGE_URL is defined by the build (Classes/CMakeLists.txt)"
#endif

// Web address of the app's store page, opened when the player agrees to rate the game.
constexpr const char kStorePageUrl[] = CHRONOTAP_STORE_PAGE_URL;

// Keys of a girl status file.
constexpr const char kBlinkKey[] = "blink";
constexpr const char kSpeakKey[] = "speak";
constexpr const char kTextBackgroundKey[] = "textbackground";
// The speech file with her lines; the empty text means she has none.
constexpr const char kSpeakContentKey[] = "speakcontent";
constexpr const char kCsbFileKey[] = "csbfile";

// Keys of a voice entry of a speech file.
constexpr const char kSoundKey[] = "sound";
constexpr const char* kIntervalKey = content::kSpeechInterval.key;

// Key of a game-over entry: the text shown.
constexpr const char kContentKey[] = "content";
