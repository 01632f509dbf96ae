#include "ct/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "ct/audio/audio_engine.h"
#include "ct/base/allocator.h"
#include "ct/base/log.h"
#include "ct/platform/application.h"
#include "ct/platform/covered_pictures.h"
#include "ct/platform/scene_manager.h"
#include "ct/platform/view.h"
#include "ct/scene/picture.h"
#include "ct/scene/scene.h"
#include "ct/sdl/frame_pictures.h"
#include "ct/sdl/gl_driver_preload.h"
#include "ct/sdl/sdl_renderer.h"

namespace ct::sdl {
namespace {

// The mouse is touch 0; fingers get 1, 2, ... in the order they come down.
constexpr int kMouseTouchId = 0;

// Set while the video that hasDisplay found real is kept up for the next init to take over.
bool displayProbeHold = false;

// Ends the hold hasDisplay left; video stays up while anything else started it.
void releaseDisplayProbe() {
    if (displayProbeHold) {
        displayProbeHold = false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool isVirtualDriver(const char* driver) {
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
           std::strcmp(driver, "dummy") == 0;
}

SDL_Rect toSdlRect(const Rect& r) {
    return {static_cast<int>(r.getMinX()), static_cast<int>(r.getMinY()),
            static_cast<int>(r.size.width), static_cast<int>(r.size.height)};
}

}  // namespace

FrameLayout layoutFrame(Size output, Size frame, float stripHeight) {
    if (output.width <= 0 || output.height <= 0 || frame.width <= 0 || frame.height <= 0) {
        return {};
    }
    const float strip = std::max(0.0f, stripHeight);
    const float scale =
        std::min(output.width / frame.width, output.height / (frame.height + strip));
    const float w = std::round(frame.width * scale);
    const float h = std::round(frame.height * scale);
    const float sh = std::round(strip * scale);
    const float x = std::floor((output.width - w) / 2);
    const float y = std::floor(std::max(0.0f, output.height - h - sh) / 2);
    return {Rect(x, y, w, h), Rect(x, y + h, w, sh)};
}

bool openURLOnDesktop(std::string_view url) {
    const std::string text(url);
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (SDL_OpenURL(text.c_str()) == 0) {
        return true;
    }
    logLevel(LogLevel::Warning, "could not open %s (%s)", text.c_str(), SDL_GetError());
#else
    logLevel(LogLevel::Warning, "could not open %s (SDL older than 2.0.14 opens no URLs)",
             text.c_str());
#endif
    return false;
}

bool writePng(const Image& image, const std::string& path) {
    if (image.empty()) {
        logLevel(LogLevel::Warning, "no picture to write to %s", path.c_str());
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    const bool written = surface != nullptr && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!written) {
        logLevel(LogLevel::Warning, "could not write %s (%s)", path.c_str(), IMG_GetError());
    }
    SDL_FreeSurface(surface);
    return written;
}

Image readPng(const std::string& path) {
    Image image;
    if (!getDecodeRefusal(path).empty()) {
        return image;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return image;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return image;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(
            image.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
            static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

struct SdlPlatform::Impl {
    bool initialized = false;
    bool headless = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    RefPtr<View> view;
    ApplicationDelegate* delegate = nullptr;
    bool inBackground = false;
    // Real time (stepRealTime): the game time the frames run so far stand for.
    bool realTimeStarted = false;
    double gameTime = 0;
    // The frame asked for, in pixels; a window fitted to a small screen is smaller.
    Size frameSize;
    // The frame the game draws, in pixels: the output when the window opened. A window resized
    // since shows it scaled, with bars, so the game never lays itself out again.
    Size viewFrame;
    std::string title = "chronotap";  // the view's
    // The strip under the frame (setBottomStrip): its height in design points and what it shows.
    float stripHeight = 0;
    RefPtr<Node> stripContent;
    bool windowGrown = false;
    // The first stepped frame has its pictures decoded ahead, in parallel.
    bool firstStepDone = false;
    bool vsyncAfterFirstFrame = false;
    // The next shutdown leaves the window to the process's exit (leaveOpenAtExit).
    bool leaveOpenAtExit = false;
    // Decoded for the first frame before there was a renderer (decodeFirstPictures).
    DecodedPictures firstPictures;
    // While a capture draws into a texture of the frame's size, the output is that texture.
    std::optional<Size> captureSize;

    bool mouseDown = false;
    Vec2 mousePixel;
    struct Finger {
        int id = 0;
        Vec2 pixel;
    };
    std::map<SDL_FingerID, Finger> fingers;
    int nextFingerId = 1;

    // The output in pixels; the scene manager's frame follows it (a resized window, or a view
    // the game made itself).
    Size outputSize() const {
        if (captureSize) {
            return *captureSize;
        }
        int w = 0, h = 0;
        if (sdlRenderer != nullptr) {
            SDL_GetRendererOutputSize(sdlRenderer, &w, &h);
        }
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    // The scene manager's view keeps the frame (a view the game made itself gets it too), the
    // output's size when there was none yet.
    void syncFrameSize() {
        if (viewFrame.width <= 0) {
            viewFrame = outputSize();
        }
        if (viewFrame.width <= 0 || viewFrame.height <= 0) {
            return;
        }
        SceneManager* manager = SceneManager::getInstance();
        View* current = manager->getView();
        if (current == nullptr) {
            view = View::create(title, viewFrame);
            manager->setView(view.get());
        } else if (!(current->getFrameSize() == viewFrame)) {
            current->setFrameSize(viewFrame);
            manager->setView(current);  // recomputes the visible size
        }
    }

    // The strip's height in the frame's pixels.
    [[nodiscard]] float stripPixels() const {
        return stripHeight * SceneManager::getInstance()->getScale();
    }

    // The strip is shown in a window and in captures, left out of the frames nobody sees
    // (headless ones).
    [[nodiscard]] FrameLayout layout() const {
        const bool withStrip = !headless || captureSize.has_value();
        return layoutFrame(outputSize(), viewFrame, withStrip ? stripPixels() : 0);
    }

    // Output pixels to frame pixels; none for a press outside the frame (a bar or the strip).
    [[nodiscard]] std::optional<Vec2> outputToFrame(Vec2 pixel, bool mustBeInside) const {
        const FrameLayout at = layout();
        if (at.frame.size.width <= 0 || at.frame.size.height <= 0) {
            return std::nullopt;
        }
        const Vec2 inFrame(
            (pixel.x - at.frame.getMinX()) * viewFrame.width / at.frame.size.width,
            (pixel.y - at.frame.getMinY()) * viewFrame.height / at.frame.size.height);
        if (mustBeInside && (inFrame.x < 0 || inFrame.y < 0 || inFrame.x >= viewFrame.width ||
                             inFrame.y >= viewFrame.height)) {
            return std::nullopt;
        }
        return inFrame;
    }

    // Window coordinates (mouse) to frame pixels.
    [[nodiscard]] std::optional<Vec2> windowToFrame(float x, float y, bool mustBeInside) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        const Size output = outputSize();
        const float sx = ww > 0 ? output.width / static_cast<float>(ww) : 1;
        const float sy = wh > 0 ? output.height / static_cast<float>(wh) : 1;
        return outputToFrame({x * sx, y * sy}, mustBeInside);
    }

    void toggleFullscreen() const {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            logLevel(LogLevel::Warning, "could not toggle fullscreen (%s)", SDL_GetError());
        }
    }

    // The window one strip taller, once, unless the player has sized it or it would not fit.
    void growWindowForStrip() {
        if (headless || window == nullptr || windowGrown || stripHeight <= 0 ||
            viewFrame.width <= 0) {
            return;
        }
        windowGrown = true;
        if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) !=
            0) {
            return;
        }
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        const Size output = outputSize();
        const FrameLayout at = layoutFrame(output, viewFrame, 0);
        // Frame pixels to output pixels to window coordinates.
        const float pixels = stripPixels() * at.frame.size.width / viewFrame.width;
        const int grow =
            static_cast<int>(std::lround(pixels * static_cast<float>(wh) / output.height));
        SDL_Rect usable;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 &&
            wh + grow > usable.h - 40) {
            return;  // the frame makes room for it instead, a little smaller
        }
        SDL_SetWindowSize(window, ww, wh + grow);
    }

    void queue(TouchPhase phase, int id, Vec2 framePixel) {
        if (inBackground && phase == TouchPhase::Began) {
            return;  // the game is away: a press would wait for its return
        }
        SceneManager* manager = SceneManager::getInstance();
        manager->queueTouch(phase, id, manager->convertFrameToDesign(framePixel));
    }

    void cancelAll() {
        if (mouseDown) {
            mouseDown = false;
            queue(TouchPhase::Cancelled, kMouseTouchId, mousePixel);
        }
        for (const auto& [sdlId, finger] : fingers) {
            queue(TouchPhase::Cancelled, finger.id, finger.pixel);
        }
        fingers.clear();
        nextFingerId = 1;
    }

    void toBackground() {
        if (delegate != nullptr && !inBackground) {
            cancelAll();
            inBackground = true;
            delegate->applicationDidEnterBackground();
            AudioEngine::getInstance()->pauseAll();  // as a phone's does
        }
    }
    void toForeground() {
        if (delegate != nullptr && inBackground) {
            inBackground = false;
            delegate->applicationWillEnterForeground();
            AudioEngine::getInstance()->resumeAll();
        }
    }

    void handle(const SDL_Event& event) {
        SceneManager* manager = SceneManager::getInstance();
        switch (event.type) {
            case SDL_QUIT:
                manager->end();
                break;
            case SDL_KEYDOWN:
#if !defined(__EMSCRIPTEN__)
                if (event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
                    toggleFullscreen();
                    break;
                }
#endif
                // Esc pauses the game as the phone's background does, and brings it back.
                if (event.key.keysym.sym == SDLK_ESCAPE && event.key.repeat == 0) {
                    if (inBackground) {
                        toForeground();
                    } else {
                        toBackground();
                    }
                }
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        manager->end();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        cancelAll();
#if !defined(__EMSCRIPTEN__)
                        // A window in another's shadow is the phone's background (a page's
                        // tab goes there only when hidden).
                        toBackground();
#endif
                        break;
#if !defined(__EMSCRIPTEN__)
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        toForeground();
                        break;
#endif
                    // A browser tab that is hidden is the phone's background too.
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        toBackground();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        toForeground();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT &&
                    event.button.which != SDL_TOUCH_MOUSEID && !mouseDown) {
                    if (const auto pixel =
                            windowToFrame(static_cast<float>(event.button.x),
                                          static_cast<float>(event.button.y), true)) {
                        mouseDown = true;
                        mousePixel = *pixel;
                        queue(TouchPhase::Began, kMouseTouchId, mousePixel);
                    }
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown && event.motion.which != SDL_TOUCH_MOUSEID) {
                    mousePixel = windowToFrame(static_cast<float>(event.motion.x),
                                               static_cast<float>(event.motion.y), false)
                                     .value_or(mousePixel);
                    queue(TouchPhase::Moved, kMouseTouchId, mousePixel);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT &&
                    event.button.which != SDL_TOUCH_MOUSEID && mouseDown) {
                    mouseDown = false;
                    mousePixel = windowToFrame(static_cast<float>(event.button.x),
                                               static_cast<float>(event.button.y), false)
                                     .value_or(mousePixel);
                    queue(TouchPhase::Ended, kMouseTouchId, mousePixel);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
                    break;  // the mouse, already handled as the mouse
                }
                // Finger positions are 0..1 of the window.
                const Size output = outputSize();
                const Vec2 outputPixel(event.tfinger.x * output.width,
                                       event.tfinger.y * output.height);
                auto it = fingers.find(event.tfinger.fingerId);
                if (event.type == SDL_FINGERDOWN) {
                    const auto pixel = outputToFrame(outputPixel, true);
                    if (it == fingers.end() && pixel) {
                        it = fingers.emplace(event.tfinger.fingerId, Finger{nextFingerId++, *pixel})
                                 .first;
                        queue(TouchPhase::Began, it->second.id, *pixel);
                    }
                } else if (it != fingers.end()) {
                    const int id = it->second.id;
                    const Vec2 pixel = outputToFrame(outputPixel, false).value_or(it->second.pixel);
                    it->second.pixel = pixel;
                    if (event.type == SDL_FINGERUP) {
                        fingers.erase(it);
                        queue(TouchPhase::Ended, id, pixel);
                    } else {
                        queue(TouchPhase::Moved, id, pixel);
                    }
                }
                if (fingers.empty()) {
                    nextFingerId = 1;
                }
                break;
            }
            default:
                break;
        }
    }

