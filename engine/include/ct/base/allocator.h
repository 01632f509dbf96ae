#pragma once

namespace ct {

// Keeps blocks of up to 32 MiB in the C allocator's heaps instead of a mapping of their own
// each. The launch decodes dozens of sounds and pictures on several threads at once, and every
// mapping made or undone holds up the other threads' page faults: the preload of every sound
// took a fifth longer on three threads without it. For a program's main, before any thread
// starts; glibc only (elsewhere it does nothing).
void keepLargeBlocksInTheHeap();

}  // namespace ct
