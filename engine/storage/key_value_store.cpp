/*
 * Keeps typed values by key in one SQLite table, in a file or in memory, behind a single instance
 * whose connection is guarded by a mutex. Opening a file checks the path and its folder, takes the
 * lock file, checks the database and prepares the statements that later reads and writes reuse.
 * When opening fails, a store in memory takes its place, so getters and setters go on working but
 * nothing lasts. A damaged or foreign file is refused or moved aside, as the caller of open chose.
 * Writes that reach a file store are reported to the commit observer.
 */
#include "ct/storage/key_value_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "ct/base/log.h"
#include "engine/storage/detail/store_conversions.h"
#include "engine/storage/detail/store_file_lock.h"

namespace ct {
namespace {

namespace fs = std::filesystem;

// SQLite's own name for a private database in memory. In Impl::path it also tells that no file
// store is open.
constexpr const char* kMemoryPath = ":memory:";

KeyValueStore::CommitObserver& commitObserver() {
    static KeyValueStore::CommitObserver observer;
    return observer;
}

// Runs with the store's mutex still held by the method that wrote, so an observer must not call
// back into the store's locking methods: the mutex is not recursive.
void committed(const std::string& path) {
    if (path != kMemoryPath && commitObserver()) {
        commitObserver()(path);
    }
}
// Marks the file as ours ("CTAP"), so that a foreign SQLite database is never taken over.
constexpr int kApplicationId = 0x43544150;
constexpr int kSchemaVersion = 1;

// `value` has no declared type, so SQLite keeps each value in the form it was bound in, and `type`
// names the one to read it back as. WITHOUT ROWID keeps the rows in the primary key's own tree
// instead of a table plus an index.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)"
    " WITHOUT ROWID";

// One statement per operation, prepared once per connection.
enum Statement { Select, Upsert, Remove, RemoveAll, SelectAll, StatementCount };
// Indexed by Statement, so the order must match the enum. Both SELECTs put value right after type,
// which rowEntry relies on.
constexpr const char* kStatementSql[StatementCount] = {
    "SELECT type, value FROM kv WHERE key = ?1",
    ("INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3)"
     " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"),
    "DELETE FROM kv WHERE key = ?1",
    "DELETE FROM kv",
    "SELECT key, type, value FROM kv ORDER BY key",
};

// Whole seconds in UTC, without colons or spaces, so that it fits in a file name. Two calls within
// a second give the same text, which moveAside has to allow for.
std::string utcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &parts);
    return buffer;
}

