#pragma once

#include <functional>

// The message-box callback slot and the effects of the Java side's two native calls.
//
// Both effects run 0.01 s after the native call, from the frame loop: the Java side may call in
// at any point of a frame, and the screens' callbacks replace scenes and add nodes. A
// confirmation is an action of the scene running when it arrived (it goes with that screen); a
// pill is a timer of the frame loop, so that no scene change loses it.

// The delivery wrapper of the latest message box; empty until the first box and again when the
// run closes (GameServices).
extern std::function<void(int)> valid_fun;

// Copies `callback` into valid_fun, replacing what was there.
void setJniCallFunc(std::function<void(int)> callback);

// Empties valid_fun: a box's callback holds what its screen answers with (the level a travel
// goes to), which must not outlive the run, nor a late confirmation reach the next run.
void clearJniCallFunc();

// The player confirmed the last message box: calls valid_fun with 1; nothing when it is empty.
void executeCallback();

// The player earned one pill: 0.01 s later the player's pills go up by one (and are stored), and
// the latest top bar, when there is one, shows the new count.
void addItem();
