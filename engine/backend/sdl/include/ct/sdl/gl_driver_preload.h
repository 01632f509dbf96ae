#pragma once
// The GL library and driver a window's renderer loads, loaded on a thread of their own while
// video starts. On a software rasteriser the driver (Mesa's, which brings LLVM) is a third of
// the time a window takes to get a renderer; loaded ahead, the renderer finds it in place.
// Only an optimisation: where anything is missing, nothing is loaded and the renderer loads
// what it needs as before. What is loaded stays loaded (the renderer holds it next).

#include <string>
#include <string_view>
#include <vector>

namespace ct::sdl {

// Where Mesa looks for its driver called `driver` (say "swrast"), in its order: each directory
// of `driversPath` (LIBGL_DRIVERS_PATH's value, null when unset), else the `dri` directory
// beside `glxLibrary`, the path of Mesa's GLX library. Empty when there is no directory.
[[nodiscard]] std::vector<std::string> glDriverCandidates(std::string_view glxLibrary,
                                                          const char* driversPath,
                                                          std::string_view driver);

// Whether an X11 window's renderer would load Mesa's GLX driver the usual way, judged from
// the environment: not when a GL library, EGL or a renderer other than OpenGL is asked for.
[[nodiscard]] bool rendererLoadsGlDriver();

// Starts the loading; nothing while one is under way. SDL's events are to be started first:
// starting them opens a library too, and a library's opening waits for any other thread's.
void startLoadingGlDriver();

// Waits until the loading started ends; at once when none was started.
void finishLoadingGlDriver();

}  // namespace ct::sdl