    // Steps a frame with drawing, or draws `root` (the running scene when null) as it is.
    void draw(bool step, Node* root = nullptr) {
        SceneManager* manager = SceneManager::getInstance();
        syncFrameSize();
        const FrameLayout at = layout();
        const float scale = manager->getScale() * at.frame.size.width / viewFrame.width;
        const SDL_Rect frameViewport = toSdlRect(at.frame);
        SDL_RenderSetViewport(sdlRenderer, &frameViewport);
        renderer->beginFrame(scale, frameViewport.h, Color4B(0, 0, 0, 255));
        if (step) {
            if (!firstStepDone) {
                firstStepDone = true;
                // The launch's threads are done: the opening picture's pixels, freed once its
                // texture is made, are not to stay resident beside it (the runner kept large
                // blocks in the heaps for the launch's speed).
                useDefaultHeapSettings();
                renderer->addPictures(std::move(firstPictures));
                preloadPictures();
            }
            manager->stepFrame(renderer.get());
        } else if (root != nullptr) {
            const Node* parent = root->getParent();
            root->visit(*renderer, parent != nullptr ? parent->getNodeToWorldTransform()
                                                     : AffineTransform::identity());
        } else if (Scene* scene = manager->getRunningScene()) {
            scene->visit(*renderer, AffineTransform::identity());
        }
        if (stripContent != nullptr && at.strip.size.height > 0) {
            renderer->beginArea(at.strip, scale);
            stripContent->visit(*renderer, AffineTransform::identity());
        }
        renderer->endFrame();
        SDL_RenderSetViewport(sdlRenderer, nullptr);  // read-backs take the whole output
    }