// Makes renames and new files in the directory of `path` durable.
void syncDirectoryOf(const std::string& path) {
    // A bare file name such as "store.sqlite" has an empty parent path, which stands for the
    // current folder.
    fs::path directory = fs::path(path).parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Looks at a link itself, not at its target: a dangling link counts as existing, so moveAside
// never picks its name and renames over it.
bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A path inside an SQLite URI: everything but unreserved characters and '/' percent-encoded.
std::string uriPath(const std::string& path) {
    std::string out;
    for (const unsigned char c : path) {
        // A plain '?' or '#' would end the path inside the URI and a '%' would start an escape:
        // "a?b" becomes "a%3Fb". The bytes are unsigned because isalnum is undefined for negative
        // values.
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace

// The connection, its statements and the file lock, kept together because they have to be given up
// in a fixed order. Nothing in here locks `mutex`: the KeyValueStore methods take it before they
// call in.
struct KeyValueStore::Impl {
    std::mutex mutex;
    sqlite3* db = nullptr;
    // Indexed by Statement; the entries are null while no connection is open.
    sqlite3_stmt* statements[StatementCount] = {};
    // Becomes a file's path only when that file has passed every check, so until then log lines
    // name the store in memory.
    std::string path = kMemoryPath;
    detail::StoreFileLock fileLock;
    // Why the last openPath gave no file store, or what it set aside.
    std::string openProblem;

    ~Impl() { closeAll(); }

    // Statements go before the connection: sqlite3_close_v2 would otherwise keep it alive until
    // the last one is finalized. Finalizing null does nothing, so this also fits a half-prepared
    // or already closed connection.
    void closeDatabase() {
        for (sqlite3_stmt*& statement : statements) {
            sqlite3_finalize(statement);
            statement = nullptr;
        }
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }

    // A private copy of a store and its log, in a folder of its own; removed on close.
    std::string scratch;

    bool copyToScratch(const std::string& storePath, std::string& copyPath, std::string& error) {
        // mkdtemp replaces the six X in place with characters that make the name unique, so the
        // string holds the real folder afterwards.
        std::string pattern = (fs::temp_directory_path() / "chronotap-read-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error =
                std::string("cannot make a folder to read the store in: ") + std::strerror(errno);
            return false;
        }
        // Noted before the copying starts, so that removeScratch also clears up after a copy that
        // failed halfway.
        scratch = pattern;
        copyPath = (fs::path(scratch) / "store.sqlite").string();
        // SQLite finds the log by the database's name plus "-wal", so both copies must keep that
        // pairing. The -shm file is only an index of the log and can be built again.
        for (const char* suffix : {"", "-wal"}) {
            std::error_code code;
            fs::copy_file(storePath + suffix, copyPath + suffix, code);
            if (code) {
                error = "cannot read " + storePath + suffix + ": " + code.message();
                return false;
            }
        }
        return true;
    }

    void removeScratch() {
        if (!scratch.empty()) {
            std::error_code ignored;
            fs::remove_all(scratch, ignored);
            scratch.clear();
        }
    }

    // The order matters. Closing the database may still write the log back into the file, so the
    // lock is released only after it, and the scratch folder goes once nothing in it is open.
    void closeAll() {
        closeDatabase();
        removeScratch();
        fileLock.release();
        path = kMemoryPath;
    }

    // SQLite's message, with the system's reason where a file operation failed ("disk I/O
    // error" alone does not tell a full disk from a missing permission).
    std::string sqliteError() const {
        // sqlite3_open_v2 leaves a null handle only when it cannot allocate one, and then there is
        // no connection to ask for a message.
        if (!db) {
            return "out of memory";
        }
        std::string message = sqlite3_errmsg(db);
        // The low byte of an extended code is its primary code: 778, a failed write, is 10 in the
        // low byte, which is SQLITE_IOERR.
        switch (sqlite3_errcode(db) & 0xff) {
            case SQLITE_IOERR:
            case SQLITE_CANTOPEN:
            case SQLITE_READONLY:
            case SQLITE_FULL:
                if (const int code = sqlite3_system_errno(db); code != 0) {
                    message += std::string(" (") + std::strerror(code) + ")";
                }
                break;
            default:
                break;
        }
        return message;
    }

    bool exec(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // The message was allocated by SQLite, so it goes back through sqlite3_free, which
            // accepts null.
            error = std::string(sql) + ": " + (message ? message : sqliteError());
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // Runs a statement that answers one row and gives its first column as text or an integer.
    bool queryText(const char* sql, std::string& result, std::string& error) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            error = std::string(sql) + ": " + sqliteError();
            return false;
        }
        const int rc = sqlite3_step(statement);
        // A statement that gives no row is a success too and leaves `result` as it was. The text
        // is copied because it belongs to the statement and goes with it at sqlite3_finalize.
        if (rc == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            result = text ? reinterpret_cast<const char*>(text) : "";
        } else if (rc != SQLITE_DONE) {
            error = std::string(sql) + ": " + sqliteError();
            sqlite3_finalize(statement);
            return false;
        }
        sqlite3_finalize(statement);
        return true;
    }

    // Preparing also proves that the table and its columns exist, since SQLite resolves the names
    // while compiling; openFile and openForReading count on that. After a failure the statements
    // already made stay in the array for closeDatabase.
    bool prepareStatements(std::string& error) {
        for (int i = 0; i < StatementCount; ++i) {
            if (sqlite3_prepare_v3(db, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT,
                                   &statements[i], nullptr) != SQLITE_OK) {
                error = std::string("preparing '") + kStatementSql[i] + "': " + sqliteError();
                return false;
            }
        }
        return true;
    }

    // Replaces the connection but leaves openProblem alone, so the reason for a fallback survives.
    // If even this fails, db stays null and the next call to statement tries again.
    bool openMemory() {
        closeDatabase();
        std::string error;
        if (sqlite3_open_v2(kMemoryPath, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK ||
            !exec(kCreateTable, error) || !prepareStatements(error)) {
            // `error` is still empty when the open call itself failed; the reason is then on the
            // connection.
            logLevel(LogLevel::Error, "key-value store: cannot create a store in memory: %s",
                     error.empty() ? sqliteError().c_str() : error.c_str());
            closeDatabase();
            return false;
        }
        path = kMemoryPath;
        return true;
    }

    // How one attempt at a file ended, before openPath turns it into an OpenResult. Only Unusable
    // can lead to the file being moved aside.
    enum class FileState { Usable, Unusable, Busy, ReadOnly, Error };

    // What the last failed call on the connection means for the file.
    FileState failureState(FileState otherwise) const {
        // Reads the connection's latest code, so it has to be asked before any other SQLite call
        // replaces it.
        switch (sqlite3_errcode(db) & 0xff) {
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
                return FileState::Unusable;
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return FileState::Busy;
            case SQLITE_READONLY:
                return FileState::ReadOnly;
            default:
                return otherwise;
        }
    }
    // Opens the database file and makes it a store; Unusable when the file is not an SQLite
    // database, is damaged or belongs to something else.
    FileState openFile(const std::string& storePath, std::string& error) {
        closeDatabase();
        if (sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            error = sqliteError();
            // The system's reason replaces SQLite's general message when there is one. db is null
            // here if SQLite had no memory for a handle.
            if (const int code = db ? sqlite3_system_errno(db) : 0; code != 0) {
                error = std::strerror(code);
            }
            closeDatabase();
            return FileState::Error;
        }
        // From here on a failing return leaves the connection open, so that its error can still be
        // read; openPath closes it, in `fail` or before it moves the file.
        sqlite3_extended_result_codes(db, 1);
        // SQLite falls back to reading alone when it may not write; every set would then fail.
        if (sqlite3_db_readonly(db, "main") == 1) {
            error = "cannot be written";
            return FileState::ReadOnly;
        }
        // Only a connection outside our lock file (another tool, a second name of the same
        // file) can hold the database, and it is not worth waiting long for.
        sqlite3_busy_timeout(db, 200);
        // Set before the first access: the WAL index then lives in this process's memory and
        // any other connection is kept out for as long as the store is open.
        if (!exec("PRAGMA locking_mode = EXCLUSIVE", error)) {
            return FileState::Error;
        }
        std::string check;
        // The first real read of the file, so a file that is no database, or one that is locked,
        // shows up here. A sound one answers the single row "ok"; otherwise the first row
        // describes damage.
        if (!queryText("PRAGMA quick_check", check, error)) {
            return failureState(FileState::Error);
        }
        if (check != "ok") {
            error = "integrity check: " + check;
            return FileState::Unusable;
        }
        std::string applicationId;
        std::string tableCount;
        if (!queryText("PRAGMA application_id", applicationId, error) ||
            !queryText("SELECT count(*) FROM sqlite_master", tableCount, error)) {
            return failureState(FileState::Error);
        }
        // A missing or empty file reads as id 0 with no tables. Id 0 alone is not enough, as many
        // programs never set one: a database with id 0 and three tables is treated as foreign.
        const bool fresh = applicationId == "0" && tableCount == "0";
        if (!fresh && applicationId != std::to_string(kApplicationId)) {
            error =
                "an SQLite database of another application (application_id " + applicationId + ")";
            return FileState::Unusable;
        }
        std::string journalMode;
        // Comes after the ownership check because switching the mode writes to the file, and a
        // foreign database must stay as it was.
        if (!queryText("PRAGMA journal_mode = WAL", journalMode, error)) {
            return failureState(FileState::Error);
        }
        if (journalMode != "wal") {
            error = "cannot switch to write-ahead logging (journal mode " + journalMode + ")";
            return FileState::Error;
        }
        // With a write-ahead log, FULL syncs the log at every commit. NORMAL would leave that to
        // checkpoints, and a power cut could take the latest values.
        if (!exec("PRAGMA synchronous = FULL", error)) {
            return FileState::Error;
        }
        if (fresh) {
            // One transaction, so that marker and table appear together. After a crash between
            // them the next start would find a table without our marker, or the marker without its
            // table, and call the file unusable.
            const std::string setup =
                "BEGIN; PRAGMA application_id = " + std::to_string(kApplicationId) +
                "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; " + kCreateTable +
                "; COMMIT;";
            if (!exec(setup.c_str(), error)) {
                return failureState(FileState::Error);
            }
            // The new file's directory entry must survive a power loss as well as its data.
            syncDirectoryOf(storePath);
        }
        if (!prepareStatements(error)) {
            // Our marker but not our table: damaged or edited beyond use.
            return FileState::Unusable;
        }
        return FileState::Usable;
    }

    // Moves the file (and its -wal/-shm) aside under a timestamped name; never overwrites.
    bool moveAside(const std::string& storePath, std::string& asideName, std::string& error) {
        const std::string base = storePath + ".broken-" + utcTimestamp();
        asideName = base;
        // The log's name is tested too, since a log may be left there without its database. Names
        // are tried as base, base-1, base-2 and so on until both are free.
        for (int n = 1; exists(asideName) || exists(asideName + "-wal"); ++n) {
            asideName = base + "-" + std::to_string(n);
        }
        // All three get the same new base name, so that the database set aside still has its log
        // beside it under the name SQLite looks for.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const std::string from = storePath + suffix;
            if (!exists(from)) {
                continue;
            }
            std::error_code code;
            fs::rename(from, asideName + suffix, code);
            if (code) {
                error = "cannot move " + from + " aside: " + code.message();
                return false;
            }
        }
        return true;
    }

    // Why the process may not write the file at `storePath` (when there is one) or its folder,
    // in a few words; empty when it may. Asked before SQLite is, which would open a file it may
    // not write for reading only and fail later, at the first set, as a disk I/O error.
    static std::string readOnlyProblem(const std::string& storePath, bool exists) {
        const auto why = [](int error) {
            return error == EROFS ? std::string("a read-only file system")
                                  : std::string("permission denied");
        };
        // ENOENT is no refusal: the file may have gone since it was looked at, and can then be
        // created. errno is read only after access has failed, as it means nothing otherwise.
        if (exists && ::access(storePath.c_str(), W_OK) != 0 && errno != ENOENT) {
            return "read-only (" + why(errno) + ")";
        }
        fs::path folder = fs::path(storePath).parent_path();
        if (folder.empty()) {
            folder = ".";
        }
        // The lock file and the write-ahead log are made beside the file.
        if (::access(folder.c_str(), W_OK) != 0 && errno != ENOENT) {
            return "read-only: its folder " + folder.string() + " cannot be written (" +
                   why(errno) + ")";
        }
        return {};
    }

    // Called for something that exists and is not a regular file; kinds without a case of their
    // own get just the bare words.
    static std::string notAFile(const fs::file_status& status) {
        switch (status.type()) {
            case fs::file_type::directory:
                return "not a file (a directory)";
            case fs::file_type::fifo:
                return "not a file (a named pipe)";
            case fs::file_type::socket:
                return "not a file (a socket)";
            case fs::file_type::block:
            case fs::file_type::character:
                return "not a file (a device)";
            default:
                return "not a file";
        }
    }

    // Goes from the cheapest check to the database itself: kind of file, folders, permissions,
    // lock file, then openFile. The old store is closed first, so a failure does not bring it
    // back; each failure goes through `fail` and leaves a store in memory.
    OpenResult openPath(const std::string& storePath, Damaged damaged) {
        closeAll();
        openProblem.clear();
        if (storePath == kMemoryPath) {
            return openMemory() ? OpenResult::Opened : OpenResult::Failed;
        }
        // Closes the connection before giving up the lock, then falls back to memory. `why` is
        // complete before the call, so it may quote the connection that is closed here. The result
        // stays the file's failure even if the memory store opens.
        auto fail = [this](OpenResult result, std::string why) {
            openProblem = std::move(why);
            closeDatabase();
            fileLock.release();
            openMemory();
            return result;
        };
        if (storePath.empty()) {
            return fail(OpenResult::Failed, "an empty path");
        }
        std::error_code code;
        // Follows links, so a link to a regular file is accepted and a dangling one counts as not
        // present.
        const fs::file_status status = fs::status(storePath, code);
        const bool present = fs::exists(status);
        if (present && !fs::is_regular_file(status)) {
            return fail(OpenResult::Failed, notAFile(status));
        }
        const fs::path parent = fs::path(storePath).parent_path();
        if (!present && !parent.empty()) {
            // A first save's folders: the name of each new one lives in its parent, which must
            // reach the disk as well, or a power cut could take the whole folder with the store.
            std::vector<fs::path> made;
            // Collected before create_directories runs, as the new folders cannot be told from old
            // ones afterwards. With only /a in place, /a/b/c/store.sqlite gives /a/b/c and /a/b,
            // and syncing their parents covers /a/b and /a.
            for (fs::path folder = parent; !folder.empty() && !exists(folder.string());
                 folder = folder.parent_path()) {
                made.push_back(folder);
            }
            fs::create_directories(parent, code);
            if (!code) {
                for (const fs::path& folder : made) {
                    syncDirectoryOf(folder.string());
                }
            }
            if (code == std::errc::permission_denied || code == std::errc::read_only_file_system) {
                return fail(OpenResult::ReadOnly, "cannot be created: its folder " +
                                                      parent.string() + " cannot be made (" +
                                                      code.message() + ")");
            }
            if (code) {
                return fail(OpenResult::Failed, "cannot be created: its folder " + parent.string() +
                                                    " cannot be made (" + code.message() + ")");
            }
        }
        if (std::string why = readOnlyProblem(storePath, present); !why.empty()) {
            return fail(OpenResult::ReadOnly, why + "; nothing was changed");
        }
        std::string holder;
        int lockError = 0;
        // Taken before SQLite touches the file, so that two processes cannot both check it, set it
        // up or move it aside. It stays held until `fail` or closeAll releases it.
        switch (fileLock.takeExclusive(storePath, holder, lockError)) {
            case detail::StoreFileLock::Result::Taken:
                break;
            case detail::StoreFileLock::Result::Busy:
                return fail(OpenResult::Locked,
                            "held by another chronotap" +
                                (holder.empty() ? std::string() : " (process " + holder + ")") +
                                "; nothing was changed");
            case detail::StoreFileLock::Result::Error: {
                // These three mean that writing is not permitted. Any other error, such as running
                // out of file descriptors, counts as a plain failure.
                const bool readOnly =
                    lockError == EACCES || lockError == EPERM || lockError == EROFS;
                return fail(readOnly ? OpenResult::ReadOnly : OpenResult::Failed,
                            (readOnly ? "read-only: its lock file " : "its lock file ") +
                                storePath + ".lock cannot be written (" + std::strerror(lockError) +
                                "); nothing was changed");
            }
        }
        std::string error;
        switch (openFile(storePath, error)) {
            case FileState::Usable:
                path = storePath;
                return OpenResult::Opened;
            case FileState::Busy:
                // Its SQLite connection holds the database's lock ("database is locked").
                return fail(OpenResult::Busy, "held by another program; nothing was changed");
            case FileState::ReadOnly:
                return fail(OpenResult::ReadOnly, "read-only (" + error + "); nothing was changed");
            case FileState::Error:
                return fail(OpenResult::Failed, "cannot be opened (" + error + ")");
            case FileState::Unusable:
                break;
        }
        // Only an unusable file gets this far. Refusing leaves it under its own name, for a caller
        // who wants to decide first.
        if (damaged == Damaged::Refuse) {
            return fail(OpenResult::Unusable,
                        "not a usable store (" + error + "); nothing was changed");
        }
        // SQLite ties the log to the database by name, so the files must not be renamed under an
        // open connection.
        closeDatabase();
        std::string asideName;
        std::string moveError;
        if (!moveAside(storePath, asideName, moveError)) {
            return fail(OpenResult::Failed, "not a usable store (" + error + ") and " + moveError);
        }
        // Puts the rename on disk before a new file takes over the old name.
        syncDirectoryOf(storePath);
        openProblem = "not a usable store (" + error + "); moved aside to " + asideName;
        logLevel(LogLevel::Error, "key-value store %s: %s, starting a fresh store",
                 storePath.c_str(), openProblem.c_str());
        // If the fresh store fails as well, the message must still tell where the old file went.
        const std::string asideProblem = openProblem;
        error.clear();
        // The old name is free now, so openFile meets a missing file and sets it up as new. The
        // lock file was not moved, so the lock covers this step too.
        if (openFile(storePath, error) != FileState::Usable) {
            return fail(OpenResult::Failed,
                        asideProblem + ", and a fresh store cannot be created (" + error + ")");
        }
        path = storePath;
        return OpenResult::Recovered;
    }

    // The read-only twin of openPath: a shared lock on an existing lock file, a read-only
    // connection and the same checks, and nothing written anywhere.
    ReadResult openForReading(const std::string& storePath, std::string& problem) {
        closeAll();
        // Like the one in openPath, but the reason goes to the caller and not into openProblem.
        // The connection is closed before its private copy is deleted.
        auto fail = [this](ReadResult result, std::string why, std::string& out) {
            out = std::move(why);
            closeDatabase();
            removeScratch();
            fileLock.release();
            openMemory();
            return result;
        };
        std::error_code code;
        const fs::file_status status = fs::status(storePath, code);
        if (!fs::exists(status)) {
            return fail(ReadResult::Missing, "no store there", problem);
        }
        if (fs::is_directory(status)) {
            return fail(ReadResult::Unusable, "not a usable store (a directory)", problem);
        }
        if (std::string holder; !fileLock.takeShared(storePath, holder)) {
            std::string why = "held by another chronotap";
            if (!holder.empty()) {
                why += " (process " + holder + ")";
            }
            return fail(ReadResult::Locked, why, problem);
        }
        // Any connection of another program holds a POSIX lock on the file for as long as it is
        // open, and keeps a write-ahead log next to it.
        if (detail::heldByAnotherProgram(storePath)) {
            return fail(ReadResult::Busy, "held by another program", problem);
        }
        // Without a write-ahead log the file alone is the whole store, read as immutable: no
        // lock, no -shm, nothing written. A log left by a killed game needs a WAL index, which a
        // read-only connection can neither keep in memory nor create beside the save: the file
        // and its log are read from a private copy.
        std::string openedPath = storePath;
        std::string parameters = "?mode=ro&immutable=1";
        // A store that was closed in order normally has no log left. With one present the file
        // alone may lack the latest values.
        if (exists(storePath + "-wal")) {
            std::string copyError;
            if (!copyToScratch(storePath, openedPath, copyError)) {
                return fail(ReadResult::Failed, copyError, problem);
            }
            // The copy must not be opened as immutable, because SQLite would then ignore the log.
            // The index it needs can be made in the scratch folder.
            parameters = "?mode=ro";
        }
        // An empty authority, so that a path starting with "//" is not read as a host.
        const std::string uri =
            (openedPath.front() == '/' ? "file://" : "file:") + uriPath(openedPath) + parameters;
        // Without SQLITE_OPEN_URI the whole text, parameters included, would be taken for a file
        // name.
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK) {
            return fail(ReadResult::Failed, "cannot open: " + sqliteError(), problem);
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 200);
        // Closing the last connection normally folds the log into the database; a reader has no
        // business doing that.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        std::string error;
        std::string check;
        std::string applicationId;
        std::string tableCount;
        // The chain stops at the first query that fails, so `error` and the code failureState
        // reads both belong to that one.
        if (!queryText("PRAGMA quick_check", check, error) ||
            !queryText("PRAGMA application_id", applicationId, error) ||
            !queryText("SELECT count(*) FROM sqlite_master", tableCount, error)) {
            switch (failureState(FileState::Error)) {
                case FileState::Busy:
                    return fail(ReadResult::Busy, "held by another program (" + error + ")",
                                problem);
                case FileState::Unusable:
                    return fail(ReadResult::Unusable, "not a usable store (" + error + ")",
                                problem);
                default:
                    return fail(ReadResult::Failed, "cannot read: " + error, problem);
            }
        }
        if (check != "ok") {
            return fail(ReadResult::Unusable, "not a usable store (integrity check: " + check + ")",
                        problem);
        }
        // Stricter than openFile: an empty file is turned down here because a reader cannot set it
        // up. It only gets a message of its own.
        if (applicationId != std::to_string(kApplicationId)) {
            return fail(ReadResult::Unusable,
                        applicationId == "0" && tableCount == "0"
                            ? std::string("not a usable store (an empty file)")
                            : "not a usable store (an SQLite database of another application)",
                        problem);
        }
        // The writing statements are prepared as well, which works on a read-only connection. They
        // fail when they are run, so a set is then logged and returns false.
        if (!prepareStatements(error)) {
            return fail(ReadResult::Unusable, "not a usable store (" + error + ")", problem);
        }
        path = storePath;
        return ReadResult::Opened;
    }

    // Hands out a prepared statement ready for binding. With no connection, after close or before
    // the first open, a store in memory is opened on the spot; null comes back only if that fails.
    sqlite3_stmt* statement(Statement which) {
        if (!db) {
            openMemory();
        }
        sqlite3_stmt* s = statements[which];
        if (s) {
            // SQLite refuses to bind to a statement that is still in the middle of a run. Clearing
            // also drops pointers to an earlier caller's key, which bindKey does not copy.
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        return s;
    }

    static void bindKey(sqlite3_stmt* s, std::string_view key) {
        // A null pointer would bind SQL NULL: the empty key is still a key.
        sqlite3_bind_text(s, 1, key.data() ? key.data() : "", static_cast<int>(key.size()),
                          SQLITE_STATIC);
    }

    // Goes by the form SQLite holds the value in, not by the row's type column; rowEntry brings
    // the two together. A blob lands in the default case and is read as text.
    static Value columnValue(sqlite3_stmt* s, int column) {
        switch (sqlite3_column_type(s, column)) {
            case SQLITE_INTEGER:
                return Value(static_cast<int64_t>(sqlite3_column_int64(s, column)));
            case SQLITE_FLOAT:
                return Value(sqlite3_column_double(s, column));
            case SQLITE_NULL:
                return Value();
            default: {
                // The text is fetched before its size, since fetching may convert the value and
                // change its length. Using the size instead of the terminator keeps zero bytes
                // inside a string.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
                const int size = sqlite3_column_bytes(s, column);
                return Value(std::string(text ? text : "", static_cast<size_t>(size)));
            }
        }
    }

    // A row as stored: its type and its value in that type; empty when absent or unreadable.
    std::optional<Entry> rowEntry(sqlite3_stmt* s, std::string key, int typeColumn) {
        // A null type becomes "", which names no type, so the row is reported as unreadable like
        // one with an unknown type.
        const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(s, typeColumn));
        const auto type = parseStoreType(typeText ? typeText : "");
        const Value raw = columnValue(s, typeColumn + 1);
        std::optional<Value> value;
        if (type) {
            // Converting also mends a mismatch: a row of type "int" that holds the text "7" gives
            // 7, while one that holds "abc" is unreadable.
            value = detail::convertForType(*type, raw);
        }
        if (!value) {
            logLevel(LogLevel::Error, "key-value store %s: key '%s' holds an unreadable value",
                     path.c_str(), key.c_str());
            return std::nullopt;
        }
        return Entry{std::move(key), *type, std::move(*value)};
    }

    // Empty for an absent key, an unreadable value and a failed read alike; only the last two are
    // logged.
    std::optional<Entry> get(std::string_view key) {
        sqlite3_stmt* s = statement(Select);
        if (!s) {
            return std::nullopt;
        }
        bindKey(s, key);
        std::optional<Entry> entry;
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            entry = rowEntry(s, std::string(key), 0);
        } else if (rc != SQLITE_DONE) {
            logLevel(LogLevel::Error, "key-value store %s: cannot read key '%.*s': %s",
                     path.c_str(), static_cast<int>(key.size()), key.data(), sqliteError().c_str());
        }
        // Ends the read that the step began; a statement left on its row would keep the read
        // transaction open. The entry already has its own copies.
        sqlite3_reset(s);
        return entry;
    }

    // Writes the name of `type` and the value in the value's own form, without checking that they
    // agree: callers pass a matching pair. False means that nothing was stored.
    bool set(std::string_view key, Type type, const Value& value) {
        sqlite3_stmt* s = statement(Upsert);
        if (!s) {
            return false;
        }
        bindKey(s, key);
        // toString gives string literals, which outlive the statement, so SQLite need not copy
        // them.
        sqlite3_bind_text(s, 2, toString(type), -1, SQLITE_STATIC);
        switch (value.getType()) {
            case Value::Type::Bool:
            case Value::Type::Integer:
                // A bool is stored as the integer 0 or 1; the type column turns it back into a
                // bool on reading.
                sqlite3_bind_int64(s, 3, value.asInt64());
                break;
            case Value::Type::Real:
                if (std::isnan(value.asDouble())) {
                    // SQLite stores NaN as NULL, which no getter could read back.
                    logLevel(LogLevel::Error,
                             "key-value store %s: cannot write key '%.*s': not a number",
                             path.c_str(), static_cast<int>(key.size()), key.data());
                    return false;
                }
                sqlite3_bind_double(s, 3, value.asDouble());
                break;
            default: {
                const std::string text = value.asString();
                // Copied by SQLite, because `text` ends with this block and the step comes after
                // it.
                sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
        }
        // Autocommit: when the step is done the value is in the synced write-ahead log.
        const int rc = sqlite3_step(s);
        // sqlite3_reset reports the failed step's error once more, so sqliteError below still
        // gives the right reason.
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            logLevel(LogLevel::Error, "key-value store %s: cannot write key '%.*s': %s",
                     path.c_str(), static_cast<int>(key.size()), key.data(), sqliteError().c_str());
            return false;
        }
        committed(path);
        return true;
    }

    // Runs one of the two deleting statements; `what` only completes the log line. Deleting a key
    // that is not there succeeds as well, and is reported to the observer like any other write.
    void run(Statement which, std::string_view key, const char* what) {
        sqlite3_stmt* s = statement(which);
        if (!s) {
            return;
        }
        // RemoveAll has no parameter to bind, and its caller passes an empty key.
        if (which == Remove) {
            bindKey(s, key);
        }
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            logLevel(LogLevel::Error, "key-value store %s: cannot %s: %s", path.c_str(), what,
                     sqliteError().c_str());
            return;
        }
        committed(path);
    }
};

