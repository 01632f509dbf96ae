#include "driver.h"

#include <cstdio>

namespace chronotap {

int runDriver(int, char**) {
    std::fputs("chronotap: the automation driver is not built yet\n", stderr);
    return 2;
}

}  // namespace chronotap
