#include "engine/storage/detail/store_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace ct::detail {

StoreFileLock::Result StoreFileLock::takeExclusive(const std::string& storePath,
                                                   std::string& holder, int& error) {
    const std::string lockPath = storePath + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return Result::Error;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        char pid[32] = {};
        const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        ::close(fd);
        if (error == EWOULDBLOCK) {
            holder = n > 0 ? std::string(pid, static_cast<size_t>(n)) : std::string();
            return Result::Busy;
        }
        return Result::Error;
    }
    // The holder's pid, for the message another process gives; only a diagnostic. Written over
    // the last one and then cut to its length: emptying the file first would free its block,
    // which a file system that discards freed blocks waits for (up to milliseconds a launch).
    const std::string pid = std::to_string(::getpid());
    if (::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size())) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(pid.size()));
    }
    _fd = fd;
    return Result::Taken;
}

bool StoreFileLock::takeShared(const std::string& storePath, std::string& holder) {
    const std::string lockPath = storePath + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        char pid[32] = {};
        const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        ::close(fd);
        holder = n > 0 ? std::string(pid, static_cast<size_t>(n)) : std::string();
        return false;
    }
    _fd = fd;
    return true;
}

void StoreFileLock::release() {
    if (_fd >= 0) {
        ::flock(_fd, LOCK_UN);
        ::close(_fd);
        _fd = -1;
    }
}

// Asks which lock would block a write lock on the whole file (length 0 means to its end); a write
// lock conflicts with read and write locks alike. This process's own locks are not reported.
// Closing a descriptor also drops the POSIX locks this process has on the file, so call this
// before SQLite opens it here.
bool heldByAnotherProgram(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

}  // namespace ct::detail
