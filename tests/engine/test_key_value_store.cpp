/*
 * Checks the SQLite-backed key-value store: typed values, conversions, recovery of damaged files,
 * refusal of files it can't own, and reading without leaving traces. The store is one instance for
 * the process. Opening a path points it at a file, and closing or a refused open puts it back in
 * memory, so tests keep one pointer throughout. Other processes are played by forked children,
 * which hold a store open, die with it open or give up root's rights. The parent has no file store
 * open when it forks, because an SQLite connection must not be carried into a child.
 */
#include "ct/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>

#include "support/engine_fixture.h"
#include "support/scoped_env.h"

namespace ct {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as no bytes, the same as an empty one.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole content; the stream closes on return, so the caller can open the file right
// away.
void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files moved aside next to `store`.
std::vector<fs::path> brokenCopies(const fs::path& store) {
    std::vector<fs::path> result;
    for (const auto& entry : fs::directory_iterator(store.parent_path())) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test. The -wal and -shm companions are left out, so one store moved aside counts
        // as one copy.
        if (name.rfind(store.filename().string() + ".broken-", 0) == 0 &&
            name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos) {
            result.push_back(entry.path());
        }
    }
    return result;
}

// Starts each test with an empty store in memory and a temporary folder of its own for those that
// need files.
class KeyValueStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/ct-store-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(KeyValueStore::open(":memory:"), KeyValueStore::OpenResult::Opened);
        store = KeyValueStore::getInstance();
    }
    void TearDown() override {
        // Closing first lets go of any file in the folder before the folder is removed.
        KeyValueStore::close();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // A store file with a few keys, closed again.
    fs::path makeStoreFile(int keys = 3) {
        const fs::path path = dir / "store.sqlite";
        EXPECT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
        // Key number i holds the value i, so key2 reads 2; later tests rely on this to see that a
        // file was left as it was.
        for (int i = 0; i < keys; ++i) {
            store->setIntegerForKey("key" + std::to_string(i), i);
        }
        // After this the file is complete on disk and `store` is back in memory, so callers may
        // copy, spoil or lock the file.
        KeyValueStore::close();
        return path;
    }

    fs::path dir;
    KeyValueStore* store = nullptr;
};

TEST_F(KeyValueStoreTest, AbsentKeysReadAsTheCallersDefaults) {
    EXPECT_FALSE(store->getBoolForKey("kIsFirstLoad"));
    EXPECT_TRUE(store->getBoolForKey("kIsFirstLoad", true));
    EXPECT_EQ(store->getIntegerForKey("kKeyTurnNumber"), 0);
    EXPECT_EQ(store->getIntegerForKey("kKeyDefaultPills", 1), 1);
    EXPECT_EQ(store->getFloatForKey("volume", 0.7f), 0.7f);
    EXPECT_EQ(store->getStringForKey("name", "none"), "none");
    // Reading with a default must not create the key.
    EXPECT_FALSE(store->hasKey("kIsFirstLoad"));
    EXPECT_FALSE(store->getEntry("kIsFirstLoad").has_value());
}

TEST_F(KeyValueStoreTest, EachTypeRoundTripsExactly) {
    store->setBoolForKey("b", true);
    store->setIntegerForKey("i", std::numeric_limits<int>::min());
    store->setIntegerForKey("j", std::numeric_limits<int>::max());
    store->setFloatForKey("f", 0.1f);
    // The length is explicit because of the zero inside: a, zero, b, space and the three bytes of
    // the check mark make 7.
    store->setStringForKey("s", std::string_view("a\0b \xe2\x9c\x93", 7));

    EXPECT_TRUE(store->getBoolForKey("b"));
    EXPECT_EQ(store->getIntegerForKey("i"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->getIntegerForKey("j"), std::numeric_limits<int>::max());
    // Compared exactly on purpose: 0.1f has no exact binary form, so any detour through rounded
    // text could show here.
    EXPECT_EQ(store->getFloatForKey("f"), 0.1f);
    EXPECT_EQ(store->getStringForKey("s"), std::string("a\0b \xe2\x9c\x93", 7));

    const auto entry = store->getEntry("f");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->type, KeyValueStore::Type::Float);
}