    [[nodiscard]] Image readBack() const;

    // What the running scene shows now, loaded at once (a first screen asks for many pictures
    // at the same time), and what it does not show decoded from the next frame on. Any the
    // step itself adds are loaded when drawn, as always.
    void preloadPictures() {
        const FramePictures pictures = runningScenePictures(outputSize());
        renderer->preloadTextures(pictures.shown, pictures.later, pictures.covered);
    }

    static FramePictures runningScenePictures(Size output) {
        SceneManager* manager = SceneManager::getInstance();
        Scene* scene = manager->getRunningScene();
        if (scene == nullptr) {
            return {};
        }
        return findFramePictures(*scene, manager->getScale(), output);
    }

    // The scene manager's view, `size` pixels from now on.
    void giveView(Size size) {
        viewFrame = size;
        syncFrameSize();
    }

    // Draws `root` (the running scene when null) and reads it back at the frame's size, as
    // headless does, whatever size the window has been given.
    [[nodiscard]] Image capture(Node* root) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdlRenderer, &w, &h);
        // The strip, when there is one, below the frame as the window shows it.
        const float strip = stripPixels() * frameSize.width / viewFrame.width;
        const int fw = static_cast<int>(frameSize.width);
        const int fh = static_cast<int>(frameSize.height) + static_cast<int>(std::lround(strip));
        if (w == fw && h == fh && (!headless || strip <= 0)) {
            draw(false, root);
            return readBack();
        }
        SDL_Texture* target = SDL_CreateTexture(sdlRenderer, SDL_PIXELFORMAT_RGBA32,
                                                SDL_TEXTUREACCESS_TARGET, fw, fh);
        if (target == nullptr || SDL_SetRenderTarget(sdlRenderer, target) != 0) {
            // No render targets here: the window's own pixels, at its size.
            if (target != nullptr) {
                SDL_DestroyTexture(target);
            }
            draw(false, root);
            return readBack();
        }
        captureSize = Size(static_cast<float>(fw), static_cast<float>(fh));
        draw(false, root);
        Image image = readBack();
        captureSize.reset();
        SDL_SetRenderTarget(sdlRenderer, nullptr);
        SDL_DestroyTexture(target);
        return image;
    }
};

