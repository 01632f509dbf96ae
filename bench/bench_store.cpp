// The key-value store's set and get against SQLite used directly with the same settings (WAL,
// synchronous=FULL, exclusive locking, the same table, a prepared statement), in the same run
// and on the same disk. Every set writes a new value: an unchanged one would cost nothing.
// Sets wait for the disk, whose speed drifts with whatever else writes to it; for a fair
// comparison interleave the runs:
//   bench_store --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ct/storage/key_value_store.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory under the temporary directory.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "ct-bench-store-XXXXXX").string();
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
    explicit OpenStore(benchmark::State& state) {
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
