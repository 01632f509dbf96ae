#pragma once
// The SDL backend's Renderer: every primitive becomes triangles with vertex colours, batched by
// texture and blend mode into SDL_RenderGeometry calls. Clipping nodes clip the triangles
// against their (convex) stencils; grid nodes draw into a target texture shown as a mesh.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ct/scene/renderer.h"
#include "ct/sdl/frame_pictures.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace ct::sdl {

// Pictures being decoded into pixels on worker threads, not yet textures: decoding needs no
// renderer, so it can start before one exists. SdlRenderer::addPictures keeps them as pictures
// to come; each becomes a texture when a frame draws it (that frame waits for its decoding
// alone) or a few a frame once decoded.
class DecodedPictures {
  public:
    DecodedPictures();
    // Stops what has not started, waits for what has, and frees what no renderer took.
    ~DecodedPictures();
    DecodedPictures(DecodedPictures&& other) noexcept;
    DecodedPictures& operator=(DecodedPictures&& other) noexcept;
    DecodedPictures(const DecodedPictures&) = delete;
    DecodedPictures& operator=(const DecodedPictures&) = delete;

    // Starts decoding the files of `now` (each once, empty ones skipped) on worker threads, as
    // many as their pixels are worth, and returns; those of `later` (not in `now`) wait until
    // the renderer that takes them begins its next frame, so that they do not slow down the
    // frame being made, and those of `covered` until a frame draws one of them or the renderer
    // is told the cover leaves (SdlRenderer::decodeCoveredPictures). Safe on any thread: it
    // touches no renderer.
    [[nodiscard]] static DecodedPictures start(const std::vector<std::string>& now,
                                               const std::vector<std::string>& later = {},
                                               const std::vector<std::string>& covered = {});
    // As above for a frame's pictures (`shown` now, `later` and `covered` after), and its text
    // lines rasterised (`texts`) or measured (`laterTexts`) before this returns, on the calling
    // thread: the one that uses the fonts at the time (the launch, while the drawing thread
    // makes the renderer).
    [[nodiscard]] static DecodedPictures start(const FramePictures& frame);

    [[nodiscard]] bool empty() const;
    // Blocks until every file of `now` is decoded.
    void wait() const;

    // Defined with the renderer; only it looks inside.
    struct Job;

  private:
    friend class SdlRenderer;
    std::unique_ptr<Job> _job;
};

class SdlRenderer final : public Renderer {
  public:
    // `renderer` is not owned and must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Starts a frame on the present render target: design points map to pixels by `scale`,
    // the y axis flipped into a target `pixelHeight` pixels high; clears to `clear`.
    void beginFrame(float scale, int pixelHeight, const Color4B& clear);
    // Within the frame, goes on drawing in `area` (pixels of the render target, rows top down)
    // once what was batched is sent: design points map to its pixels by `scale`, the y axis
    // flipped into its height.
    void beginArea(const Rect& area, float scale);
    // Flushes what is batched and forgets unused text pictures.
    void endFrame();
    // Sends the batched triangles to SDL.
    void flush();

    Texture* getTexture(const std::string& fullPath) override;
    // Loads the pictures of `now` not loaded yet as getTexture would, their files decoded on
    // several threads at once, and adds those of `later` as pictures to come (addPictures):
    // for a frame that is about to ask for many new ones and shows `now` of them.
    void preloadTextures(const std::vector<std::string>& now,
                         const std::vector<std::string>& later = {},
                         const std::vector<std::string>& covered = {});
    // The pictures added as covered (addPictures) are decoded from now on and made into
    // textures a few a frame, as those for later: the cover is about to leave, and the frame
    // that shows what it hid should not wait for their decoding.
    void decodeCoveredPictures();
    // Keeps the pictures being decoded as getTexture would have (a path loaded meanwhile keeps
    // its texture). Each becomes a texture when something of it is first drawn, or a few at a
    // time in the frames after the first once decoded: a frame waits only for the pictures it
    // shows. One that fails to decode is drawn as nothing (logged once), and asked for again
    // it is null, as any unreadable picture. Text lines rasterised ahead are used when drawn at
    // the same font and pixel size.
    void addPictures(DecodedPictures&& pictures);
    [[nodiscard]] Size getTextureSize(const Texture* texture) const override;
    void drawTexture(const AffineTransform& nodeToWorld, const Rect& rect, const Texture* texture,
                     const Rect& uv, const Color4B& color) override;
    void drawSolidRect(const AffineTransform& nodeToWorld, const Rect& rect,
                       const Color4B& color) override;
    void drawPolygon(const AffineTransform& nodeToWorld, const std::vector<Vec2>& points,
                     const Color4B& fill, float borderWidth, const Color4B& border) override;
    void drawText(const AffineTransform& nodeToWorld, const std::vector<TextLine>& lines,
                  const std::string& fontPath, float fontSize, const Color4B& color) override;
    void pushClip(const std::vector<Vec2>& stencilWorld, bool inverted) override;
    void popClip() override;
    void beginGrid(const Rect& area) override;
    void endGrid(const Rect& area, int cols, int rows, const std::vector<Vec2>& vertices) override;

    // The SDL texture behind a picture (benchmarks and tests draw it directly); null for one
    // added by addPictures until it is drawn or uploaded.
    [[nodiscard]] static SDL_Texture* sdlTexture(const Texture* texture);

    struct Stats {
        uint64_t drawCalls = 0;  // SDL_RenderGeometry calls
        uint64_t triangles = 0;
        uint64_t uploads = 0;      // pictures decoded ahead made into textures
        uint64_t hiddenDrops = 0;  // times an opaque picture over everything dropped the rest
        // Lines of text rasterised: those sent to SDL not drawn before nor rasterised ahead.
        uint64_t textLines = 0;
        // Lines of text measured: those drawn not drawn before nor measured ahead.
        uint64_t textsMeasured = 0;
    };
    // Since the last beginFrame.
    [[nodiscard]] const Stats& getStats() const;

  private:
    // Takes `surface` (null: could not be decoded) and keeps its texture, or null, for the path.
    // `loadError`: why a null surface did not load, when it was loaded on another thread.
    Texture* addTexture(const std::string& fullPath, SDL_Surface* surface,
                        const std::string& loadError = {});

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace ct::sdl
