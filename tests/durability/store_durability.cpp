// A writer process puts increasing values into the key-value store and acknowledges each one
// over a pipe once its set has returned; it is killed with SIGKILL at random moments, and after
// every kill the store must open as it is and hold every acknowledged value.
//
// `durability_tests --writer PATH FD` is the writer; without arguments the tests run.
// CHRONOTAP_DURABILITY_SEED repeats a run; CHRONOTAP_DURABILITY_ROUNDS changes its length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "ct/storage/key_value_store.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using ct::KeyValueStore;

std::string g_self;

std::string valueKey(int n) {
    return "value_" + std::to_string(n);
}

// Sizes vary from a few bytes to several pages, so kills land in page splits, overflow pages
// and checkpoints as well as in small appends.
std::string valueText(int n) {
    return std::to_string(n) + std::string(static_cast<size_t>((n % 97) * 53), 'a' + n % 26);
}

// Sends 0 once the store is open; then writes value_N, then counter = N, then acknowledges N;
// forever, until killed.
int runWriter(const std::string& path, int ackFd) {
    if (KeyValueStore::open(path) != KeyValueStore::OpenResult::Opened) {
        return 3;
    }
    const int opened = 0;
    if (::write(ackFd, &opened, sizeof opened) != static_cast<ssize_t>(sizeof opened)) {
        return 4;
    }
    KeyValueStore* store = KeyValueStore::getInstance();
    for (int n = store->getIntegerForKey("counter") + 1;; ++n) {
        store->setStringForKey(valueKey(n), valueText(n));
        store->setIntegerForKey("counter", n);
        if (::write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) {
            return 4;
        }
    }
}

unsigned seedFromEnvironment() {
    if (const char* text = std::getenv("CHRONOTAP_DURABILITY_SEED")) {
        return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    }
    return std::random_device{}();
}

int roundsFromEnvironment() {
    if (const char* text = std::getenv("CHRONOTAP_DURABILITY_ROUNDS")) {
        return std::max(1, std::atoi(text));
    }
    return 60;
}

struct Round {
    bool opened = false;
    int lastAck = 0;  // 0: nothing acknowledged in this round
    int status = 0;
};

// Starts a writer and kills it `delay` after it started, or after it opened the store when
// `afterOpening` (from its first acknowledged write), while reading its acknowledgements; then
// reads the ones it sent before it died.
Round killWriterAfter(const std::string& path, std::chrono::microseconds delay, bool afterOpening) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 3);  // dup2 clears close-on-exec
        const char* args[] = {g_self.c_str(), "--writer", path.c_str(), "3", nullptr};
        ::execv(args[0], const_cast<char* const*>(args));
        ::_exit(127);
    }
    ::close(fds[1]);
    Round round;
    auto readAcks = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        int n = 0;
        const ssize_t got = ::read(fds[0], &n, sizeof n);
        if (got == static_cast<ssize_t>(sizeof n)) {
            if (n == 0) {
                round.opened = true;
                return true;
            }
            EXPECT_TRUE(round.lastAck == 0 || n == round.lastAck + 1) << n;
            round.lastAck = n;
            return true;
        }
        return false;  // end of file: the writer is gone
    };
    if (afterOpening) {
        // Count from the first acknowledged write, so the kill lands among the writes however
        // slow the disk is today.
        while (round.lastAck == 0 && readAcks(-1)) {
        }
    }
    const auto killAt = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < killAt) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            killAt - std::chrono::steady_clock::now());
        if (!readAcks(static_cast<int>(std::max<int64_t>(0, left.count()))) && left.count() > 0) {
            break;
        }
    }
    ::kill(pid, SIGKILL);
    while (readAcks(-1)) {
    }
    ::close(fds[0]);
    ::waitpid(pid, &round.status, 0);
    return round;
}

TEST(StoreDurability, EveryAcknowledgedValueSurvivesSigkill) {
    const unsigned seed = seedFromEnvironment();
    const int rounds = roundsFromEnvironment();
    std::mt19937 random(seed);
    // One kill in four counts from the start of the process, so that it may land before or
    // while the store opens; the others count from the opened store, deep into the writes.
    std::uniform_int_distribution<int> delayUs(0, 30000);
    SCOPED_TRACE("CHRONOTAP_DURABILITY_SEED=" + std::to_string(seed));

    const ct::test::ScratchFolder dir("ct-durability");
    const std::string path = (dir / "store.sqlite").string();

    int acknowledged = 0;  // the highest value acknowledged so far
    int roundsWithWrites = 0;
    for (int i = 0; i < rounds; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        const Round round =
            killWriterAfter(path, std::chrono::microseconds(delayUs(random)), i % 4 != 0);
        ASSERT_TRUE(WIFSIGNALED(round.status) && WTERMSIG(round.status) == SIGKILL)
            << "the writer ended by itself, status " << round.status;
        if (round.lastAck != 0) {
            ASSERT_GT(round.lastAck, acknowledged);
            acknowledged = round.lastAck;
            ++roundsWithWrites;
        }

        ASSERT_EQ(KeyValueStore::open(path), KeyValueStore::OpenResult::Opened);
        KeyValueStore* store = KeyValueStore::getInstance();
        const int counter = store->getIntegerForKey("counter");
        // The value in flight when the kill came may have been committed without its
        // acknowledgement; nothing acknowledged may be missing.
        ASSERT_GE(counter, acknowledged);
        ASSERT_LE(counter, acknowledged + 1);
        for (int n = 1; n <= counter; ++n) {
            ASSERT_EQ(store->getStringForKey(valueKey(n)), valueText(n)) << n;
        }
        acknowledged = counter;
        KeyValueStore::close();
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().string().find(".broken-"), std::string::npos) << entry.path();
    }
    std::printf("%d kills, %d with acknowledged writes, %d values\n", rounds, roundsWithWrites,
                acknowledged);
    EXPECT_GE(roundsWithWrites, rounds / 4) << "too few kills landed among the writes";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--writer") == 0) {
        return runWriter(argv[2], std::atoi(argv[3]));
    }
    g_self = fs::canonical("/proc/self/exe").string();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
