/*
 * Puts a layer over SQLite's default VFS that keeps, beside the real files, a model of what a disk
 * would hold after a power cut. Opening a database, WAL or main journal ties it to a Tracked
 * record; successful writes and truncations reach the real file and queue up in the record, and a
 * sync folds the queue into the durable bytes. The handler runs just before a tracked write lands,
 * which is the moment to ask for an image: from the model for a power cut, from the real files for
 * a killed process. State has no lock, so use it from one thread at a time.
 */
#include "durability/power_loss_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <stdexcept>
#include <utility>

namespace ct::test {
namespace {

namespace fs = std::filesystem;

// The unit in which a write tears: the sector being written at the cut is spoilt, the ones after
// it are untouched.
constexpr int64_t kSector = 512;

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Overwrites in place and grows the text where needed, with zeros in any gap: two bytes put at
// offset 5 of a 3-byte text make it 7 long, with 3 and 4 zero.
void put(std::string& bytes, int64_t offset, std::string_view data) {
    const auto end = static_cast<size_t>(offset) + data.size();
    if (bytes.size() < end) {
        bytes.resize(end, '\0');
    }
    std::copy(data.begin(), data.end(), bytes.begin() + offset);
}

}  // namespace

// One file as the disk has it (as of its last sync) and what was done to it since.
struct Tracked {
    std::string durable;
    struct Change {
        // With truncate, the new size of the file.
        int64_t offset;
        std::string data;  // empty with `truncate`
        bool truncate;
    };
    // In the order SQLite made the changes. A power-cut image leaves all of them out.
    std::vector<Change> pending;

    // The order of replay matters. With "abcdef" durable, writing "XY" at 4 and then cutting to 3
    // leaves "abc"; the other way round leaves "abc", a zero and "XY".
    void sync() {
        for (const Change& change : pending) {
            if (change.truncate) {
                durable.resize(static_cast<size_t>(change.offset));
            } else {
                put(durable, change.offset, change.data);
            }
        }
        pending.clear();
    }
};

// SQLite and the open files hold plain pointers to this, so it has to stay at one address while
// the VFS is registered.
struct PowerLossVfs::State {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    WriteHandler onWrite;
    // By path. A map keeps its elements in place when others are added, which File::tracked
    // depends on; erasing one ends that pointer's life.
    std::map<std::string, Tracked> files;
    // Counts the tracked writes as they are announced, from 1, including one that then fails.
    uint64_t writes = 0;
    uint64_t syncs = 0;
};

namespace {

using State = PowerLossVfs::State;

// Our file, with the default VFS's own file right after it.
struct File {
    // Has to stay the first member: SQLite knows the file by the address of this one, and fileOf
    // casts it back.
    sqlite3_file base;
    sqlite3_file* real;
    State* state;
    Tracked* tracked;  // null for temporary files: nothing of them outlives a power cut
    // SQLite provides raw memory and frees it as such, so this is constructed in vfsOpen and
    // destroyed in fileClose by hand.
    std::string path;
};

State& stateOf(sqlite3_vfs* vfs) {
    return *static_cast<State*>(vfs->pAppData);
}

File& fileOf(sqlite3_file* file) {
    return *reinterpret_cast<File*>(file);
}

sqlite3_file* realOf(sqlite3_file* file) {
    return fileOf(file).real;
}

// The Tracked record outlives the file: a closed database is still part of the images, and its
// unsynced changes still count as lost.
int fileClose(sqlite3_file* file) {
    File& f = fileOf(file);
    const int rc = f.real->pMethods ? f.real->pMethods->xClose(f.real) : SQLITE_OK;
    f.path.~basic_string();
    return rc;
}

// Reads come from the real file and so include unsynced writes, as a running program sees them;
// the model serves the images alone.
int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}

int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    File& f = fileOf(file);
    // Looks into SQLite's own buffer, which is good for this call; whatever is kept longer has to
    // be copied, as the queue does.
    const std::string_view data(static_cast<const char*>(buffer), static_cast<size_t>(amount));
    if (f.tracked) {
        // Announced before it lands: the images then show the moment it is in flight.
        const PowerLossVfs::Write write{f.path, offset, data, ++f.state->writes};
        f.state->onWrite(write);
    }
    const int rc = f.real->pMethods->xWrite(f.real, buffer, amount, offset);
    // A write that failed was announced and counted, but must not become durable with the next
    // sync.
    if (rc == SQLITE_OK && f.tracked) {
        f.tracked->pending.push_back({offset, std::string(data), false});
    }
    return rc;
}

