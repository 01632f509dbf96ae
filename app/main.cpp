// chronotap: the desktop runner. `chronotap store ...` inspects and edits a save; anything else
// runs the game.
#include <cstring>

#include "runner.h"
#include "store_command.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "store") == 0) {
        return chronotap::runStoreCommand(argc - 1, argv + 1);
    }
    return chronotap::runGame(argc, argv);
}
