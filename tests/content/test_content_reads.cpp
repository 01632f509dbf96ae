// Every property list in res/ reads cleanly with the engine's own reader, with the value kinds
// the game's strict lookups expect.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ct/storage/property_list.h"
#include "support/engine_fixture.h"
#include "support/res_files.h"

namespace ct {
namespace {

namespace fs = std::filesystem;

// Property lists are parsed from the content folder, and a log line captured while reading counts
// as a failure. Both tests get the folder here and read through readClean: one goes over every
// .plist file, the other looks into the level and speech files and compares the kinds of their
// fields.
fs::path resFolder() {
    const char* res = std::getenv("CHRONOTAP_RES");
    return res ? fs::path(res) : fs::path("res");
}

// ADD_FAILURE does not stop the test, so the map is returned even after a logged line; callers
// check for an empty one themselves.
ValueMap readClean(const fs::path& file) {
    test::LogCapture log;
    ValueMap map = PropertyList::readFile(file.string());
    for (const auto& line : log.lines()) {
        ADD_FAILURE() << file << ": " << line.text;
    }
    return map;
}

TEST(ContentReads, EveryPropertyListInResReadsWithoutALogLine) {
    const std::vector<fs::path> files = test::filesWithExtension(resFolder(), ".plist");
    // With no files the loop below would pass without having read anything.
    ASSERT_FALSE(files.empty()) << "no property lists under " << resFolder();
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        EXPECT_FALSE(readClean(file).empty());
    }
}

TEST(ContentReads, LevelEntriesAndVoicesHaveTheKindsTheGameRequires) {
    const ValueMap levels = readClean(resFolder() / "levelConfigration.plist");
    ASSERT_FALSE(levels.empty());
    for (const auto& [name, entry] : levels) {
        SCOPED_TRACE(name);
        const ValueMap& fields = entry.asValueMap();
        EXPECT_NE(require(fields, "map", name, Value::Type::String), nullptr);
        EXPECT_NE(require(fields, "lock", name, Value::Type::List), nullptr);
        EXPECT_NE(require(fields, "LastLevelFlag", name, Value::Type::Bool), nullptr);
        const Value* times = require(fields, "times", name, Value::Type::List);
        // The loop dereferences this pointer, so a null must end the test here; the fields above
        // are only checked for presence and kind. An empty list passes, as only existing elements
        // are compared.
        ASSERT_NE(times, nullptr);
        for (const Value& points : times->asValueList()) {
            EXPECT_EQ(points.getType(), Value::Type::Integer);
        }
    }

    const ValueMap speech = readClean(resFolder() / "girl" / "speech_0.plist");
    ASSERT_FALSE(speech.empty());
    for (const auto& [line, voices] : speech) {
        // Each spoken line holds a map with the keys 0, 1 and 2, and each of those is again a map
        // with an interval and a sound.
        for (const char* sound : {"0", "1", "2"}) {
            const Value* voice = require(voices.asValueMap(), sound, line, Value::Type::Map);
            ASSERT_NE(voice, nullptr) << line << "/" << sound;
            EXPECT_EQ(lookup(voice->asValueMap(), "interval").getType(), Value::Type::Integer);
            EXPECT_EQ(lookup(voice->asValueMap(), "sound").getType(), Value::Type::String);
        }
    }
}

}  // namespace
}  // namespace ct
