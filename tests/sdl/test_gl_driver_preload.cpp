// The GL driver a window's renderer will load, found and loaded while video starts.
#include "ct/sdl/gl_driver_preload.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ct/sdl/sdl_platform.h"
#include "support/scoped_env.h"

namespace ct::test {
namespace {

using Paths = std::vector<std::string>;

// The function gets the search path as an argument, so no row touches the environment. Null and
// the empty string are different inputs: null falls back to the dri directory beside the library,
// while the empty string yields no candidates at all.
TEST(GlDriverCandidates, FollowMesasSearchPath) {
    struct Case {
        const char* glxLibrary;
        const char* driversPath;
        // Compared as a whole vector, so the order counts too: candidates must come out in the
        // order in which the path names their directories. Empty entries are dropped, which is why
        // "::/opt/dri:" gives one file and not four.
        Paths expected;
    };
    const std::vector<Case> cases = {
        {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0",
         nullptr,
         {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}},
        // The path replaces the built-in directory, each of its directories in turn.
        {"/usr/lib64/libGLX_mesa.so.0",
         "/opt/mesa/dri:/usr/local/dri",
         {"/opt/mesa/dri/swrast_dri.so", "/usr/local/dri/swrast_dri.so"}},
        {"/usr/lib64/libGLX_mesa.so.0", "::/opt/dri:", {"/opt/dri/swrast_dri.so"}},
        {"/usr/lib64/libGLX_mesa.so.0", "", {}},  // set but empty: Mesa finds nothing either
        {"libGLX_mesa.so.0", nullptr, {}},        // no directory to look beside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdl::glDriverCandidates(c.glxLibrary, c.driversPath, "swrast"), c.expected)
            << c.glxLibrary << " with " << (c.driversPath ? c.driversPath : "(unset)");
    }
}

TEST(GlDriverPreload, OnlyWhereTheRendererLoadsMesasGlx) {
    struct Case {
        const char* renderDriver;
        const char* glLibrary;
        const char* forceEgl;
        bool loads;
    };
    // The rows for "OpenGL" and for a forced EGL of "0" pin down two details: the driver's name
    // matches whatever its case, and "0" counts as not forced.
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, true},
        {"opengl", nullptr, nullptr, true},
        {"OpenGL", nullptr, "0", true},
        {"", nullptr, nullptr, true},
        {"software", nullptr, nullptr, false},
        {"opengles2", nullptr, nullptr, false},
        {nullptr, "/opt/gl/libGL.so", nullptr, false},  // SDL opens that one instead
        {nullptr, nullptr, "1", false},                 // EGL, not GLX
    };
    for (const Case& c : cases) {
        // Each guard needs a name. An unnamed one would be destroyed at its own semicolon, before
        // the call below reads the environment.
        const ScopedEnv render("SDL_RENDER_DRIVER", c.renderDriver);
        const ScopedEnv library("SDL_VIDEO_GL_DRIVER", c.glLibrary);
        const ScopedEnv egl("SDL_VIDEO_X11_FORCE_EGL", c.forceEgl);
        EXPECT_EQ(sdl::rendererLoadsGlDriver(), c.loads)
            << (c.renderDriver ? c.renderDriver : "-") << " " << (c.glLibrary ? c.glLibrary : "-")
            << " " << (c.forceEgl ? c.forceEgl : "-");
    }
}

// Needs a display (skipped without one) and a fresh process (each test is one under ctest).
TEST(GlDriverPreload, ProbingTheDisplayLoadsTheDriverBeforeAnyWindow) {
    // RTLD_NOLOAD loads nothing: it returns a handle only if the library is already in the
    // process. In that case the checks below would prove nothing, so the test steps aside.
    if (dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr) {
        GTEST_SKIP() << "GL already loaded in this process";
    }
    // More than a guard: this is the probe under test, the call expected to set the loading off.
    if (!sdl::SdlPlatform::hasDisplay()) {
        GTEST_SKIP() << "no display";
    }
    // Has to come before the next line, which asks only once and does not wait.
    sdl::finishLoadingGlDriver();
    // Asked before the real dlopen below; after that one the answer would be yes whoever had
    // loaded the library.
    const bool preloaded = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
    // A plain load tells a machine without the library, where the test is skipped, from one where
    // the preload did not happen, where it fails.
    void* glx = dlopen("libGLX_mesa.so.0", RTLD_LAZY);
    if (glx == nullptr) {
        GTEST_SKIP() << "no Mesa GLX library on this machine";
    }
    EXPECT_TRUE(preloaded);
    link_map* map = nullptr;
    // The link map holds the path the loader resolved. The bare file name would not do, since
    // without a directory there are no candidates.
    ASSERT_EQ(dlinfo(glx, RTLD_DI_LINKMAP, &map), 0);
    const Paths drivers =
        sdl::glDriverCandidates(map->l_name, std::getenv("LIBGL_DRIVERS_PATH"), "swrast");
    ASSERT_FALSE(drivers.empty());
    if (!std::filesystem::exists(drivers.front())) {
        GTEST_SKIP() << "no " << drivers.front();
    }
    EXPECT_NE(dlopen(drivers.front().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << drivers.front();
}

}  // namespace
}  // namespace ct::test