TEST_F(KeyValueStoreTest, ASetReplacesTheValueAndItsType) {
    store->setIntegerForKey("2012StageSaveKey", 1);
    store->setIntegerForKey("2012StageSaveKey", 2);
    EXPECT_EQ(store->getIntegerForKey("2012StageSaveKey"), 2);
    store->setStringForKey("2012StageSaveKey", "three");
    EXPECT_EQ(store->getEntry("2012StageSaveKey")->type, KeyValueStore::Type::String);
    // The three sets left one entry, although the last one also changed the type.
    EXPECT_EQ(store->entries().size(), 1u);
}

// One stored value and what each of the four getters must make of it.
struct ConversionCase {
    // Also becomes part of the test's name, where GoogleTest doesn't accept spaces or punctuation.
    const char* name;
    KeyValueStore::Type storedType;
    Value stored;
    bool asBool;
    int asInt;
    float asFloat;
    std::string asString;

    // GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
};

class KeyValueStoreConversion : public KeyValueStoreTest,
                                public ::testing::WithParamInterface<ConversionCase> {};

// Defaults in the getters below are true, 99, 9.5 and "dflt": they show where a value has no
// meaning in the asked type.
TEST_P(KeyValueStoreConversion, ReadsAcrossTypes) {
    const ConversionCase& c = GetParam();
    // The stored type is given apart from the value, so a case can hand in text for an integer and
    // check the conversion on the way in.
    ASSERT_TRUE(store->setValueForKey("k", c.storedType, c.stored));
    EXPECT_EQ(store->getBoolForKey("k", true), c.asBool);
    EXPECT_EQ(store->getIntegerForKey("k", 99), c.asInt);
    EXPECT_EQ(store->getFloatForKey("k", 9.5f), c.asFloat);
    EXPECT_EQ(store->getStringForKey("k", "dflt"), c.asString);
}

