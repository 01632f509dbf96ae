/*
 * Checks how file names are turned into full paths: the order of the search paths, the resource
 * directory, remembered answers, logging of misses, and reading text and property lists through
 * the same lookup. FileSearch is a shared instance that outlives each test, so the fixture clears
 * its paths and cache before and after a test and puts the resource directory back. Files are
 * written into a scratch tree with write(), and expected paths are built with at(), so results are
 * compared as exact absolute strings.
 */
#include "ct/storage/file_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/engine_fixture.h"
#include "support/scratch_folder.h"

namespace ct {
namespace {

namespace fs = std::filesystem;

// A scratch tree: first/, second/ and res/ (the resource directory), each with some files.
class FileSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = scratch.path();
        files = FileSearch::getInstance();
        // Read before the instance is pointed at the scratch tree, or TearDown would have nothing
        // to put back.
        savedResources = files->getResourceDirectory();
        files->setSearchPaths({});
        files->setResourceDirectory((root / "res").string());
        // The cache also remembers which misses were reported, so one left from an earlier test
        // could hide a log line expected here.
        files->purgeCache();
        write("first/both.txt", "first");
        write("second/both.txt", "second");
        write("second/only_second.txt", "only");
        write("res/se_kick.mp3", "kick");
        write("res/sub/deep.txt", "deep");
    }
    void TearDown() override {
        files->setSearchPaths({});
        files->setResourceDirectory(savedResources);
        files->purgeCache();
    }

    // Parent folders are created as needed. The temporary stream closes at the end of its
    // statement, so the text is in the file before the next lookup.
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    std::string at(const std::string& relative) const { return (root / relative).string(); }

    test::ScratchFolder scratch{"ct-files"};
    fs::path root;
    FileSearch* files = nullptr;
    std::string savedResources;
};

TEST_F(FileSearchTest, TheFirstSearchPathWithTheFileWins) {
    files->setSearchPaths({at("first"), at("second")});
    EXPECT_EQ(files->fullPathForFilename("both.txt"), at("first/both.txt"));
    EXPECT_EQ(files->fullPathForFilename("only_second.txt"), at("second/only_second.txt"));
    EXPECT_EQ(files->getStringFromFile("both.txt"), "first");

    files->setSearchPaths({at("second"), at("first")});
    EXPECT_EQ(files->fullPathForFilename("both.txt"), at("second/both.txt"));
}

TEST_F(FileSearchTest, AddedPathsGoBehindTheExistingOnesUnlessAskedToGoInFront) {
    files->setSearchPaths({at("first")});
    files->addSearchPath(at("second"));
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{at("first"), at("second")}));
    EXPECT_EQ(files->fullPathForFilename("both.txt"), at("first/both.txt"));

    // The path is already in the list at the back, so this shows that a repeated path still takes
    // the front place.
    files->addSearchPath(at("second"), true);
    EXPECT_EQ(files->getSearchPaths().front(), at("second"));
    EXPECT_EQ(files->fullPathForFilename("both.txt"), at("second/both.txt"));
}

TEST_F(FileSearchTest, ResPointsAtTheResourceDirectory) {
    // "res" stands for the directory set in SetUp, not for a folder under the working directory,
    // which this test leaves alone.
    files->addSearchPath("res");
    EXPECT_EQ(files->fullPathForFilename("se_kick.mp3"), at("res/se_kick.mp3"));
    EXPECT_EQ(files->fullPathForFilename("sub/deep.txt"), at("res/sub/deep.txt"));

    files->setSearchPaths({"res/sub"});
    EXPECT_EQ(files->fullPathForFilename("deep.txt"), at("res/sub/deep.txt"));
}

TEST_F(FileSearchTest, OtherRelativePathsStartAtTheWorkingDirectory) {
    // The working directory belongs to the whole process and must be restored. The check in
    // between is an EXPECT, which does not return early, so the restore is reached.
    const fs::path saved = fs::current_path();
    fs::current_path(root);
    files->setSearchPaths({"second"});
    EXPECT_EQ(files->fullPathForFilename("only_second.txt"), at("second/only_second.txt"));
    fs::current_path(saved);
}

TEST_F(FileSearchTest, ANameFoundNowhereIsLoggedOnce) {
    files->setSearchPaths({at("first"), "res"});
    test::LogCapture log;
    EXPECT_EQ(files->fullPathForFilename("bgm_missing.mp3"), "");
    EXPECT_EQ(files->fullPathForFilename("bgm_missing.mp3"), "");
    EXPECT_TRUE(files->getStringFromFile("bgm_missing.mp3").empty());
    EXPECT_TRUE(files->getValueMapFromFile("bgm_missing.mp3").empty());
    // Four lookups through three methods share one report, so a miss is remembered by name and not
    // by method.
    ASSERT_EQ(log.count("bgm_missing.mp3"), 1);
    EXPECT_TRUE(log.contains(at("first")));
    EXPECT_TRUE(log.contains(at("res")));

    // Asking whether a file exists is a question, not a failed load, so it logs nothing.
    EXPECT_FALSE(files->isFileExist("other_missing.mp3"));
    EXPECT_EQ(log.count("other_missing.mp3"), 0);

    files->purgeCache();
    EXPECT_EQ(files->fullPathForFilename("bgm_missing.mp3"), "");
    EXPECT_EQ(log.count("bgm_missing.mp3"), 2);
}

TEST_F(FileSearchTest, AFileAddedLaterIsFoundOnTheNextLookup) {
    files->setSearchPaths({at("first")});
    test::LogCapture log;
    // This miss must not be kept as an answer: the same name is asked again without a purge.
    EXPECT_FALSE(files->isFileExist("late.txt"));
    write("first/late.txt", "late");
    EXPECT_EQ(files->fullPathForFilename("late.txt"), at("first/late.txt"));
}

TEST_F(FileSearchTest, ChangingThePathsForgetsEarlierAnswers) {
    files->setSearchPaths({at("first")});
    EXPECT_EQ(files->fullPathForFilename("both.txt"), at("first/both.txt"));
    files->setSearchPaths({at("second")});
    // first/both.txt still exists, so a remembered answer would go unnoticed by anything but this
    // comparison.
    EXPECT_EQ(files->fullPathForFilename("both.txt"), at("second/both.txt"));
    files->setResourceDirectory(at("second"));
    files->setSearchPaths({"res"});
    EXPECT_EQ(files->fullPathForFilename("both.txt"), at("second/both.txt"));
}

TEST_F(FileSearchTest, AbsoluteNamesAndDirectories) {
    test::LogCapture log;
    // No search paths are set here, so an absolute name has to work without them.
    EXPECT_EQ(files->fullPathForFilename(at("second/both.txt")), at("second/both.txt"));
    EXPECT_EQ(files->fullPathForFilename(at("second/nothing.txt")), "");
    EXPECT_EQ(log.count("nothing.txt"), 1);
    files->setSearchPaths({root.string()});
    EXPECT_FALSE(files->isFileExist("first"));  // a directory is not a file
    // Joined to the search path, an empty name would give the root folder itself.
    EXPECT_EQ(files->fullPathForFilename(""), "");
}

TEST_F(FileSearchTest, PropertyListsAreReadThroughTheSearchPaths) {
    write("res/girlconfig.plist",
          "<plist><dict><key>status_0_0_0</key><string>girl_0_0_0.plist</string></dict>"
          "</plist>");
    files->addSearchPath("res");
    const ValueMap map = files->getValueMapFromFile("girlconfig.plist");
    EXPECT_EQ(lookup(map, "status_0_0_0").asString(), "girl_0_0_0.plist");
}

}  // namespace
}  // namespace ct