// Opens nothing yet: a file comes with open, and memory with the first access made without it.
KeyValueStore::KeyValueStore() : _impl(std::make_unique<Impl>()) {}

// Gives back the previous observer so that a caller can put it back later. An empty one switches
// the reports off.
KeyValueStore::CommitObserver KeyValueStore::setCommitObserver(CommitObserver observer) {
    return std::exchange(commitObserver(), std::move(observer));
}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header does
// not have.
KeyValueStore::~KeyValueStore() = default;

// Built at the first call, and destroyed at normal process exit, where Impl's destructor closes
// the database and releases the lock.
KeyValueStore* KeyValueStore::getInstance() {
    static KeyValueStore instance;
    return &instance;
}

KeyValueStore::OpenResult KeyValueStore::open(const std::string& path, Damaged damaged) {
    Impl& impl = *getInstance()->_impl;
    std::lock_guard lock(impl.mutex);
    return impl.openPath(path, damaged);
}

std::string KeyValueStore::getOpenProblem() {
    Impl& impl = *getInstance()->_impl;
    std::lock_guard lock(impl.mutex);
    return impl.openProblem;
}

KeyValueStore::ReadResult KeyValueStore::openForReading(const std::string& path,
                                                        std::string& problem) {
    Impl& impl = *getInstance()->_impl;
    std::lock_guard lock(impl.mutex);
    return impl.openForReading(path, problem);
}

