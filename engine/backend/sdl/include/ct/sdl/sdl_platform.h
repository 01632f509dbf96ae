#pragma once
// The SDL backend's platform: a window (or an offscreen frame), its renderer, input as engine
// touches, and screenshots. The runner and the automation driver both drive it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ct/base/geometry.h"
#include "ct/platform/platform.h"

struct SDL_Window;

namespace ct {
class ApplicationDelegate;
class Node;
}  // namespace ct

namespace ct::sdl {

class SdlRenderer;

// Pixels, rows top down, 4 bytes each in the order red, green, blue, alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
};

bool writePng(const Image& image, const std::string& path);

// Where the frame and a strip under it (a desktop's advert banner) go in an output of `output`
// pixels: the frame keeps its shape and is as large as fits with the strip, centred, with black
// bars beside it or above and below. `stripHeight` is in the frame's pixels; both rects are in
// output pixels, rows top down, on whole pixels.
struct FrameLayout {
    Rect frame;
    Rect strip;
};
[[nodiscard]] FrameLayout layoutFrame(Size output, Size frame, float stripHeight);
// An empty image when the file cannot be read, or when its header claims a side beyond
// kMaxPictureSide (nothing is decoded then).
[[nodiscard]] Image readPng(const std::string& path);

// Hands `url` to the desktop (its browser, through SDL_OpenURL); false, logged, when the system
// cannot open it. The windowed runner's opener (ct::setURLOpener).
bool openURLOnDesktop(std::string_view url);

class SdlPlatform : public Platform {
  public:
    struct Options {
        // Offscreen video driver and the software renderer: no display needed, same pixels on
        // every machine.
        bool headless = false;
        Size frameSize{720, 1280};
        std::string title = "chronotap";
        // Windowed only: shrink the window, keeping its shape, until it fits the screen.
        bool fitToScreen = true;
    };

    SdlPlatform();
    explicit SdlPlatform(Options options);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Whether a window can be opened here; if not, `reason` says why. When it can, SDL's
    // video stays up for the next init to take over (init of a headless frame lets it go).
    // On X it also starts loading the GL driver the window's renderer will need
    // (gl_driver_preload.h), which then loads while video starts.
    [[nodiscard]] static bool hasDisplay(std::string* reason = nullptr);

    // Opens the window or the offscreen frame of the options and gives the scene manager its
    // view (the frame in pixels). False, with the reason, when video cannot start.
    bool init(std::string* error = nullptr) override;
    // The same with these options from now on.
    bool init(const Options& options, std::string* error = nullptr);
    // The same, with `alongside` (when given) run on a thread of its own once the window is
    // open and the scene manager has its view (the window's size), while the renderer is made
    // on this thread: on a software rasteriser that is most of the time a window takes to
    // open. Returns when both are done. `alongside` must leave SDL's video and this platform
    // alone, but for decodeFirstPictures: the game's launch, say.
    bool init(const Options& options, const std::function<void()>& alongside,
              std::string* error = nullptr);
    // Decodes the pictures the running scene shows now into pixels, on worker threads, for the
    // first frame to make into textures without reading their files; those it asks for but
    // does not show (beyond a clip or the window's edge, under an opaque picture) are decoded
    // from the second frame on. The text lines it shows are rasterised here, on the calling
    // thread (which must be the one using the fonts then). Needs no renderer, so it may run
    // alongside init.
    void decodeFirstPictures();
    // Blocks until the pictures the first frame shows are decoded.
    void waitForFirstPictures() const;
    void shutdown() override;
    // The process ends right after the next shutdown: it still drops the pictures, but leaves
    // the renderer, the window and video for the operating system to close (destroying the
    // renderer on a software rasteriser takes longer than the exit does).
    void leaveOpenAtExit();
    [[nodiscard]] bool isInitialized() const override;
    [[nodiscard]] bool isHeadless() const;
    // The frame the game draws, in pixels: the window's size when it opened; a window resized
    // since shows it scaled, letterboxed.
    [[nodiscard]] Size getFrameSize() const;
    [[nodiscard]] Renderer* getRenderer() const override;
    [[nodiscard]] SdlRenderer* getSdlRenderer() const;
    // The window (hidden when headless); null before init.
    [[nodiscard]] SDL_Window* getWindow() const;

    // A strip of `height` design points under the frame for `content` (drawn there at the
    // frame's scale, its origin at the strip's bottom left; it takes no touches): the window
    // grows by it the first time, unless the player sized the window, and keeps the room while
    // the content is gone (nullptr). Captures show it below the frame. 0 gives the room back.
    void setBottomStrip(Node* content, float height);

    // Minimising and restoring the window send the delegate to the background and back.
    void setDelegate(ApplicationDelegate* delegate) override;

    // Handles what happened since the last call: mouse and fingers become touches queued for
    // the next frame (design coordinates; presses outside the frame are dropped), closing the
    // window ends the scene manager, F11 toggles fullscreen.
    void pumpEvents() override;
    // Steps one frame of the animation interval drawn through the renderer, and shows it
    // (without a window, only steps it).
    void presentFrame() override;
    // Draws the scene as it is now, without stepping it (nothing is shown).
    void drawScene();
    // Draws the scene as it is now and reads the pixels back.
    [[nodiscard]] Image captureFrame();
    bool saveScreenshot(const std::string& path);
    // The same for any node and its subtree, drawn with its world transform.
    [[nodiscard]] Image captureFrame(Node& root);
    bool saveScreenshot(Node& root, const std::string& path);

    // One pass of real time, for a loop of the caller's or a host's (a browser's animation
    // frame): steps the whole frames of the animation interval due by `now` (seconds on the
    // caller's clock; the first pass shows a frame at once), up to four, drawing only the last;
    // none in the background. `shown`, when given, says whether a frame was drawn. Events are
    // the caller's to pump before. Answers the frames run.
    uint64_t stepRealTime(double now, bool* shown = nullptr);
    // When the next frame is due, on the clock of stepRealTime.
    [[nodiscard]] double nextFrameTime() const;
    // Real time: pumps events and renders frames at the animation interval until the scene
    // manager is ended (the window closed) or `seconds` have passed (0: no limit). Answers the
    // frames run. `shown`, when given, is called after each frame shown; false from it ends
    // the loop there.
    uint64_t runLoop(double seconds, const std::function<bool()>& shown = {});

  private:
    bool open(const std::function<void()>* alongside, std::string* error);

    Options _options;
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace ct::sdl
