// The key-value store's set and get against SQLite used directly with the same settings (WAL,
// synchronous=FULL, exclusive locking, the same table, a prepared statement), in the same run
// and on the same disk. Every set writes a new value: an unchanged one would cost nothing.
// Sets wait for the disk, whose speed drifts with whatever else writes to it; for a fair
// comparison interleave the runs:
//   bench_store --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true
// What the disk's flush costs a commit: the store's set on tmpfs (/dev/shm, where fdatasync has
// nothing to wait for) beside the same on disk, and a bare page write with fdatasync on both.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ct/storage/key_value_store.h"

namespace {

namespace fs = std::filesystem;

// Commits in two play-throughs by the built-in player (one a point).
constexpr double kCommitsPerTwoPlayThroughs = 516;

// Where fdatasync has nothing to wait for; empty where there is no such folder.
fs::path tmpfsDirectory() {
    std::error_code ignored;
    return fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm") : fs::path();
}

// A scratch directory under `base` (the temporary directory, on disk here, unless told).
class ScratchDir {
  public:
    explicit ScratchDir(const fs::path& base = fs::temp_directory_path()) {
        std::string pattern = (base / "ct-bench-store-XXXXXX").string();
        _path = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    [[nodiscard]] std::string file(const char* name) const { return (_path / name).string(); }

  private:
    fs::path _path;
};

struct OpenStore {
    explicit OpenStore(benchmark::State& state, const fs::path& base = fs::temp_directory_path())
        : dir(base) {
        if (ct::KeyValueStore::open(dir.file("store.sqlite")) !=
            ct::KeyValueStore::OpenResult::Opened) {
            state.SkipWithError("cannot open the store");
        }
        store = ct::KeyValueStore::getInstance();
    }
    ~OpenStore() { ct::KeyValueStore::close(); }