// The instance stays usable: the next access starts an empty store in memory.
void KeyValueStore::close() {
    Impl& impl = *getInstance()->_impl;
    std::lock_guard lock(impl.mutex);
    impl.closeAll();
}

std::string KeyValueStore::defaultPath() {
    // XDG base directories: a relative XDG_DATA_HOME is invalid and ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        // With HOME unset or empty, the path starts at the current folder:
        // "./.local/share/chronotap/store.sqlite".
        base = fs::path(home && home[0] ? home : ".") / ".local" / "share";
    }
    return (base / "chronotap" / "store.sqlite").string();
}

// The default answers for a missing key and also for a value that means nothing as a bool, such as
// the text "maybe". A stored integer 3 gives true.
bool KeyValueStore::getBoolForKey(std::string_view key, bool defaultValue) {
    std::lock_guard lock(_impl->mutex);
    const auto entry = _impl->get(key);
    return entry ? detail::asBool(entry->value).value_or(defaultValue) : defaultValue;
}

// Other types are converted on the way out: a stored float 2.9 gives 2 and the text "12" gives 12.
int KeyValueStore::getIntegerForKey(std::string_view key, int defaultValue) {
    std::lock_guard lock(_impl->mutex);
    const auto entry = _impl->get(key);
    return entry ? detail::asInt(entry->value).value_or(defaultValue) : defaultValue;
}

