#include "store_command.h"

#include <cstdio>

namespace chronotap {

int runStoreCommand(int, char**) {
    std::fputs("usage: chronotap store dump|get KEY|set KEY TYPE VALUE|reset [--store PATH]\n",
               stderr);
    return 2;
}

}  // namespace chronotap
