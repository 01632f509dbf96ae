// chronotap: the desktop runner. `chronotap store ...` inspects and edits a save,
// `chronotap check-content` checks the content, `--drive` runs the automation driver; anything
// else runs the game.
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "check_content_command.h"
#include "driver.h"
#include "runner.h"
#include "store_command.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // One heap for all threads, large blocks kept in it: the first screen's textures then take
    // the pages its decoded pictures (made on other threads) just gave back, rather than fresh
    // ones the system must fault in and clear (about 6,000 fewer page faults at start, at a
    // few microseconds each). Set before any thread starts.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    if (argc > 1 && std::strcmp(argv[1], "store") == 0) {
        return chronotap::runStoreCommand(argc - 1, argv + 1);
    }
    if (argc > 1 && std::strcmp(argv[1], "check-content") == 0) {
        return chronotap::runCheckContentCommand(argc - 1, argv + 1);
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--drive") == 0) {
            return chronotap::runDriver(argc, argv);
        }
    }
    return chronotap::runGame(argc, argv);
}
