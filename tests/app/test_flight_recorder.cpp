// Where a windowed session records itself: beside its store, the newest recordings kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_recording.h"
#include "support/scratch_folder.h"

namespace chronotap {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(FlightRecorderTest, ASessionRecordsBesideItsStoreAndTheOldestGoBeyondTwenty) {
    const ct::test::ScratchFolder scratch("chronotap-flight");
    const fs::path recordings = scratch.path() / "recordings";
    fs::create_directories(recordings);
    // 24 earlier sessions, named by their start times, and a file of the player's own.
    for (int i = 0; i < 24; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "20260101-0000%02d-000-1.jsonl", i);
        std::ofstream(recordings / name) << "{}\n";
    }
    std::ofstream(recordings / "notes.txt") << "mine\n";

    const std::string path = flightRecordingPath((scratch.path() / "store.sqlite").string());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), recordings);
    EXPECT_EQ(fs::path(path).extension(), ".jsonl");
    EXPECT_GT(fs::path(path).filename().string(), "20260101-000023-000-1.jsonl") << "sorts last";
    const std::vector<std::string> left = names(recordings);
    // Nineteen, so that with the new one there are twenty: the five oldest are gone, and the
    // player's own file stays.
    ASSERT_EQ(left.size(), kFlightRecordingsKept);
    EXPECT_EQ(left.front(), "20260101-000005-000-1.jsonl");
    EXPECT_EQ(left[left.size() - 2], "20260101-000023-000-1.jsonl");
    EXPECT_EQ(left.back(), "notes.txt");
}

TEST(FlightRecorderTest, AStoreInMemoryOrAFolderThatCannotBeMadeRecordsNothing) {
    EXPECT_EQ(flightRecordingPath(":memory:"), "");
    const ct::test::ScratchFolder scratch("chronotap-flight");
    std::ofstream(scratch.path() / "recordings") << "a file where the folder would be\n";
    EXPECT_EQ(flightRecordingPath((scratch.path() / "store.sqlite").string()), "");
}

}  // namespace
}  // namespace chronotap
