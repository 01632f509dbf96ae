#include "ct/sdl/gl_driver_preload.h"

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace ct::sdl {
namespace {

bool isSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

struct Loading {
    std::mutex mutex;
    std::thread thread;  // guarded by mutex

    // At exit, one still loading is let finish before the libraries' own teardown.
    ~Loading() {
        if (thread.joinable()) {
            thread.join();
        }
    }
};

Loading& loading() {
    static Loading state;
    return state;
}

#if defined(__linux__)
// What an X11 window's GL renderer loads, in its order: the GL library SDL opens (with SDL's
// flags), Mesa's GLX library and the driver it opens. The handles are never closed.
void loadGlDriver(const std::string& driver, const std::optional<std::string>& driversPath) {
    if (dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL) == nullptr) {
        return;
    }
    void* glx = dlopen("libGLX_mesa.so.0", RTLD_LAZY);
    link_map* map = nullptr;
    if (glx == nullptr || dlinfo(glx, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        map->l_name == nullptr) {
        return;  // not Mesa's GLX: its driver is not ours to guess
    }
    for (const std::string& path :
         glDriverCandidates(map->l_name, driversPath ? driversPath->c_str() : nullptr, driver)) {
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL) != nullptr) {
            return;
        }
    }
}
#endif

}  // namespace

std::vector<std::string> glDriverCandidates(std::string_view glxLibrary, const char* driversPath,
                                            std::string_view driver) {
    const std::string file = std::string(driver) + "_dri.so";
    std::vector<std::string> paths;
    if (driversPath != nullptr) {
        // Mesa's rule: the path, when set, replaces its own directory.
        std::string_view rest = driversPath;
        while (true) {
            const std::size_t colon = rest.find(':');
            const std::string_view directory = rest.substr(0, colon);
            if (!directory.empty()) {
                paths.push_back(std::string(directory) + "/" + file);
            }
            if (colon == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(colon + 1);
        }
        return paths;
    }
    // Mesa's built-in directory is `dri` beside its libraries (Debian's, Fedora's, Arch's).
    const std::size_t slash = glxLibrary.rfind('/');
    if (slash != std::string_view::npos) {
        paths.push_back(std::string(glxLibrary.substr(0, slash)) + "/dri/" + file);
    }
    return paths;
}

bool rendererLoadsGlDriver() {
    if (isSet(std::getenv("SDL_VIDEO_GL_DRIVER")) ||
        SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) == SDL_TRUE) {
        return false;
    }
    const char* renderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return !isSet(renderer) || SDL_strcasecmp(renderer, "opengl") == 0;
}

void startLoadingGlDriver() {
#if defined(__linux__)
    Loading& state = loading();
    std::lock_guard lock(state.mutex);
    if (state.thread.joinable()) {
        return;
    }
    // Read here: the environment is not to be read on one thread while another may change it.
    // Without an override Mesa's software driver: on a machine without a GPU it is the one
    // loaded, and where Mesa's drivers are one file under many names (Debian's), it is that file.
    const char* override = std::getenv("MESA_LOADER_DRIVER_OVERRIDE");
    std::string driver = isSet(override) ? override : "swrast";
    std::optional<std::string> driversPath;
    if (const char* path = std::getenv("LIBGL_DRIVERS_PATH")) {
        driversPath = path;
    }
    try {
        state.thread =
            std::thread([driver = std::move(driver), driversPath = std::move(driversPath)] {
                loadGlDriver(driver, driversPath);
            });
    } catch (const std::system_error&) {
        // No thread: the renderer loads it when it is made, as without this.
    }
#endif
}

void finishLoadingGlDriver() {
    Loading& state = loading();
    std::thread ended;
    {
        std::lock_guard lock(state.mutex);
        ended = std::move(state.thread);
    }
    if (ended.joinable()) {
        ended.join();
    }
}

}  // namespace ct::sdl
