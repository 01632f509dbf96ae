#pragma once
// An SQLite VFS over the default (unix) one that keeps, for every database and write-ahead log
// it opens, what a disk would have kept: each file as of its last sync. A power cut takes away
// everything written since; a killed process does not, the operating system still has it.
//
// Each write is announced before it reaches the file, so that the test can take, at that very
// moment, the images a power cut or a kill would leave. Syncs are only recorded: the model is
// what is durable, not the real disk.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace ct::test {

class PowerLossVfs {
  public:
    struct Write {
        std::string path;  // the file's full path
        int64_t offset = 0;
        std::string_view data;
        uint64_t index = 0;  // 1 for the first write through this VFS
    };
    using WriteHandler = std::function<void(const Write&)>;

    // Registered as the process's default VFS until destroyed.
    explicit PowerLossVfs(WriteHandler onWrite);
    ~PowerLossVfs();
    PowerLossVfs(const PowerLossVfs&) = delete;
    PowerLossVfs& operator=(const PowerLossVfs&) = delete;

    // The files as a power cut during `write` leaves them, into `folder` under their own names:
    // each as of its last sync; of `write` a prefix lands and the rest of the sector it ends in
    // is garbage (a torn sector; bytes outside the write are never touched, as SQLite assumes).
    void writePowerCutImage(const Write& write, const std::filesystem::path& folder,
                            std::mt19937& random) const;
    // The files as a kill leaves them: all that was written, as the operating system has it.
    void writeKillImage(const std::filesystem::path& folder) const;

    [[nodiscard]] uint64_t writes() const;
    [[nodiscard]] uint64_t syncs() const;

    struct State;

  private:
    std::unique_ptr<State> _state;
};

}  // namespace ct::test