Image SdlPlatform::Impl::readBack() const {
    Image image;
    const Size output = outputSize();
    image.width = static_cast<int>(output.width);
    image.height = static_cast<int>(output.height);
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    if (SDL_RenderReadPixels(sdlRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                             image.width * 4) != 0) {
        logLevel(LogLevel::Warning, "the frame could not be read back (%s)", SDL_GetError());
        return {};
    }
    return image;
}

SdlPlatform::SdlPlatform() : _impl(std::make_unique<Impl>()) {}

SdlPlatform::SdlPlatform(Options options)
    : _options(std::move(options)), _impl(std::make_unique<Impl>()) {}

SdlPlatform::~SdlPlatform() {
    shutdown();
}

bool SdlPlatform::hasDisplay(std::string* reason) {
#ifdef __linux__
    // Without these, probing the drivers finds nothing and only prints their complaints.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if ((driver == nullptr || driver[0] == '\0') && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        if (reason != nullptr) {
            *reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        }
        return false;
    }
    // With only DISPLAY set, only X is tried: probing Wayland as well prints libwayland's own
    // complaint and, when no X server answers, hides why behind the "offscreen" fallback.
    const char* display = std::getenv("DISPLAY");
    const bool onlyX = (driver == nullptr || driver[0] == '\0') && display != nullptr &&
                       std::getenv("WAYLAND_DISPLAY") == nullptr;
    // The window that follows on X gets a GL renderer: its library and driver load meanwhile.
    // Events first, as their start opens a library too and would wait for the driver's.
    const bool loadDriver = onlyX && rendererLoadsGlDriver();
    const bool eventsStarted = loadDriver && SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    if (loadDriver) {
        startLoadingGlDriver();
    }
    if (onlyX) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    }
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (onlyX) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (eventsStarted) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);  // video holds them now, if it started
    }
    if (started != 0) {
        if (reason != nullptr) {
            *reason =
                onlyX ? std::string("DISPLAY is \"") + display + "\" but no X server answers there"
                      : std::string(SDL_GetError());
        }
        return false;
    }
