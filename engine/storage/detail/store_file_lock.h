#pragma once

#include <string>

namespace ct::detail {

// PATH.lock, through which one chronotap at a time has a file store open. An flock lock goes
// with the process, so a killed game leaves no stale lock behind; the file itself is left in
// place on release (removing it would race with another process taking it).
class StoreFileLock {
  public:
    enum class Result { Taken, Busy, Error };

    StoreFileLock() = default;
    StoreFileLock(const StoreFileLock&) = delete;
    StoreFileLock& operator=(const StoreFileLock&) = delete;
    ~StoreFileLock() { release(); }

    // The exclusive lock of a writer, without waiting; the lock file is created when missing
    // and given our pid. On Busy `holder` is the holder's pid when known; on Error `error` is
    // the errno of what failed.
    Result takeExclusive(const std::string& storePath, std::string& holder, int& error);
    // The shared lock of a reader, without waiting; nothing is created or written. False when
    // another process holds the lock, with its pid in `holder` when known; true also when there
    // is no lock file (then nothing is held).
    bool takeShared(const std::string& storePath, std::string& holder);
    void release();

  private:
    int _fd = -1;
};

// True when another process holds a POSIX lock on any byte of the file (how SQLite locks).
[[nodiscard]] bool heldByAnotherProgram(const std::string& path);

}  // namespace ct::detail