float KeyValueStore::getFloatForKey(std::string_view key, float defaultValue) {
    std::lock_guard lock(_impl->mutex);
    const auto entry = _impl->get(key);
    return entry ? detail::asFloat(entry->value).value_or(defaultValue) : defaultValue;
}

// Works for every stored type: an integer 7 comes back as "7" and a bool as "true" or "false".
std::string KeyValueStore::getStringForKey(std::string_view key, const std::string& defaultValue) {
    std::lock_guard lock(_impl->mutex);
    const auto entry = _impl->get(key);
    return entry ? detail::asText(entry->value).value_or(defaultValue) : defaultValue;
}

// Like the other typed setters this returns nothing, so a failed write shows only in the log.
// Setting a key replaces its former type along with its value.
void KeyValueStore::setBoolForKey(std::string_view key, bool value) {
    std::lock_guard lock(_impl->mutex);
    _impl->set(key, Type::Bool, Value(value));
}

void KeyValueStore::setIntegerForKey(std::string_view key, int value) {
    std::lock_guard lock(_impl->mutex);
    _impl->set(key, Type::Integer, Value(value));
}

void KeyValueStore::setFloatForKey(std::string_view key, float value) {
    std::lock_guard lock(_impl->mutex);
    _impl->set(key, Type::Float, Value(value));
}