using T = KeyValueStore::Type;
// A number with a fraction loses it toward zero (-2.75 reads as -2), and one beyond int's range
// stops at its end (1e30 reads as the largest int). Text that is no number gives the numeric
// getters' defaults, 99 and 9.5, even where it has a meaning as a bool, as "no" does. A bool holds
// only true or false, so 7 stored as one reads back as 1.
INSTANTIATE_TEST_SUITE_P(
    Stored, KeyValueStoreConversion,
    ::testing::Values(
        ConversionCase{"boolFalse", T::Bool, Value(false), false, 0, 0.0f, "false"},
        ConversionCase{"boolTrue", T::Bool, Value(true), true, 1, 1.0f, "true"},
        ConversionCase{"intNegative", T::Integer, Value(-3), true, -3, -3.0f, "-3"},
        ConversionCase{"intZero", T::Integer, Value(0), false, 0, 0.0f, "0"},
        ConversionCase{"floatTruncatesTowardZero", T::Float, Value(-2.75f), true, -2, -2.75f,
                       "-2.75"},
        ConversionCase{"floatHugeClamps", T::Float, Value(1e30f), true,
                       std::numeric_limits<int>::max(), 1e30f, "1e+30"},
        ConversionCase{"numericString", T::String, Value("12"), true, 12, 12.0f, "12"},
        ConversionCase{"realString", T::String, Value("0.5"), true, 0, 0.5f, "0.5"},
        ConversionCase{"yesString", T::String, Value("Yes"), true, 99, 9.5f, "Yes"},
        ConversionCase{"noString", T::String, Value("no"), false, 99, 9.5f, "no"},
        ConversionCase{"plainString", T::String, Value("abc"), true, 99, 9.5f, "abc"},
        ConversionCase{"emptyString", T::String, Value(""), true, 99, 9.5f, ""},
        // Values handed in another type are converted on the way in.
        ConversionCase{"textStoredAsInt", T::Integer, Value("41"), true, 41, 41.0f, "41"},
        ConversionCase{"intStoredAsBool", T::Bool, Value(7), true, 1, 1.0f, "true"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, AValueWithNoMeaningInTheTypeIsRefusedAndLogged) {
    test::LogCapture log;
    EXPECT_FALSE(store->setValueForKey("pills", KeyValueStore::Type::Integer, Value("many")));
    // The refusal leaves no entry behind, not even a zero.
    EXPECT_FALSE(store->hasKey("pills"));
    EXPECT_TRUE(log.contains("'pills'"));
    EXPECT_FALSE(store->setValueForKey("flag", KeyValueStore::Type::Bool, Value("perhaps")));
}

TEST_F(KeyValueStoreTest, NotANumberIsNotStored) {
    test::LogCapture log;
    store->setFloatForKey("f", 1.5f);
    // SQLite turns a bound NaN into NULL, so it has to be refused before the write; the 1.5
    // already there stays. Infinity is an ordinary value to SQLite and is kept.
    store->setFloatForKey("f", std::nanf(""));
    EXPECT_EQ(store->getFloatForKey("f"), 1.5f);
    EXPECT_TRUE(log.contains("'f'"));
    store->setFloatForKey("inf", std::numeric_limits<float>::infinity());
    EXPECT_EQ(store->getFloatForKey("inf"), std::numeric_limits<float>::infinity());
}

TEST_F(KeyValueStoreTest, KeysAreDataNeverSql) {
    const std::vector<std::string> keys = {"",
                                           "'",
                                           "x'); DELETE FROM kv; --",
                                           "\"quoted\" key",
                                           "?1",
                                           "2012kDiveInfoKey",
                                           std::string("nul\0inside", 10),
                                           "\xe5\xb9\xb4"};
    for (size_t i = 0; i < keys.size(); ++i) {
        // Values start at 1 so that none equals 0, which the getter returns for an absent key.
        store->setIntegerForKey(keys[i], static_cast<int>(i) + 1);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store->getIntegerForKey(keys[i]), static_cast<int>(i) + 1) << i;
    }
    // As many entries as keys: no two were merged, and the key containing a DELETE statement ran
    // nothing.
    EXPECT_EQ(store->entries().size(), keys.size());
    // "nul" is the part of a stored key before its zero byte; finding it would mean keys were cut
    // there.
    EXPECT_FALSE(store->hasKey("nul"));
}

TEST_F(KeyValueStoreTest, EntriesAreSortedAndDeleteAndResetRemoveKeys) {
    store->setBoolForKey("b", true);
    store->setStringForKey("a", "x");
    store->setIntegerForKey("c", 3);
    auto all = store->entries();
    ASSERT_EQ(all.size(), 3u);
    // Written in the order b, a, c, so the order here comes from sorting by key and not from
    // insertion.
    EXPECT_EQ(all[0].key, "a");
    EXPECT_EQ(all[1].key, "b");
    EXPECT_EQ(all[1].type, KeyValueStore::Type::Bool);
    EXPECT_EQ(all[1].value, Value(true));
    EXPECT_EQ(all[2].key, "c");

    store->deleteKey("b");
    EXPECT_FALSE(store->hasKey("b"));
    // Deleting a key that isn't there is no error and leaves the others alone.
    store->deleteKey("never-there");
    EXPECT_EQ(store->entries().size(), 2u);
    store->reset();
    EXPECT_TRUE(store->entries().empty());
}

TEST_F(KeyValueStoreTest, AFileStoreKeepsItsValuesAcrossReopening) {
    // Neither folder exists yet; opening has to create both.
    const fs::path path = dir / "nested" / "dir" / "store.sqlite";
    ASSERT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
    EXPECT_EQ(store->getPath(), path.string());
    store->setBoolForKey("FiveSwitch", true);
    store->setIntegerForKey("kKeyDefaultPills", 4);
    store->setFloatForKey("volume", 0.25f);
    store->setStringForKey("name", "2015");
    KeyValueStore::close();
    // Closing returns to an empty store in memory, so the values read after the next open can only
    // come from the file.
    EXPECT_EQ(store->getPath(), ":memory:");
    EXPECT_FALSE(store->hasKey("FiveSwitch"));

    ASSERT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
    EXPECT_TRUE(store->getBoolForKey("FiveSwitch"));
    EXPECT_EQ(store->getIntegerForKey("kKeyDefaultPills"), 4);
    EXPECT_EQ(store->getFloatForKey("volume"), 0.25f);
    EXPECT_EQ(store->getStringForKey("name"), "2015");
    // Closed before the raw bytes are read, so the header is looked at in its settled state.
    KeyValueStore::close();

    // Write-ahead logging is recorded in the file header (bytes 18 and 19).
    const std::string header = readBytes(path).substr(0, 20);
    // The header text is 16 bytes including its closing zero, hence the explicit length.
    EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
}

// What a page in a browser writes through to lasting storage: each committed write of a file
// store, and nothing for a failed one or a store in memory.
TEST_F(KeyValueStoreTest, EveryCommittedWriteOfAFileStoreIsObserved) {
    std::vector<std::string> seen;
    // The observer captures `seen` by reference, so it has to be taken out before the test ends;
    // the one it replaces is kept for that.
    const auto previous =
        KeyValueStore::setCommitObserver([&](const std::string& path) { seen.push_back(path); });
    store->setIntegerForKey("in memory", 1);
    EXPECT_TRUE(seen.empty());
    const fs::path path = dir / "store.sqlite";
    ASSERT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
    seen.clear();  // the schema the open wrote
    store->setIntegerForKey("a", 1);
    store->setStringForKey("b", "two");
    store->deleteKey("a");
    EXPECT_FALSE(store->setValueForKey("c", KeyValueStore::Type::Float, Value(std::nan(""))));
    store->reset();
    // Two sets, one delete and one reset make four. The refused NaN adds nothing, and each call
    // carries the store's path.
    EXPECT_EQ(seen, std::vector<std::string>(4, path.string()));
    KeyValueStore::close();
    KeyValueStore::setCommitObserver(previous);
}

TEST_F(KeyValueStoreTest, AFileThatIsNotAStoreIsMovedAsideAndAFreshStoreOpens) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
    };
    const std::vector<Case> cases = {
        {"text", [](const fs::path& p) { writeBytes(p, "these are my notes, not a store\n"); }},
        {"a few bytes", [](const fs::path& p) { writeBytes(p, "SQL"); }},
        {"damaged page",
         [](const fs::path& p) {
             std::string bytes = readBytes(p);
             ASSERT_GE(bytes.size(), 8192u);
             // Overwrites bytes 4096 to 8191 and leaves the start of the file alone, so it still
             // looks like SQLite and the damage shows only when the content is examined.
             std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\x5a');
             writeBytes(p, bytes);
         }},
        {"another application's database",
         [](const fs::path& p) {
             // application_id, big-endian at offset 68 of the header.
             std::string bytes = readBytes(p);
             bytes.replace(68, 4, "ABCD");
             writeBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Enough keys for the file to reach the 8192 bytes that the damaged page case needs.
        const fs::path path = makeStoreFile(200);
        c.spoil(path);
        // Taken after the damage, to show that the copy moved aside is the player's file byte for
        // byte.
        const std::string spoiled = readBytes(path);

        test::LogCapture log;
        ASSERT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Recovered);
        EXPECT_TRUE(log.contains(path.string()));
        EXPECT_TRUE(log.contains("moved aside"));
        EXPECT_TRUE(store->entries().empty());
        store->setIntegerForKey("fresh", 1);
        KeyValueStore::close();

        const auto copies = brokenCopies(path);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readBytes(copies[0]), spoiled);
        // Opened rather than Recovered this time: the replacement is a sound store and isn't moved
        // aside again.
        ASSERT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
        EXPECT_EQ(store->getIntegerForKey("fresh"), 1);
        KeyValueStore::close();
        // The next case must find no copy from this one, since it expects exactly one.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
}