#else
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (started != 0) {
        if (reason != nullptr) {
            *reason = SDL_GetError();
        }
        return false;
    }
#endif
    const char* current = SDL_GetCurrentVideoDriver();
    const bool real = !isVirtualDriver(current);
    if (!real && reason != nullptr) {
        *reason = std::string("only the \"") + (current ? current : "") + "\" video driver";
    }
    if (real) {
        // Kept up for the window that follows: starting X11 video again after a quit costs
        // tens of milliseconds of the start. One hold, however often this is asked.
        if (displayProbeHold) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        displayProbeHold = true;
    } else {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return real;
}

bool SdlPlatform::init(const Options& options, std::string* error) {
    _options = options;
    return open(nullptr, error);
}

bool SdlPlatform::init(const Options& options, const std::function<void()>& alongside,
                       std::string* error) {
    _options = options;
    return open(alongside ? &alongside : nullptr, error);
}

bool SdlPlatform::init(std::string* error) {
    return open(nullptr, error);
}

void SdlPlatform::decodeFirstPictures() {
    const View* view = SceneManager::getInstance()->getView();
    const FramePictures pictures =
        Impl::runningScenePictures(view != nullptr ? view->getFrameSize() : Size());
    const auto listed = [](const std::vector<std::string>& paths) {
        std::string list;
        for (const std::string& path : paths) {
            list += (list.empty() ? "" : " ") + path;
        }
        return list;
    };
    // Names what the first frame shows (bench/process.sh gives the same to its floor).
    logLevel(LogLevel::Debug, "first screen's pictures: %s", listed(pictures.shown).c_str());
    logLevel(LogLevel::Debug, "decoded after the first frame: %s", listed(pictures.later).c_str());
    logLevel(LogLevel::Debug, "decoded once the cover leaves: %s",
             listed(pictures.covered).c_str());
    logLevel(LogLevel::Debug, "first screen's text lines: %zu shown, %zu not seen",
             pictures.texts.size(), pictures.laterTexts.size());
    _impl->firstPictures = DecodedPictures::start(pictures);
}