// Queued like a write, but neither announced to the handler nor counted.
int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    File& f = fileOf(file);
    const int rc = f.real->pMethods->xTruncate(f.real, size);
    if (rc == SQLITE_OK && f.tracked) {
        f.tracked->pending.push_back({size, {}, true});
    }
    return rc;
}

// What was written is durable from here on; the real disk is not asked (the model is).
int fileSync(sqlite3_file* file, int) {
    File& f = fileOf(file);
    if (f.tracked) {
        f.tracked->sync();
        ++f.state->syncs;
    }
    return SQLITE_OK;
}

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int fileLock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xLock(realOf(file), level);
}
int fileUnlock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}
int fileCheckReservedLock(sqlite3_file* file, int* out) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int fileControl(sqlite3_file* file, int op, void* arg) {
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}
int fileSectorSize(sqlite3_file* file) {
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int fileDeviceCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}
// The shared memory of the WAL index is left to the default VFS, whose file methods have to be
// version 2 or later. It is not tracked and is in no image: SQLite rebuilds the index from the
// WAL.
int fileShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return realOf(file)->pMethods->xShmMap(realOf(file), page, size, extend, out);
}
int fileShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* file) {
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}
int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}

// Version 2: no memory-mapped reads, so every byte SQLite sees went through xRead.
const sqlite3_io_methods kFileMethods = {
    2,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    nullptr,
    nullptr,
};

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    State& state = stateOf(vfs);
    File& f = fileOf(file);
    // SQLite calls xClose on a file whose pMethods is set, even after a failed open, so this stays
    // null until everything has succeeded.
    f.base.pMethods = nullptr;
    // The room behind File is there because szOsFile asks for both sizes together.
    f.real = reinterpret_cast<sqlite3_file*>(&f + 1);
    f.real->pMethods = nullptr;
    f.state = &state;
    f.tracked = nullptr;
    new (&f.path) std::string(name ? name : "");
    // The name goes on as the same pointer and not as a copy, since SQLite keeps URI parameters
    // behind the string's end for a VFS to look up.
    const int rc = state.real->xOpen(state.real, name, f.real, flags, outFlags);
    if (rc != SQLITE_OK) {
        f.path.~basic_string();
        return rc;
    }
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL))) {
        // A file opened again keeps its record with the pending changes. Reading it afresh would
        // count unsynced writes as durable.
        auto [it, added] = state.files.try_emplace(f.path);
        if (added) {
            // What was there before is taken as on the disk already.
            it->second.durable = readFile(f.path);
        }
        f.tracked = &it->second;
    }
    f.base.pMethods = &kFileMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
    State& state = stateOf(vfs);
    // A deletion counts as durable at once, whether or not a directory sync is asked for. No open
    // file may still have this name, as its tracked pointer would be left dangling.
    state.files.erase(name);
    return state.real->xDelete(state.real, name, syncDirectory);
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return stateOf(vfs).real->xAccess(stateOf(vfs).real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return stateOf(vfs).real->xFullPathname(stateOf(vfs).real, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) {
    return stateOf(vfs).real->xDlOpen(stateOf(vfs).real, name);
}
void vfsDlError(sqlite3_vfs* vfs, int size, char* out) {
    stateOf(vfs).real->xDlError(stateOf(vfs).real, size, out);
}
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return stateOf(vfs).real->xDlSym(stateOf(vfs).real, handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) {
    stateOf(vfs).real->xDlClose(stateOf(vfs).real, handle);
}
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return stateOf(vfs).real->xRandomness(stateOf(vfs).real, size, out);
}
int vfsSleep(sqlite3_vfs* vfs, int microseconds) {
    return stateOf(vfs).real->xSleep(stateOf(vfs).real, microseconds);
}
int vfsCurrentTime(sqlite3_vfs* vfs, double* out) {
    return stateOf(vfs).real->xCurrentTime(stateOf(vfs).real, out);
}
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return stateOf(vfs).real->xGetLastError(stateOf(vfs).real, size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return stateOf(vfs).real->xCurrentTimeInt64(stateOf(vfs).real, out);
}

}  // namespace

