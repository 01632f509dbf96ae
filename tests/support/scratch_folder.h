#pragma once
// A folder of a test's own under the temporary folder ($TMPDIR, else /tmp), made unique by
// mkdtemp: test programs of several build trees, or two copies of one, run side by side without
// touching each other's files.

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace ct::test {

// Made on construction, removed with everything in it on destruction. Only the process that
// made it removes it: a forked child that ends through its destructors leaves its parent's
// folder alone.
class ScratchFolder {
  public:
    // /tmp/<prefix>-XXXXXX; the prefix tells whose folder it is while it exists. Throws when
    // the folder cannot be made (the test fails, naming the reason).
    explicit ScratchFolder(std::string_view prefix = "chronotap-test") : _owner(::getpid()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        // Through any symbolic link in $TMPDIR: paths the code under test answers compare equal.
        _path = std::filesystem::canonical(pattern);
    }
    ~ScratchFolder() {
        if (!_kept && _owner == ::getpid()) {
            std::error_code ignored;
            std::filesystem::remove_all(_path, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return _path; }
    [[nodiscard]] std::string string() const { return _path.string(); }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const {
        return _path / name;
    }

    // Leaves the folder in place when this goes, for a look after a failed run.
    void keep() { _kept = true; }

  private:
    std::filesystem::path _path;
    pid_t _owner;
    bool _kept = false;
};

}  // namespace ct::test