void KeyValueStore::setStringForKey(std::string_view key, std::string_view value) {
    std::lock_guard lock(_impl->mutex);
    _impl->set(key, Type::String, Value(value));
}

// Converts before writing: the text "12" given as an integer is stored as 12. If that fails, as
// for "abc", the key keeps its old value and the answer is false. The conversion needs no lock,
// but the message reads the path, which does.
bool KeyValueStore::setValueForKey(std::string_view key, Type type, const Value& value) {
    const auto converted = detail::convertForType(type, value);
    std::lock_guard lock(_impl->mutex);
    if (!converted) {
        logLevel(LogLevel::Error, "key-value store %s: '%s' is not a %s value for key '%.*s'",
                 _impl->path.c_str(), value.asString().c_str(), toString(type),
                 static_cast<int>(key.size()), key.data());
        return false;
    }
    return _impl->set(key, type, *converted);
}

// Goes through get, so a row whose value cannot be read counts as missing, in line with what the
// getters answer.
bool KeyValueStore::hasKey(std::string_view key) {
    std::lock_guard lock(_impl->mutex);
    return _impl->get(key).has_value();
}

void KeyValueStore::deleteKey(std::string_view key) {
    std::lock_guard lock(_impl->mutex);
    _impl->run(Remove, key, "delete a key");
}