    ScratchDir dir;
    ct::KeyValueStore* store = nullptr;
};

void BM_StoreSetInteger(benchmark::State& state) {
    OpenStore open(state);
    int value = 0;
    for (auto _ : state) {
        open.store->setIntegerForKey("kKeyDefaultPills", ++value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetInteger)->UseRealTime();

// The same set with the store on tmpfs: the commit without the wait for the disk.
void BM_StoreSetIntegerOnTmpfs(benchmark::State& state) {
    const fs::path tmpfs = tmpfsDirectory();
    if (tmpfs.empty()) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    OpenStore open(state, tmpfs);
    int value = 0;
    for (auto _ : state) {
        open.store->setIntegerForKey("kKeyDefaultPills", ++value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetIntegerOnTmpfs)->UseRealTime();

// One page appended to a file and flushed with fdatasync, as a commit appends a page to the
// write-ahead log: on disk, then on tmpfs, in every iteration, so both see the same load.
// Counters: each one's microseconds a commit, and what the disk's costs two play-throughs.
void BM_PageFdatasyncAgainstTmpfs(benchmark::State& state) {
    const fs::path tmpfs = tmpfsDirectory();
    if (tmpfs.empty()) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    ScratchDir diskDir;
    ScratchDir tmpfsDir(tmpfs);
    const int disk = ::open(diskDir.file("log").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    const int memory = ::open(tmpfsDir.file("log").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (disk < 0 || memory < 0) {
        state.SkipWithError("cannot open the files");
        return;
    }
    std::vector<char> page(4096, 'x');
    // A log of 1,000 pages written over from its start, as the write-ahead log is after each
    // checkpoint: the file's blocks are there already, so a flush writes the page and no new
    // block (a first write into a new block costs a journal commit, several times more).
    constexpr off_t kPages = 1000;
    for (off_t i = 0; i < kPages; ++i) {
        if (::pwrite(disk, page.data(), page.size(), i * 4096) < 0 ||
            ::pwrite(memory, page.data(), page.size(), i * 4096) < 0) {
            state.SkipWithError("cannot write the files");
            return;
        }
    }
    ::fsync(disk);
    off_t at = 0;
    const auto commit = [&](int fd) {
        page[0] = static_cast<char>(at);
        return ::pwrite(fd, page.data(), page.size(), at * 4096) ==
                   static_cast<ssize_t>(page.size()) &&
               ::fdatasync(fd) == 0;
    };
    using Clock = std::chrono::steady_clock;
    double onDisk = 0, onTmpfs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool written = commit(disk);
        const auto t1 = Clock::now();
        const bool inMemory = commit(memory);
        const auto t2 = Clock::now();
        if (!written || !inMemory) {
            state.SkipWithError("write or fdatasync failed");
            break;
        }
        at = (at + 1) % kPages;
        onDisk += std::chrono::duration<double>(t1 - t0).count();
        onTmpfs += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    ::close(disk);
    ::close(memory);
    const auto n = static_cast<double>(state.iterations());
    state.counters["disk_us"] = onDisk / n * 1e6;
    state.counters["tmpfs_us"] = onTmpfs / n * 1e6;
    state.counters["two_playthroughs_ms"] = onDisk / n * kCommitsPerTwoPlayThroughs * 1e3;
}
BENCHMARK(BM_PageFdatasyncAgainstTmpfs)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What a level record does: a key made of the level name, then a changing point count.
void BM_StoreSetLevelPoints(benchmark::State& state) {
    OpenStore open(state);
    const std::string level = "2012";
    int value = 0;
    for (auto _ : state) {
        open.store->setIntegerForKey(level + "CurPointSaveKey", ++value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetLevelPoints)->UseRealTime();

void BM_StoreGetInteger(benchmark::State& state) {
    OpenStore open(state);
    for (int i = 0; i < 64; ++i) {
        open.store->setIntegerForKey("level" + std::to_string(i) + "StageSaveKey", i);
    }
    int i = 0;
    int64_t sum = 0;
    const std::string keys[4] = {"level3StageSaveKey", "level17StageSaveKey", "level42StageSaveKey",
                                 "level63StageSaveKey"};
    for (auto _ : state) {
        sum += open.store->getIntegerForKey(keys[i++ & 3]);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetInteger);

// The same work on a bare SQLite connection set up as the store sets up its own.
class RawSqlite {
  public:
    explicit RawSqlite(benchmark::State& state) {
        const std::string path = _dir.file("raw.sqlite");
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK ||
            !exec("PRAGMA locking_mode = EXCLUSIVE") || !exec("PRAGMA journal_mode = WAL") ||
            !exec("PRAGMA synchronous = FULL") ||
            !exec("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)"
                  " WITHOUT ROWID") ||
            sqlite3_prepare_v3(_db,
                               "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3)"
                               " ON CONFLICT(key) DO UPDATE SET type = excluded.type,"
                               " value = excluded.value",
                               -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(_db, "SELECT type, value FROM kv WHERE key = ?1", -1,
                               SQLITE_PREPARE_PERSISTENT, &select, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(_db));
        }
    }
    ~RawSqlite() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(select);
        sqlite3_close_v2(_db);
    }

    bool set(const char* key, int value) {
        sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int64(upsert, 3, value);
        const bool done = sqlite3_step(upsert) == SQLITE_DONE;
        sqlite3_reset(upsert);
        return done;
    }
    int64_t get(const char* key) {
        sqlite3_bind_text(select, 1, key, -1, SQLITE_STATIC);
        const int64_t value =
            sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int64(select, 1) : 0;
        sqlite3_reset(select);
        return value;
    }

    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;

  private:
    bool exec(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == 0; }

    ScratchDir _dir;
    sqlite3* _db = nullptr;
};

void BM_SqliteUpsert(benchmark::State& state) {
    RawSqlite raw(state);
    int value = 0;
    for (auto _ : state) {
        if (!raw.set("kKeyDefaultPills", ++value)) {
            state.SkipWithError("upsert failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteUpsert)->UseRealTime();

void BM_SqliteSelect(benchmark::State& state) {
    RawSqlite raw(state);
    for (int i = 0; i < 64; ++i) {
        raw.set(("level" + std::to_string(i) + "StageSaveKey").c_str(), i);
    }
    const char* keys[4] = {"level3StageSaveKey", "level17StageSaveKey", "level42StageSaveKey",
                           "level63StageSaveKey"};
    int i = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        sum += raw.get(keys[i++ & 3]);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSelect);

}  // namespace

BENCHMARK_MAIN();
