#include "driver.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "driver_options.h"
#include "driver_session.h"

namespace chronotap {
namespace {

// Answers get standard output to themselves: whatever else writes there (the game, a
// library) goes to standard error instead.
FILE* takeStandardOutput() {
    std::fflush(stdout);
    const int answers = ::dup(STDOUT_FILENO);
    if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        return nullptr;
    }
    return ::fdopen(answers, "w");
}

}  // namespace

int runDriver(int argc, char** argv) {
    std::string error;
    const auto options = parseDriverOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "chronotap --drive: %s\n%s", error.c_str(), kDriverUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(kDriverUsage, stdout);
        return 0;
    }
    FILE* answers = takeStandardOutput();
    if (answers == nullptr) {
        std::perror("chronotap --drive: standard output");
        return 1;
    }
    // A reader that goes away ends the session through a failed write, with the store closed.
    std::signal(SIGPIPE, SIG_IGN);
    int status = 0;
    {
        DriverSession session(*options);
        if (!session.start(error)) {
            if (session.isBadStart()) {
                std::fprintf(stderr, "chronotap --drive: %s\n%s", error.c_str(), kDriverUsage);
                status = 2;
            } else {
                std::fprintf(stderr, "chronotap --drive: %s\n", error.c_str());
                status = 1;
            }
        } else {
            std::string line;
            while (!session.quitRequested() && std::getline(std::cin, line)) {
                const std::string answer = session.handle(line);
                std::fwrite(answer.data(), 1, answer.size(), answers);
                std::fputc('\n', answers);
                if (std::fflush(answers) != 0) {
                    status = 1;  // the reader is gone
                    break;
                }
            }
        }
    }
    std::fclose(answers);
    return status;
}

}  // namespace chronotap
