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

// glibc's own settings again, where keepLargeBlocksInTheHeap changed them: once the launch's
// threads are done, so that a large block freed from here on (a picture's pixels once its
// texture is made) goes back to the system at once instead of staying resident. glibc only.
void useDefaultHeapSettings();

// Hands back to the system the whole free pages every heap keeps (what the launch freed and
// the settings above kept resident): glibc walks every arena. glibc only.
void giveBackFreePages();

}  // namespace ct
