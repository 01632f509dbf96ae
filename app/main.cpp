// chronotap: the desktop runner. `chronotap store ...` inspects and edits a save,
// `chronotap check-content` checks the content, `--drive` runs the automation driver; anything
// else runs the game.
#include <cstring>

#include "check_content_command.h"
#include "ct/base/allocator.h"
#include "driver.h"
#include "runner.h"
#include "store_command.h"

int main(int argc, char** argv) {
    ct::keepLargeBlocksInTheHeap();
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