PowerLossVfs::PowerLossVfs(WriteHandler onWrite) : _state(std::make_unique<State>()) {
    State& state = *_state;
    state.onWrite = std::move(onWrite);
    // Looked up before registering: afterwards this VFS is the default itself and would forward
    // its calls to itself.
    state.real = sqlite3_vfs_find(nullptr);
    if (state.real == nullptr) {
        throw std::runtime_error("no default SQLite VFS");
    }
    sqlite3_vfs& vfs = state.vfs;
    // Version 2 adds xCurrentTimeInt64, which is passed on unchecked, so the default VFS needs to
    // have it too.
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(File)) + state.real->szOsFile;
    vfs.mxPathname = state.real->mxPathname;
    vfs.zName = "chronotap-power-loss";
    vfs.pAppData = &state;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // The 1 makes it the default, so connections opened without naming a VFS go through it.
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) {
        throw std::runtime_error("cannot register the power-loss VFS");
    }
}

// Connections have to be closed before this, as their files point into the State freed here.
PowerLossVfs::~PowerLossVfs() {
    sqlite3_vfs_unregister(&_state->vfs);
}

uint64_t PowerLossVfs::writes() const {
    return _state->writes;
}

uint64_t PowerLossVfs::syncs() const {
    return _state->syncs;
}

// The write's own file gets its durable bytes plus a part of the write; the others get their
// durable bytes alone. The model is not changed, so one write can give several images, and a
// generator with the same seed gives the same ones.
void PowerLossVfs::writePowerCutImage(const Write& write, const fs::path& folder,
                                      std::mt19937& random) const {
    for (const auto& [path, tracked] : _state->files) {
        std::string bytes = tracked.durable;
        if (path == write.path) {
            const auto size = static_cast<int64_t>(write.data.size());
            // Both ends can come up: at 0 nothing arrives intact, at the full size the whole write
            // does and there is no garbage.
            const int64_t cut = std::uniform_int_distribution<int64_t>(0, size)(random);
            put(bytes, write.offset, write.data.substr(0, static_cast<size_t>(cut)));
            if (cut < size) {
                const int64_t at = write.offset + cut;
                // For 4096 bytes written at 8192 and cut after 1000, at is 9192 and its sector
                // ends at 9216: 24 bytes become garbage and the rest keeps its durable content.
                // Garbage stops at the write's end as well, so bytes outside the write are not
                // harmed, which SQLite calls powersafe overwrite.
                const int64_t sectorEnd =
                    std::min(write.offset + size, (at / kSector + 1) * kSector);
                std::string garbage(static_cast<size_t>(sectorEnd - at), '\0');
                for (char& c : garbage) {
                    c = static_cast<char>(random());
                }
                put(bytes, at, garbage);
            }
        }
        // Only the file name is kept, so a database and its WAL land side by side and can be
        // opened together; tracked files of the same name from different folders would overwrite
        // each other.
        writeFile(folder / fs::path(path).filename(), bytes);
    }
}

// When a process dies, the system still has all it wrote, so the real files are copied, synced or
// not. Called from the handler, this does not yet include the announced write.
void PowerLossVfs::writeKillImage(const fs::path& folder) const {
    for (const auto& entry : _state->files) {
        const fs::path& path = entry.first;
        fs::copy_file(path, folder / path.filename(), fs::copy_options::overwrite_existing);
    }
}

}  // namespace ct::test
