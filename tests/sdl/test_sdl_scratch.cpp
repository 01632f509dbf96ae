// The scratch folders of the SDL tests: two runs of one test at the same time (two builds'
// suites side by side) each keep their own files.

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "sdl/sdl_fixture.h"

namespace ct::test {
namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SdlScratchTest, AnotherRunOfTheSameTestKeepsItsFiles) {
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    char signal = 0;
    if (child == 0) {
        // The other run: writes its file, then looks again once this one has set up.
        const auto dir = scratchDirectory();
        std::ofstream(dir / "frame.png") << "other";
        (void)!::write(ready[1], "r", 1);
        (void)!::read(go[0], &signal, 1);
        const bool kept = readAll(dir / "frame.png") == "other";
        std::error_code ignored;
        std::filesystem::remove_all(dir.parent_path(), ignored);  // its own root, made in it
        ::_exit(kept ? 0 : 1);
    }
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    const auto dir = scratchDirectory();
    std::ofstream(dir / "frame.png") << "this";
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the other run's scratch file was removed or overwritten";
    EXPECT_EQ(readAll(dir / "frame.png"), "this");
    for (int fd : {ready[0], ready[1], go[0], go[1]}) {
        ::close(fd);
    }
}

}  // namespace
}  // namespace ct::test
