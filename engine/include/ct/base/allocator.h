#pragma once

namespace ct {

// Keeps blocks of up to 32 MiB in the C allocator's heaps instead of a mapping of their own
// each, and keeps up to 32 MiB freed at a heap's top instead of handing it back at once. The
// launch decodes dozens of sounds and pictures on several threads at once, and every mapping
// made, undone or emptied holds up the other threads' page faults: the preload of every sound
// took a fifth longer on three threads without the first, and a decoded picture freed on the
// drawing thread emptied its decoder's heap there (the first frame's upload 1.5 ms longer)
// without the second. For a program's main, before any thread starts; glibc only (elsewhere
// it does nothing).
void keepLargeBlocksInTheHeap();

}  // namespace ct