TEST_F(KeyValueStoreTest, AnEmptyFileBecomesAStore) {
    const fs::path path = dir / "store.sqlite";
    // An empty file holds nothing to lose, so a writer turns it into a store without setting a
    // copy aside. Opening the same file for reading is refused instead.
    writeBytes(path, "");
    EXPECT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
    store->setIntegerForKey("k", 1);
    EXPECT_TRUE(brokenCopies(path).empty());
}

// Every file in `folder` with its bytes.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    // Keyed by name, so two snapshots compare equal whatever order the folder is listed in.
    std::map<std::string, std::string> result;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Only regular files are read: opening a named pipe would wait for a writer that never
        // comes.
        result[entry.path().filename().string()] =
            entry.is_regular_file() ? readBytes(entry.path()) : "(not a file)";
    }
    return result;
}

// Runs `body` in a child process as a player without root's rights (root writes any file),
// and answers its exit status.
int asPlayer(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because once the user id is given up the process may no longer
        // change its group. The child ends with _exit, so it doesn't run the parent's test
        // teardown.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(100);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status; 101 keeps that apart from the codes of the
    // body and from 100, failing to drop root.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(KeyValueStoreTest, ASaveThatCannotBeWrittenIsRefusedUntouchedSayingWhy) {
    using Result = KeyValueStore::OpenResult;
    // Set for owner, group and others alike, so it holds whether the child runs as the file's
    // owner or has become another user.
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // On a folder this is the right to reach the files inside; without it the store couldn't be
    // found at all, which is a different case.
    const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    struct Case {
        const char* name;
        // Makes what is at the path the game is given (in `dir`, which the player may write).
        std::function<fs::path()> make;
        Result result;
        // A part of the message that must be found in the reported problem, not the whole text.
        const char* problem;
        KeyValueStore::Damaged damaged = KeyValueStore::Damaged::SetAside;
    };
    const std::vector<Case> cases = {
        {"a directory",
         [this] {
             fs::create_directories(dir / "save");
             return dir / "save";
         },
         Result::Failed, "not a file (a directory)"},
        {"a named pipe",
         [this] {
             EXPECT_EQ(::mkfifo((dir / "save").c_str(), 0666), 0);
             return dir / "save";
         },
         Result::Failed, "not a file (a named pipe)"},
        {"a folder in the way",
         [this] {
             // A plain file stands where the store's folder should be, so the folder can't be
             // created.
             writeBytes(dir / "file", "x");
             return dir / "file" / "store.sqlite";
         },
         Result::Failed, "cannot be created: its folder"},
        {"a file the player may only read",
         [&, this] {
             const fs::path path = makeStoreFile();
             fs::permissions(path, readOnly);
             // When root runs the tests, the child counts as one of the others and may still write
             // the lock file; only the store file itself stands in its way.
             fs::permissions(path.string() + ".lock", readOnly | fs::perms::others_write);
             return path;
         },
         Result::ReadOnly, "read-only (permission denied)"},
        {"a folder the player may only read",
         [&, this] {
             fs::create_directories(dir / "sub");
             const fs::path path = dir / "sub" / "store.sqlite";
             EXPECT_EQ(KeyValueStore::open(path.string()), Result::Opened);
             KeyValueStore::close();
             // Both files are opened up, so the folder alone is the obstacle: a write-ahead log
             // needs new files beside the store.
             fs::permissions(path, fs::perms::all);
             fs::permissions(path.string() + ".lock", fs::perms::all);
             fs::permissions(dir / "sub", readOnly | exec);
             return path;
         },
         Result::ReadOnly, "read-only: its folder"},
        {"a lock file the player may not write",
         [&, this] {
             const fs::path path = makeStoreFile();
             // The reverse of the read-only file case: the store may be written, but its lock
             // can't be taken for writing.
             fs::permissions(path, fs::perms::all);
             fs::permissions(path.string() + ".lock", readOnly);
             return path;
         },
         Result::ReadOnly, "read-only: its lock file"},
        {"a damaged save the caller leaves be",
         [this] {
             writeBytes(dir / "store.sqlite", "these are my notes, not a store\n");
             // Full rights make the damage the only possible reason for refusing the file.
             fs::permissions(dir / "store.sqlite", fs::perms::all);
             return dir / "store.sqlite";
         },
         Result::Unusable, "not a usable store", KeyValueStore::Damaged::Refuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mkdtemp makes the folder for its owner alone; a child that dropped root couldn't enter
        // it otherwise.
        fs::permissions(dir, fs::perms::all);
        const fs::path path = c.make();
        // The lock file is the one trace a writer's open may leave (kept by design).
        const auto withoutLock = [&](std::map<std::string, std::string> files) {
            files.erase(path.filename().string() + ".lock");
            return files;
        };
        const auto before = withoutLock(folderContents(dir));
        const int status = asPlayer([&] {
            test::LogCapture log;
            const Result result = KeyValueStore::open(path.string(), c.damaged);
            const std::string problem = KeyValueStore::getOpenProblem();
            // Only a number comes back from the child, so the message is printed to help when a
            // case fails.
            std::fprintf(stderr, "%s\n", problem.c_str());
            if (result != c.result) {
                return 1;
            }
            if (problem.find(c.problem) == std::string::npos) {
                return 2;
            }
            // The store goes on in memory, and the caller alone says why.
            store->setIntegerForKey("k", 5);
            if (store->getPath() != ":memory:" || store->getIntegerForKey("k") != 5) {
                return 3;
            }
            // A refused open writes nothing to the log; reporting the problem is left to the
            // caller, which would otherwise show it twice.
            return log.lines().empty() ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << "1: another result, 2: another problem, 3: not in memory, "
                                "4: logged, 100: cannot drop root";
        // Names and contents must match the snapshot taken before, so nothing was moved aside,
        // created or rewritten.
        EXPECT_EQ(withoutLock(folderContents(dir)), before);
        std::error_code ignored;
        // A folder without write permission can't be emptied by an ordinary user. The other cases
        // have no such folder, so the error is ignored.
        fs::permissions(dir / "sub", fs::perms::all, ignored);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
}

// Runs `body` in a child process that holds the store open until the parent lets it go.
class StoreHolder {
  public:
    // Two pipes keep the processes in step: the child reports on `ready` once it holds the store,
    // and waits on `release` until it may close. When the constructor returns, the child has the
    // store open or opened() is false.
    explicit StoreHolder(const std::string& path) {
        int ready[2];
        int release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        _pid = ::fork();
        if (_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const bool opened = KeyValueStore::open(path) == KeyValueStore::OpenResult::Opened;
            // Leaves a value that shows later whether the holder's writes survived the refused
            // open.
            KeyValueStore::getInstance()->setIntegerForKey("holder", 7);
            const char answer = opened ? 'y' : 'n';
            // Sent after the open and the write, so the parent can't go on before both are done.
            [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
            char ignored;
            // No byte is ever sent: the read ends when the parent closes its end. That is why the
            // child first closes its own copy of the writing end, which would keep the pipe open
            // for good.
            n = ::read(release[0], &ignored, 1);
            KeyValueStore::close();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        _release = release[1];
        char answer = 0;
        // Blocks until the child answers. If the child dies first, the read returns 0 and fails
        // here instead of hanging, as the parent has closed its writing end.
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        _opened = answer == 'y';
    }
    ~StoreHolder() { letGo(); }

    [[nodiscard]] bool opened() const { return _opened; }
    [[nodiscard]] pid_t pid() const { return _pid; }
    // Waits for the child to exit, so its lock is gone when this returns. Resetting the pid makes
    // a second call, such as the destructor's, do nothing.
    void letGo() {
        if (_pid > 0) {
            ::close(_release);
            int status = 0;
            ::waitpid(_pid, &status, 0);
            _pid = -1;
        }
    }

  private:
    pid_t _pid = -1;
    int _release = -1;
    bool _opened = false;
};

TEST_F(KeyValueStoreTest, AStoreOpenInAnotherProcessIsRefusedUntouched) {
    const fs::path path = makeStoreFile();
    // A longer holder's pid left from before: the refusal names this holder's alone.
    std::ofstream(path.string() + ".lock") << "4000000000000";
    {
        StoreHolder holder(path.string());
        ASSERT_TRUE(holder.opened());
        EXPECT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Locked);
        // The whole message is compared, so digits left over from the longer number in the lock
        // file would show.
        EXPECT_EQ(KeyValueStore::getOpenProblem(), "held by another chronotap (process " +
                                                       std::to_string(holder.pid()) +
                                                       "); nothing was changed");
        EXPECT_EQ(store->getPath(), ":memory:");
        store->setIntegerForKey("key0", 100);  // goes to memory, not to the held file
        holder.letGo();
    }
    ASSERT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
    // The 100 written during the refusal went to memory and is gone; the file still has its
    // original 0.
    EXPECT_EQ(store->getIntegerForKey("key0"), 0);
    EXPECT_EQ(store->getIntegerForKey("holder"), 7);
    EXPECT_TRUE(brokenCopies(path).empty());
}

TEST_F(KeyValueStoreTest, TheSameFileUnderAnotherNameIsRefusedUntouched) {
    const fs::path path = makeStoreFile();
    const fs::path alias = dir / "alias.sqlite";
    fs::create_symlink(path, alias);
    // Holds the store under its real name, so its lock file stands beside that name and not beside
    // the alias.
    StoreHolder holder(path.string());
    ASSERT_TRUE(holder.opened());
    // Under another name the lock file differs: the holder shows only through the database.
    EXPECT_EQ(KeyValueStore::open(alias.string()), KeyValueStore::OpenResult::Busy);
    // The message can't name a process here, unlike the refusal through the lock file, because the
    // database only tells that someone holds it.
    EXPECT_NE(KeyValueStore::getOpenProblem().find("held by another program"), std::string::npos);
    EXPECT_TRUE(brokenCopies(path).empty());
    EXPECT_TRUE(brokenCopies(alias).empty());
    holder.letGo();
    // The real name opens again once the holder is gone, which shows that neither name's attempt
    // moved or changed the file.
    ASSERT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
    EXPECT_EQ(store->getIntegerForKey("key2"), 2);
}

TEST_F(KeyValueStoreTest, AWriteAheadLogLeftByADeletedStoreDoesNotComeBack) {
    const fs::path path = dir / "store.sqlite";
    // A process that dies with its store open leaves the write-ahead log behind.
    const pid_t pid = ::fork();
    if (pid == 0) {
        KeyValueStore::open(path.string());
        // The child exits right after this write without closing, so the value stays in the log
        // instead of being folded into the main file.
        KeyValueStore::getInstance()->setIntegerForKey("old", 1);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Without a leftover log the rest would prove nothing, so the test stops here if there is
    // none.
    ASSERT_TRUE(fs::exists(path.string() + "-wal"));
    // Removes the main file alone; the log stays behind and must not be replayed into the new
    // store.
    fs::remove(path);  // the player deletes the save to start over

    ASSERT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
    EXPECT_FALSE(store->hasKey("old"));
    store->setIntegerForKey("new", 2);
    KeyValueStore::close();
    // A second reopening shows that the stale log was really disposed of and can't return after a
    // close.
    ASSERT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
    EXPECT_EQ(store->getIntegerForKey("new"), 2);
    EXPECT_FALSE(store->hasKey("old"));
}

TEST_F(KeyValueStoreTest, ReadingNeverChangesWhatItLooksAt) {
    using R = KeyValueStore::ReadResult;
    struct Case {
        const char* name;
        // Puts the thing to be looked at in place; it gets the path that will be opened.
        std::function<void(const fs::path&)> make;
        R expected;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"no file", [](const fs::path&) {}, R::Missing, "no store"},
        {"someone's notes", [](const fs::path& p) { writeBytes(p, "notes\n"); }, R::Unusable,
         "not a usable store"},
        {"an empty file", [](const fs::path& p) { writeBytes(p, ""); }, R::Unusable,
         "not a usable store"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, R::Unusable,
         "not a usable store"},
        {"another application's database",
         [this](const fs::path& p) {
             // Writes to store.sqlite in the fixture's folder, the same path as `p`, so there is a
             // real store to relabel.
             makeStoreFile();
             std::string bytes = readBytes(p);
             bytes.replace(68, 4, "ABCD");
             writeBytes(p, bytes);
         },
         R::Unusable, "another application"},
    };
    const fs::path path = dir / "store.sqlite";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(path);
        // The lock file is the one trace a writer's open may leave (kept by design).
        const auto withoutLock = [&](std::map<std::string, std::string> files) {
            files.erase(path.filename().string() + ".lock");
            return files;
        };
        // Taken after the case is set up and before the open, so any difference comes from the
        // reading.
        const auto before = withoutLock(folderContents(dir));
        std::string problem;
        EXPECT_EQ(KeyValueStore::openForReading(path.string(), problem), c.expected);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        EXPECT_EQ(store->getPath(), ":memory:");
        KeyValueStore::close();
        // For the missing file this also shows that no store was created.
        EXPECT_EQ(withoutLock(folderContents(dir)), before);
    }
}

TEST_F(KeyValueStoreTest, ReadingAStoreLeavesNoTrace) {
    const fs::path path = makeStoreFile();
    // A game killed with the store open leaves its last writes in the write-ahead log only.
    const pid_t pid = ::fork();
    if (pid == 0) {
        KeyValueStore::open(path.string());
        // Overwrites an existing key, so the count stays at three and only the value tells whether
        // the log was read.
        KeyValueStore::getInstance()->setIntegerForKey("key1", 41);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(fs::exists(path.string() + "-wal"));

    // The order matters: the pass with the log comes first, because the other one opens the store
    // for writing and so folds the log into the file.
    for (const bool withLog : {true, false}) {
        SCOPED_TRACE(withLog ? "with a log left behind" : "closed cleanly");
        if (!withLog) {
            ASSERT_EQ(KeyValueStore::open(path.string()), KeyValueStore::OpenResult::Opened);
            KeyValueStore::close();
            // The last close of a database in this mode removes its log, so this confirms the
            // state the second pass is about.
            ASSERT_FALSE(fs::exists(path.string() + "-wal"));
        }
        // The lock file is the one trace a writer's open may leave (kept by design).
        const auto withoutLock = [&](std::map<std::string, std::string> files) {
            files.erase(path.filename().string() + ".lock");
            return files;
        };
        const auto before = withoutLock(folderContents(dir));
        std::string problem;
        ASSERT_EQ(KeyValueStore::openForReading(path.string(), problem),
                  KeyValueStore::ReadResult::Opened)
            << problem;
        EXPECT_EQ(store->getPath(), path.string());
        EXPECT_EQ(store->entries().size(), 3u);
        // Comes from the log in the first pass and from the main file in the second. A reader that
        // ignored the log would see 1.
        EXPECT_EQ(store->getIntegerForKey("key1"), 41);
        {
            test::LogCapture log;
            // A store opened for reading refuses writes; the capture keeps the resulting log lines
            // out of the test's output.
            EXPECT_FALSE(store->setValueForKey("key1", KeyValueStore::Type::Integer, Value(5)));
        }
        KeyValueStore::close();
        EXPECT_EQ(withoutLock(folderContents(dir)), before);
    }
}

// A save in a folder the player may only read (as root, the child becomes nobody first).
TEST_F(KeyValueStoreTest, ASaveInAReadOnlyFolderCanBeRead) {
    const fs::path path = makeStoreFile();
    // Nobody may write here, but others may list and enter, because the child may no longer be the
    // owner.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        std::string problem;
        const bool opened = KeyValueStore::openForReading(path.string(), problem) ==
                            KeyValueStore::ReadResult::Opened;
        const bool read = opened && KeyValueStore::getInstance()->getIntegerForKey("key2") == 2;
        KeyValueStore::close();
        ::_exit(!opened ? 1 : !read ? 2 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Restored before the first assertion that could end the test, or the teardown couldn't empty
    // the folder.
    fs::permissions(dir, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not opened, 2: not read, 3: cannot drop root";
    // SQLite normally makes this shared-memory file when it opens a database with a write-ahead
    // log; reading has to manage without it.
    EXPECT_FALSE(fs::exists(path.string() + "-shm"));
}

TEST_F(KeyValueStoreTest, ReadingAStoreOpenInAnotherProcessIsRefused) {
    const fs::path path = makeStoreFile();
    // The reader is refused as well: while another process may write, it couldn't count on a
    // settled file. The destructor lets the holder go at the end.
    StoreHolder holder(path.string());
    ASSERT_TRUE(holder.opened());
    std::string problem;
    EXPECT_EQ(KeyValueStore::openForReading(path.string(), problem),
              KeyValueStore::ReadResult::Locked);
    EXPECT_NE(problem.find("held by another chronotap"), std::string::npos) << problem;
}

TEST(KeyValueStorePath, FollowsTheXdgDataDirectory) {
    // Both variables are put back when the test ends, including the changes made directly in
    // between.
    const test::ScopedEnv home("HOME", "/home/player");
    const test::ScopedEnv data("XDG_DATA_HOME", "/data");
    EXPECT_EQ(KeyValueStore::defaultPath(), "/data/chronotap/store.sqlite");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // The XDG rules accept only absolute paths, so a relative value counts as not set and the path
    // falls back to the home folder, the same as with the variable removed.
    EXPECT_EQ(KeyValueStore::defaultPath(), "/home/player/.local/share/chronotap/store.sqlite");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(KeyValueStore::defaultPath(), "/home/player/.local/share/chronotap/store.sqlite");
}

TEST(KeyValueStoreTypes, NamesRoundTrip) {
    for (const auto type : {T::Bool, T::Integer, T::Float, T::String}) {
        EXPECT_EQ(parseStoreType(toString(type)), type);
    }
    // Only the exact names that toString gives are accepted; a plausible word such as "integer"
    // yields no type instead of a guess.
    EXPECT_FALSE(parseStoreType("integer").has_value());
    EXPECT_FALSE(parseStoreType("").has_value());
}

}  // namespace
}  // namespace ct
