// The power cut, as SQLite tests itself: the game plays headless on a store whose files go
// through a VFS that knows what a disk would have kept (power_loss_vfs.h). At every write of
// the play-through's store traffic the writer hands the checker the files as a power cut at
// that write would leave them and as a kill would, and at every commit the files as a kill
// leaves them (what the commits that had returned hold). The checker opens each through the
// store: it opens as it is (nothing set aside) and holds every set that had returned, and at
// most the one in flight.
//
// `power_loss_tests --writer FOLDER TO_FD FROM_FD SEED` is the game; without arguments the
// test runs. CHRONOTAP_DURABILITY_SEED repeats the torn sectors of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "autoplay.h"
#include "ct/base/log.h"
#include "ct/storage/key_value_store.h"
#include "durability/power_loss_vfs.h"
#include "game_run.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using ct::KeyValueStore;

constexpr const char* kStoreName = "store.sqlite";
constexpr int kTurns = 2;

std::string g_self;

// What the writer tells the checker; each but Done waits for its answer.
struct Message {
    enum Kind : uint32_t { Write, Commit, Done } kind;
    uint64_t writes;   // through the VFS so far, this one included
    uint64_t commits;  // sets, deletes and resets that had returned
};

bool sendAll(int fd, const void* data, size_t size) {
    return ::write(fd, data, size) == static_cast<ssize_t>(size);
}