void SdlPlatform::waitForFirstPictures() const {
    _impl->firstPictures.wait();
}

bool SdlPlatform::open(const std::function<void()>* alongside, std::string* error) {
    const Options& options = _options;
    shutdown();
    Impl& impl = *_impl;
    auto fail = [&](const char* what) {
        if (error != nullptr) {
            *error = std::string(what) + ": " + SDL_GetError();
        }
        shutdown();
        return false;
    };
    impl.headless = options.headless;
    impl.title = options.title;
    impl.firstStepDone = false;
    impl.vsyncAfterFirstFrame = false;
    // Mouse and fingers are handled apart; SDL must not turn one into the other.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (options.headless) {
        releaseDisplayProbe();  // the offscreen driver, not the display's
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        // The window's own pixels, not a texture of a GPU renderer (OpenGL through llvmpipe).
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    }
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started != 0) {
        return fail("video could not start");
    }
    impl.initialized = true;
    releaseDisplayProbe();  // this init holds video now
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    int width = std::max(1, static_cast<int>(std::lround(options.frameSize.width)));
    int height = std::max(1, static_cast<int>(std::lround(options.frameSize.height)));
    impl.frameSize = {static_cast<float>(width), static_cast<float>(height)};
    SDL_Rect usable;
    if (!options.headless && options.fitToScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // Leave room for the title bar.
        const double fit =
            std::min({1.0, double(usable.w) / width, double(usable.h - 40) / height});
        if (fit > 0 && fit < 1) {
            // The height from the rounded width, so the shape (and the visible design height
            // it gives) stays as asked.
            const double aspect = double(height) / width;
            width = std::max(1, static_cast<int>(width * fit));
            height = std::max(1, static_cast<int>(std::lround(width * aspect)));
        }
    }
#if defined(__EMSCRIPTEN__)
    // A page's canvas keeps the frame's pixels and the page scales it: a resizable one would
    // take its size from the page's layout instead.
    constexpr Uint32 kResizable = 0;
#else
    constexpr Uint32 kResizable = static_cast<Uint32>(SDL_WINDOW_RESIZABLE);
