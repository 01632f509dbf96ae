#pragma once

namespace chronotap {

// `chronotap --drive ...`: the automation driver, one JSON command per line on standard input.
int runDriver(int argc, char** argv);

}  // namespace chronotap
