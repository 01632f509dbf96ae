// chronotap: the desktop runner. `chronotap store ...` inspects and edits a save, `--drive` runs
// the automation driver; anything else runs the game.
#include <cstring>

#include "driver.h"
#include "runner.h"
#include "store_command.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "store") == 0) {
        return chronotap::runStoreCommand(argc - 1, argv + 1);
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--drive") == 0) {
            return chronotap::runDriver(argc, argv);
        }
    }
    return chronotap::runGame(argc, argv);
}