#endif
    const Uint32 flags = options.headless ? static_cast<Uint32>(SDL_WINDOW_HIDDEN)
                                          : (static_cast<Uint32>(SDL_WINDOW_SHOWN) | kResizable);
    impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (impl.window == nullptr) {
        return fail("the window could not be created");
    }
    // What runs alongside has the view at the window's size; the renderer's output, set below,
    // is the same but where the system scales the window.
    std::thread alongsideThread;
    std::exception_ptr alongsideFailure;
    if (alongside != nullptr) {
        int w = 0, h = 0;
        SDL_GetWindowSize(impl.window, &w, &h);
        impl.giveView({static_cast<float>(w), static_cast<float>(h)});
        const auto runAlongside = [&] {
            try {
                (*alongside)();
            } catch (...) {
                alongsideFailure = std::current_exception();
            }
        };
        try {
            alongsideThread = std::thread([runAlongside] {
                runAlongside();
                // SDL frees a thread's own data (its error buffer) only for threads it started.
                SDL_TLSCleanup();
            });
        } catch (const std::system_error&) {
            runAlongside();  // no threads here (a browser page without them): one after the other
        }
    }
    if (options.headless) {
        // Set explicitly: the offscreen driver would otherwise pick OpenGL where it can.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        impl.sdlRenderer = SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_SOFTWARE);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    } else {
        // The first frame is shown at once; the frames after it wait for the display.
        impl.sdlRenderer = SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_ACCELERATED);
        impl.vsyncAfterFirstFrame = impl.sdlRenderer != nullptr;
        if (impl.sdlRenderer == nullptr) {
            impl.sdlRenderer = SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (alongsideThread.joinable()) {
        alongsideThread.join();
    }
    if (alongsideFailure) {
        shutdown();
        std::rethrow_exception(alongsideFailure);
    }
    if (impl.sdlRenderer == nullptr) {
        return fail("the renderer could not be created");
    }
    impl.renderer = std::make_unique<SdlRenderer>(impl.sdlRenderer);
    // Asked from a frame's step: the first pictures are the renderer's by then.
    setCoveredPicturesDecoder([&impl] {
        if (impl.renderer != nullptr) {
            impl.renderer->decodeCoveredPictures();
        }
    });
    const Size output = impl.outputSize();
    impl.giveView(output);
    SDL_RendererInfo info;
    SDL_GetRendererInfo(impl.sdlRenderer, &info);
    logLevel(LogLevel::Info, "%s frame %gx%g pixels, %s video, %s renderer",
             options.headless ? "offscreen" : "window", output.width, output.height,
             SDL_GetCurrentVideoDriver(), info.name);
    return true;
}

void SdlPlatform::shutdown() {
    Impl& impl = *_impl;
    if (impl.renderer != nullptr) {
        setCoveredPicturesDecoder({});
    }
    impl.renderer.reset();
    // Left open, the renderer, the window and video hold only memory and the display's own
    // resources, which the process's exit gives back all at once.
    const bool close = !std::exchange(impl.leaveOpenAtExit, false);
    if (impl.sdlRenderer != nullptr && close) {
        SDL_DestroyRenderer(impl.sdlRenderer);
    }
    impl.sdlRenderer = nullptr;
    if (impl.window != nullptr && close) {
        SDL_DestroyWindow(impl.window);
    }
    impl.window = nullptr;
    impl.firstPictures = {};
    impl.view.reset();
    impl.viewFrame = {};
    impl.stripHeight = 0;
    impl.stripContent = nullptr;
    impl.windowGrown = false;
    impl.mouseDown = false;
    impl.fingers.clear();
    if (impl.initialized) {
        impl.initialized = false;
        if (close) {
            IMG_Quit();
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
    }
}

void SdlPlatform::leaveOpenAtExit() {
    _impl->leaveOpenAtExit = true;
}

bool SdlPlatform::isInitialized() const {
    return _impl->renderer != nullptr;
}

bool SdlPlatform::isHeadless() const {
    return _impl->headless;
}

Size SdlPlatform::getFrameSize() const {
    return _impl->viewFrame.width > 0 ? _impl->viewFrame : _impl->outputSize();
}

void SdlPlatform::setBottomStrip(Node* content, float height) {
    _impl->stripContent = content;
    _impl->stripHeight = std::max(0.0f, height);
    _impl->growWindowForStrip();
}

Renderer* SdlPlatform::getRenderer() const {
    return _impl->renderer.get();
}

SdlRenderer* SdlPlatform::getSdlRenderer() const {
    return _impl->renderer.get();
}

SDL_Window* SdlPlatform::getWindow() const {
    return _impl->window;
}

void SdlPlatform::setDelegate(ApplicationDelegate* delegate) {
    _impl->delegate = delegate;
}

void SdlPlatform::pumpEvents() {
    if (!_impl->initialized) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        _impl->handle(event);
    }
}