bool receiveAll(int fd, void* data, size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n <= 0) {
            return false;
        }
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void makeEmpty(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

// Two play-throughs by the built-in player, the store closed at the end (its checkpoint's
// writes are rounds too).
int runWriter(const fs::path& folder, int toChecker, int fromChecker, unsigned seed) {
    ct::setMinimumLogLevel(ct::LogLevel::Warning);
    const fs::path power = folder / "power";
    const fs::path kill = folder / "kill";
    std::mt19937 random(seed);
    uint64_t commits = 0;
    bool failed = false;
    const auto tell = [&](Message message) {
        char answer = 0;
        if (!sendAll(toChecker, &message, sizeof message) || !receiveAll(fromChecker, &answer, 1)) {
            failed = true;
        }
    };
    ct::test::PowerLossVfs* vfs = nullptr;
    ct::test::PowerLossVfs powerLoss([&](const ct::test::PowerLossVfs::Write& write) {
        makeEmpty(power);
        vfs->writePowerCutImage(write, power, random);
        makeEmpty(kill);
        vfs->writeKillImage(kill);
        tell({Message::Write, write.index, commits});
    });
    vfs = &powerLoss;
    // Called once the write has committed, before the set returns.
    KeyValueStore::setCommitObserver([&](const std::string&) {
        ++commits;
        makeEmpty(kill);
        vfs->writeKillImage(kill);
        tell({Message::Commit, vfs->writes(), commits});
    });

    chronotap::GameRun game;
    chronotap::GameRun::Options options;
    options.storePath = (folder / "live" / kStoreName).string();
    options.javaSide = chronotap::GameRun::JavaSide::Desktop;
    std::string error;
    if (!game.open(std::move(options), error)) {
        std::fprintf(stderr, "the game did not open: %s\n", error.c_str());
        return 3;
    }
    chronotap::RunnerAutoplay autoplay(*game.desktopJavaSide(), kTurns);
    autoplay.start();
    // Far more than two play-throughs take; the player ends the frames once they are done.
    game.runFrames(60ull * 60 * 60);
    const int turns = autoplay.finishedTurns();
    game.close();
    if (turns < kTurns || failed) {
        std::fprintf(stderr, "finished %d play-throughs\n", turns);
        return 4;
    }
    const Message done{Message::Done, vfs->writes(), commits};
    return sendAll(toChecker, &done, sizeof done) ? 0 : 5;
}

using Contents = std::map<std::string, std::string>;

// The store at `folder` opened as the game opens it after the cut: what it holds.
std::optional<Contents> reopen(const fs::path& folder, std::string& problem) {
    const KeyValueStore::OpenResult result = KeyValueStore::open((folder / kStoreName).string());
    if (result != KeyValueStore::OpenResult::Opened) {
        problem = "open gave " + std::to_string(static_cast<int>(result)) + ": " +
                  KeyValueStore::getOpenProblem();
        KeyValueStore::close();
        return std::nullopt;
    }
    Contents contents;
    for (const KeyValueStore::Entry& entry : KeyValueStore::getInstance()->entries()) {
        contents[entry.key] = std::string(ct::toString(entry.type)) + " " + ct::toText(entry);
    }
    KeyValueStore::close();
    for (const auto& file : fs::directory_iterator(folder)) {
        if (file.path().filename().string().find(".broken-") != std::string::npos) {
            problem = "set aside: " + file.path().string();
            return std::nullopt;
        }
    }
    return contents;
}

std::string describe(const Contents& contents) {
    std::string text;
    for (const auto& [key, value] : contents) {
        text += key + "=" + value + "; ";
    }
    return text;
}

unsigned seedFromEnvironment() {
    if (const char* text = std::getenv("CHRONOTAP_DURABILITY_SEED")) {
        return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    }
    return std::random_device{}();
}

TEST(StorePowerLoss, EveryReturnedSetSurvivesAPowerCutAtEveryWriteOfTwoPlayThroughs) {
    const unsigned seed = seedFromEnvironment();
    SCOPED_TRACE("CHRONOTAP_DURABILITY_SEED=" + std::to_string(seed));
    const ct::test::ScratchFolder folder("ct-power-loss");

    int toChecker[2];
    int fromChecker[2];
    ASSERT_EQ(::pipe2(toChecker, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(fromChecker, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toChecker[1], 3);  // dup2 clears close-on-exec
        ::dup2(fromChecker[0], 4);
        const std::string seedText = std::to_string(seed);
        const char* args[] = {g_self.c_str(),   "--writer", folder.path().c_str(), "3", "4",
                              seedText.c_str(), nullptr};
        ::execv(args[0], const_cast<char* const*>(args));
        ::_exit(127);
    }
    ::close(toChecker[1]);
    ::close(fromChecker[0]);
    // A failed check returns at once: the writer, waiting for its answer, goes with it.
    struct Reaper {
        pid_t pid;
        int status = 0;
        void wait() {
            if (pid > 0) {
                ::waitpid(pid, &status, 0);
                pid = -1;
            }
        }
        ~Reaper() {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                wait();
            }
        }
    } writer{pid};

    // After the k-th returned commit the store holds states[k] (read from the kill image).
    std::vector<Contents> states(1);
    struct Found {
        const char* cut;
        uint64_t write;
        uint64_t commits;
        Contents contents;
    };
    // Images that held more than the commits that had returned: the one in flight must be
    // what they hold, once it is known.
    std::vector<Found> ahead;
    uint64_t rounds = 0;
    Message message{};
    bool done = false;
    while (!done && receiveAll(toChecker[0], &message, sizeof message)) {
        std::string problem;
        switch (message.kind) {
            case Message::Write:
                ++rounds;
                ASSERT_LE(message.commits, states.size() - 1);
                for (const auto& [cut, image] :
                     {std::pair{"power cut", "power"}, std::pair{"kill", "kill"}}) {
                    const auto found = reopen(folder / image, problem);
                    ASSERT_TRUE(found) << cut << " at write " << message.writes << ", after "
                                       << message.commits << " commits: " << problem;
                    if (*found != states[message.commits]) {
                        ahead.push_back({cut, message.writes, message.commits, *found});
                    }
                }
                break;
            case Message::Commit: {
                const auto found = reopen(folder / "kill", problem);
                ASSERT_TRUE(found) << "kill after commit " << message.commits << ": " << problem;
                ASSERT_EQ(message.commits, states.size());
                states.push_back(*found);
                break;
            }
            case Message::Done:
                done = true;
                break;
        }
        for (auto it = ahead.begin(); it != ahead.end();) {
            if (it->commits + 1 < states.size() || done) {
                ASSERT_TRUE(it->commits + 1 < states.size() &&
                            it->contents == states[it->commits + 1])
                    << it->cut << " at write " << it->write << ", after " << it->commits
                    << " commits, holds: " << describe(it->contents)
                    << "\nafter the last returned commit: " << describe(states[it->commits]);
                it = ahead.erase(it);
            } else {
                ++it;
            }
        }
        if (!done) {
            const char answer = 1;
            ASSERT_TRUE(sendAll(fromChecker[1], &answer, 1));
        }
    }
    ::close(fromChecker[1]);
    ::close(toChecker[0]);
    writer.wait();
    const int status = writer.status;
    ASSERT_TRUE(done) << "the writer ended early, status " << status;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The store was really written through the VFS, a set at a time.
    EXPECT_GE(message.writes, message.commits);
    EXPECT_GT(message.commits, 0u);
    std::printf("%llu power cuts, %llu commits, seed %u\n", static_cast<unsigned long long>(rounds),
                static_cast<unsigned long long>(message.commits), seed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--writer") == 0) {
        return runWriter(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                         static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)));
    }
    g_self = fs::canonical("/proc/self/exe").string();
    // The checker's reopenings sync to the real disk (as the game does); on a disk that would
    // be most of the test's time, for copies that are thrown away. Memory will do.
    if (std::getenv("TMPDIR") == nullptr && ::access("/dev/shm", W_OK) == 0) {
        ::setenv("TMPDIR", "/dev/shm", 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
