#pragma once
// The native start hook: the platform's activity calls it once when the library is loaded,
// before it drives the application delegate.

#include <jni.h>

#include "AppDelegate.h"

extern "C" {
// Logs its own name under the tag "main" and creates the application delegate (once).
JNIEXPORT void chronotap_native_start(JNIEnv* env, jobject activity);
}

// The delegate the start hook created; null before the hook has run.
[[nodiscard]] AppDelegate* getStartedApplication();
// Drops the started delegate, as the end of the process does on the phone; the next start hook
// creates a fresh one. For runs that start the game more than once in a process (tests,
// benchmarks): GameServices::close calls it.
void endStartedApplication();