void SdlPlatform::presentFrame() {
    if (!isInitialized()) {
        SceneManager::getInstance()->stepFrame();
        return;
    }
    _impl->draw(true);
    SDL_RenderPresent(_impl->sdlRenderer);
    if (std::exchange(_impl->vsyncAfterFirstFrame, false)) {
        SDL_RenderSetVSync(_impl->sdlRenderer, 1);
    }
}

void SdlPlatform::drawScene() {
    if (isInitialized()) {
        _impl->draw(false);
    }
}

Image SdlPlatform::captureFrame() {
    if (!isInitialized()) {
        return {};
    }
    return _impl->capture(nullptr);
}

Image SdlPlatform::captureFrame(Node& root) {
    if (!isInitialized()) {
        return {};
    }
    return _impl->capture(&root);
}

bool SdlPlatform::saveScreenshot(const std::string& path) {
    return writePng(captureFrame(), path);
}

bool SdlPlatform::saveScreenshot(Node& root, const std::string& path) {
    return writePng(captureFrame(root), path);
}

uint64_t SdlPlatform::stepRealTime(double now, bool* shown) {
    // Whole frames of the animation interval, as many as real time asks for (up to a few per
    // pass, so a slow renderer does not slow the game down), only the last of them drawn.
    constexpr uint64_t kMaxStepsPerPass = 4;
    SceneManager* manager = SceneManager::getInstance();
    const double interval = manager->getAnimationInterval();
    if (shown != nullptr) {
        *shown = false;
    }
    if (!_impl->realTimeStarted) {
        // One interval before the start, so the first frame is shown at once rather than after
        // an idle interval.
        _impl->realTimeStarted = true;
        _impl->gameTime = now - interval;
    }
    if (!manager->isAnimating()) {
        // In the background: nothing to step; keep the clock from piling up frames.
        _impl->gameTime = now;
        return 0;
    }
    auto due = static_cast<uint64_t>(std::max(0.0, (now - _impl->gameTime) / interval));
    if (due > kMaxStepsPerPass) {
        _impl->gameTime = now - kMaxStepsPerPass * interval;  // far behind: drop, do not rush
        due = kMaxStepsPerPass;
    }
    uint64_t frames = 0;
    for (uint64_t i = 1; i < due && !manager->isEndRequested(); ++i) {
        stepFrame(false);
        ++frames;
    }
    if (due > 0) {
        stepFrame(true);
        ++frames;
        _impl->gameTime += static_cast<double>(due) * interval;
        if (shown != nullptr) {
            *shown = true;
        }
    }
    return frames;
}

double SdlPlatform::nextFrameTime() const {
    return _impl->gameTime + SceneManager::getInstance()->getAnimationInterval();
}

uint64_t SdlPlatform::runLoop(double seconds, const std::function<bool()>& shown) {
    SceneManager* manager = SceneManager::getInstance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    auto elapsed = [&] {
        return static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
    };
    _impl->realTimeStarted = false;
    uint64_t frames = 0;
    // The first frame is drawn before the window's first events are read: they tell of its
    // showing and focus, nothing a frame depends on, and reading them takes 1-2 ms.
    bool firstPass = true;
    while (!manager->isEndRequested()) {
        if (!std::exchange(firstPass, false)) {
            pumpEvents();
        }
        if (manager->isEndRequested()) {
            break;
        }
        const double now = elapsed();
        if (seconds > 0 && now >= seconds) {
            break;
        }
        if (!manager->isAnimating()) {
            stepRealTime(now);
            SDL_Delay(static_cast<Uint32>(manager->getAnimationInterval() * 1000));
            continue;
        }
        bool drawn = false;
        frames += stepRealTime(now, &drawn);
        if (drawn && shown && !shown()) {
            break;
        }
        const double next = nextFrameTime();
        if (seconds > 0 && next >= seconds) {
            break;  // the run ends before another frame is due: no waiting for it
        }
        const double wait = next - elapsed();
        if (wait > 0.001) {
            SDL_Delay(static_cast<Uint32>(wait * 1000));
        }
    }
    return frames;
}

}  // namespace ct::sdl