// Deletes the rows only; the table, the file and the open connection stay.
void KeyValueStore::reset() {
    std::lock_guard lock(_impl->mutex);
    _impl->run(RemoveAll, {}, "remove every key");
}

// The rows come sorted by key. Unreadable ones are logged and left out, and if reading breaks off,
// the entries gathered so far are returned.
std::vector<KeyValueStore::Entry> KeyValueStore::entries() {
    std::lock_guard lock(_impl->mutex);
    std::vector<Entry> result;
    sqlite3_stmt* s = _impl->statement(SelectAll);
    if (!s) {
        return result;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // The key is column 0 here, so the type is column 1, where get has it at 0. The key is
        // copied with its byte count, before the next step invalidates the pointer.
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const int size = sqlite3_column_bytes(s, 0);
        if (auto entry =
                _impl->rowEntry(s, std::string(key ? key : "", static_cast<size_t>(size)), 1)) {
            result.push_back(std::move(*entry));
        }
    }
    if (rc != SQLITE_DONE) {
        logLevel(LogLevel::Error, "key-value store %s: cannot list the keys: %s",
                 _impl->path.c_str(), _impl->sqliteError().c_str());
    }
    sqlite3_reset(s);
    return result;
}

std::optional<KeyValueStore::Entry> KeyValueStore::getEntry(std::string_view key) {
    std::lock_guard lock(_impl->mutex);
    return _impl->get(key);
}

// Refers to the string inside Impl, whose content changes with open and close; copy it to keep it
// beyond them.
const std::string& KeyValueStore::getPath() const {
    return _impl->path;
}

// These names are part of the file format: set writes them into the type column, and changing one
// would make the rows already stored under it unreadable.
const char* toString(KeyValueStore::Type type) {
    switch (type) {
        case KeyValueStore::Type::Bool:
            return "bool";
        case KeyValueStore::Type::Integer:
            return "int";
        case KeyValueStore::Type::Float:
            return "float";
        case KeyValueStore::Type::String:
            return "string";
    }
    return "?";
}

std::string toText(const KeyValueStore::Entry& entry) {
    return detail::asText(entry.value).value_or(std::string());
}

// Compares with toString's own names, so reading and writing cannot drift apart. The match is
// exact, "Bool" is not a type, and a new type has to be added to this list as well.
std::optional<KeyValueStore::Type> parseStoreType(std::string_view name) {
    for (const auto type : {KeyValueStore::Type::Bool, KeyValueStore::Type::Integer,
                            KeyValueStore::Type::Float, KeyValueStore::Type::String}) {
        if (name == toString(type)) {
            return type;
        }
    }
    return std::nullopt;
}

}  // namespace ct
