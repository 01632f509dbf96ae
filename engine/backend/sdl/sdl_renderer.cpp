#include "ct/sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ct/base/log.h"
#include "ct/base/processors.h"
#include "ct/scene/picture.h"
#include "ct/sdl/sdl_clip.h"
#include "ct/sdl/text_raster.h"
#include "ct/ttf/ttf_fonts.h"

namespace ct::sdl {
namespace {

// An opaque picture of 24 bits a pixel has no texture format of its own: SDL would convert it
// to XRGB on the drawing thread while making the texture, and the GL renderer uploads XRGB
// slower than RGBA. Made RGBA here, its alpha opaque, it draws the same and its texture is a
// plain copy. Anything else is left as decoded. Takes `surface`.
SDL_Surface* readyForUpload(SDL_Surface* surface) {
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_RGB24 ||
        SDL_HasColorKey(surface)) {
        return surface;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (converted == nullptr) {
        return surface;  // SDL converts it at upload, as before
    }
    SDL_FreeSurface(surface);
    // Marks it opaque for the renderer (its texture is blended like any other).
    SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_NONE);
    return converted;
}

struct TextEntry;

// A picture on the GPU (or in the software renderer's memory).
class SdlTexture final : public Texture {
  public:
    // Owned. A picture decoded ahead gets it the first time something of it is drawn, and its
    // decoded pixels wait in `pending` until then; while it is still being decoded, `source`
    // names the decoding (and the size and opacity are not known yet).
    mutable SDL_Texture* sdl = nullptr;
    mutable SDL_Surface* pending = nullptr;
    mutable DecodedPictures::Job* source = nullptr;
    mutable std::size_t sourceIndex = 0;
    // A line of text whose texture is made when a frame sends it (its size is measured): one
    // under an opaque cover is never rasterised. Its pixels may wait in `pending` already.
    mutable TextEntry* line = nullptr;
    const std::string* path = nullptr;  // the renderer's key, for what it reports
    mutable int width = 0;
    mutable int height = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    mutable bool opaque = false;  // every texel: decoded from a picture without alpha

    SdlTexture() = default;
    SdlTexture(const SdlTexture&) = delete;
    SdlTexture& operator=(const SdlTexture&) = delete;
    ~SdlTexture() override {
        if (sdl != nullptr) {
            SDL_DestroyTexture(sdl);
        }
        SDL_FreeSurface(pending);
    }
};

void reportUnloadable(const std::string& path, const char* why) {
    logLevel(LogLevel::Warning, "picture %s could not be loaded (%s); drawn as empty", path.c_str(),
             why);
}

bool isMarkedOpaque(SDL_Surface* surface) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    return surface->format->Amask != 0 && SDL_GetSurfaceBlendMode(surface, &mode) == 0 &&
           mode == SDL_BLENDMODE_NONE;
}

// This renderer only ever hands out its own pictures.
const SdlTexture* own(const Texture* texture) {
    return static_cast<const SdlTexture*>(texture);
}

// Pictures decoded ahead and not yet drawn, made into textures in each frame after the first.
constexpr int kUploadsPerFrame = 2;
// Text pictures not drawn for this many frames are dropped.
constexpr uint64_t kTextKeepFrames = 120;
// Beyond this many corners a batch is sent, so memory stays bounded.
constexpr std::size_t kMaxBatchVertices = 1 << 16;

SDL_Color toSdl(const Color4B& c) {
    return {c.r, c.g, c.b, c.a};
}

// A frame's corners or indices. Unlike a vector it grows without initialising what it adds, so
// a quad's corners are written once, in place, in SDL's own layout.
template <class T>
class GeometryBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    GeometryBuffer() = default;
    GeometryBuffer(const GeometryBuffer&) = delete;
    GeometryBuffer& operator=(const GeometryBuffer&) = delete;
    ~GeometryBuffer() { std::free(_data); }

    [[nodiscard]] T* data() const { return _data; }
    [[nodiscard]] std::size_t size() const { return _size; }
    void clear() { _size = 0; }
    // Room for `count` more, left for the caller to write.
    T* append(std::size_t count) {
        if (_capacity - _size < count) {
            grow(_size + count);
        }
        T* at = _data + _size;
        _size += count;
        return at;
    }

  private:
    void grow(std::size_t needed) {
        const std::size_t capacity = std::max({needed, _capacity * 2, std::size_t{1024}});
        void* grown = std::realloc(_data, capacity * sizeof(T));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        _data = static_cast<T*>(grown);
        _capacity = capacity;
    }

    T* _data = nullptr;
    std::size_t _size = 0;
    std::size_t _capacity = 0;
};

struct TextEntry {
    SdlTexture texture;
    uint64_t lastUsed = 0;
    FrameText line;  // what its texture is rasterised from, when a frame first sends it

    // A line measured `width` x `height` pixels, its texture to come.
    void start(FrameText what, int width, int height) {
        line = std::move(what);
        texture.width = width;
        texture.height = height;
        texture.line = this;
    }
};

// Whether every corner of a grid over `area` stands where a flat grid puts it (to a hundredth
// of a point).
bool isFlatGrid(const Rect& area, int cols, int rows, const std::vector<Vec2>& vertices) {
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= cols; ++i) {
            const Vec2 flat(
                area.origin.x + area.size.width * static_cast<float>(i) / static_cast<float>(cols),
                area.origin.y +
                    area.size.height * static_cast<float>(j) / static_cast<float>(rows));
            const Vec2 at = vertices[static_cast<std::size_t>(j * (cols + 1) + i)];
            if (std::abs(at.x - flat.x) > 0.01f || std::abs(at.y - flat.y) > 0.01f) {
                return false;
            }
        }
    }
    return true;
}

struct GridLevel {
    SDL_Texture* savedTarget = nullptr;
    AffineTransform savedToPixel;
    Clipper savedClipper;
    SdlTexture* texture = nullptr;  // null when the renderer has no target textures
};

}  // namespace

namespace {

// A picture file's pixels by its header; 0 for a file that cannot be read (what fails is
// reported when it is decoded).
double picturePixels(const std::string& path) {
    const Size size = readPictureSize(path);
    return static_cast<double>(size.width) * static_cast<double>(size.height);
}

// A decoding thread for each this many pixels of pictures to decode (about 5 ms of PNG decoding
// here): a thread's start and the processor it wakes are worth a millisecond or so, not less.
constexpr double kPixelsPerWorker = 1 << 20;

}  // namespace

// The files of one start, decoded by its workers in order in three stages: those to show now,
// then from `heldFrom` those the renderer that took them lets go at its next frame, then from
// `coveredFrom` those under a cover, let go when a frame draws one of them or the cover is said
// to leave (`SdlRenderer::decodeCoveredPictures`). A picture a frame waits for and no worker
// has begun is decoded on the thread that waits.
struct DecodedPictures::Job {
    std::vector<std::string> paths;
    std::vector<SDL_Surface*> surfaces;  // owned until taken; null where a file did not decode
    // SDL's error text is per thread: a failure's reason, kept for the drawing thread's log.
    std::vector<std::string> errors;
    std::size_t heldFrom = 0;
    std::size_t coveredFrom = 0;
    // The pixels of each stage's pictures, by their headers: how many threads are worth it.
    double pixels[3] = {0, 0, 0};
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex, down to `cancelled`: begun (by a worker or a waiting thread), done.
    std::vector<char> claimed;
    std::vector<char> done;
    std::size_t open = 0;     // paths before it may be decoded
    std::size_t scan = 0;     // none before it is left unclaimed
    std::size_t running = 0;  // workers not returned
    bool cancelled = false;
    std::vector<std::thread> workers;  // the drawing thread's (or the starting thread's)
    // Lines of text `start` rasterised (the surface owned until taken) or only measured (for
    // the frame not to shape them again).
    struct ReadyLine {
        FrameText line;
        SDL_Surface* surface = nullptr;
        int width = 0;
        int height = 0;
    };
    std::vector<ReadyLine> texts;
    // The drawing thread's own: whether it let the held ones go, whether the covered ones, and
    // how many of its pictures still come from here.
    bool releaseAsked = false;
    bool coveredAsked = false;
    std::size_t unsettled = 0;

    void decode(std::size_t i) {
        std::string refusal = getDecodeRefusal(paths[i]);
        SDL_Surface* surface =
            refusal.empty() ? readyForUpload(IMG_Load(paths[i].c_str())) : nullptr;
        if (surface == nullptr) {
            errors[i] = refusal.empty() ? IMG_GetError() : std::move(refusal);
        }
        {
            std::lock_guard lock(mutex);
            surfaces[i] = surface;
            done[i] = 1;
        }
        changed.notify_all();
    }

    void work() {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex);
                for (;;) {
                    while (scan < open && claimed[scan] != 0) {
                        ++scan;
                    }
                    if (cancelled || (scan >= open && open == paths.size())) {
                        --running;
                        return;
                    }
                    if (scan < open) {
                        i = scan;
                        claimed[i] = 1;
                        break;
                    }
                    changed.wait(lock);
                }
            }
            decode(i);
        }
    }

    // Lets the stages up to `end` (heldFrom, coveredFrom or all) be decoded, with threads for
    // what that leaves (at least one when there is anything); none where there was none to
    // start: then this thread decodes all of it now.
    void openUpTo(std::size_t end) {
        std::size_t wanted = 0;
        {
            std::lock_guard lock(mutex);
            if (end <= open) {
                return;
            }
            double toDo = 0;
            const std::size_t bounds[4] = {0, heldFrom, coveredFrom, paths.size()};
            for (int stage = 0; stage < 3; ++stage) {
                if (bounds[stage + 1] > open && bounds[stage] < end) {
                    toDo += pixels[stage];
                }
            }
            open = end;
            std::size_t left = 0;
            for (std::size_t i = scan; i < open; ++i) {
                left += claimed[i] == 0 ? 1 : 0;
            }
            const auto byPixels = std::max<std::size_t>(
                1, static_cast<std::size_t>(std::ceil(toDo / kPixelsPerWorker)));
            wanted = std::min({static_cast<std::size_t>(backgroundWorkers()), left, byPixels});
            wanted = wanted > running ? wanted - running : 0;
            running += wanted;
        }
        changed.notify_all();
        for (std::size_t t = 0; t < wanted; ++t) {
            try {
                workers.emplace_back([this] {
                    work();
                    // SDL frees a thread's own data (its error buffer) only for threads it
                    // started.
                    SDL_TLSCleanup();
                });
            } catch (const std::system_error&) {
                std::lock_guard lock(mutex);
                running -= wanted - t;  // fewer threads than hoped: the others share the work
                break;
            }
        }
    }

    void release() { openUpTo(coveredFrom); }
    void releaseCovered() { openUpTo(paths.size()); }

    [[nodiscard]] bool isDecoded(std::size_t i) {
        std::lock_guard lock(mutex);
        return done[i] != 0;
    }

    // The picture at `i` once it is decoded, now owned by the caller: its stage is let go, and
    // the picture decoded here if no worker has begun it.
    SDL_Surface* take(std::size_t i) {
        if (i >= coveredFrom) {
            coveredAsked = releaseAsked = true;
            releaseCovered();
        } else if (i >= heldFrom && !std::exchange(releaseAsked, true)) {
            release();
        }
        bool mine = false;
        {
            std::lock_guard lock(mutex);
            mine = claimed[i] == 0;
            claimed[i] = 1;
        }
        if (mine) {
            decode(i);
        }
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done[i] != 0; });
        return std::exchange(surfaces[i], nullptr);
    }

    void waitForUnheld() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            return std::find(done.begin(), done.begin() + static_cast<std::ptrdiff_t>(heldFrom),
                             0) == done.begin() + static_cast<std::ptrdiff_t>(heldFrom);
        });
    }

    ~Job() {
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        changed.notify_all();
        for (std::thread& worker : workers) {
            worker.join();
        }
        for (SDL_Surface* surface : surfaces) {
            SDL_FreeSurface(surface);
        }
        for (const ReadyLine& ready : texts) {
            SDL_FreeSurface(ready.surface);
        }
    }
};

struct SdlRenderer::Impl {
    SDL_Renderer* sdl = nullptr;
    bool softwareRaster = false;
    float scale = 1;
    AffineTransform toPixel;

    GeometryBuffer<SDL_Vertex> vertices;
    GeometryBuffer<int> indices;
    // A frame's geometry is sent when the frame ends (or a grid or the batch size needs it), as
    // runs of one picture: what an opaque picture over the whole output hides is never sent,
    // and its pictures never become textures for it.
    // Each batch's corners are contiguous and its indices count from its first corner, so that
    // SDL is given only the batch's own.
    struct Batch {
        const SdlTexture* picture;  // null: solid colour
        SDL_BlendMode blend;
        std::size_t firstVertex;
        std::size_t vertexCount;
        std::size_t firstIndex;
        std::size_t indexCount;
    };
    std::vector<Batch> batches;
    std::size_t batchFirstVertex = 0;
    std::size_t batchFirstIndex = 0;
    const SdlTexture* batchPicture = nullptr;
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_Texture* whiteTexel = nullptr;  // owned
    bool noWhiteTexel = false;
    SDL_BlendMode batchBlend = SDL_BLENDMODE_BLEND;
    Stats stats;

    Clipper clipper;
    std::vector<int> triangleIndices;
    std::vector<Vec2> worldPoints;
    bool reportedConcave = false;

    std::unordered_map<std::string, std::unique_ptr<SdlTexture>> textures;  // null: unreadable
    // Pictures decoded ahead whose textures are not made yet (they are in `textures`).
    std::vector<const SdlTexture*> pendingUploads;
    // The decodings those still come from, each kept until all of its pictures are taken.
    std::vector<std::unique_ptr<DecodedPictures::Job>> decodings;
    // Pictures decoded ahead that turned out unreadable: out of `textures` (asked for again,
    // they are null), kept for whoever was given one, which draws as nothing.
    std::vector<std::unique_ptr<SdlTexture>> failed;
    std::unordered_map<std::string, TextEntry> texts;
    std::string textKey;
    uint64_t frame = 0;

    std::vector<GridLevel> grids;
    std::vector<std::unique_ptr<SdlTexture>> gridTextures;  // one per nesting depth, reused
    bool reportedNoTargets = false;

    // Whether `picture` can be drawn (null: a solid colour can), making its texture now if it
    // was decoded ahead: what a frame does not show does not hold the frame up.
    bool ready(const SdlTexture* picture) {
        if (picture == nullptr) {
            return true;
        }
        if (picture->line != nullptr) {
            makeLine(*picture);
            return picture->sdl != nullptr;
        }
        settle(*picture);
        if (picture->pending != nullptr) {
            upload(*picture);
        }
        return picture->sdl != nullptr;
    }

    [[nodiscard]] bool fits(const SDL_Surface* surface) const {
        SDL_RendererInfo info;
        return SDL_GetRendererInfo(sdl, &info) == 0 &&
               (info.max_texture_width == 0 || surface->w <= info.max_texture_width) &&
               (info.max_texture_height == 0 || surface->h <= info.max_texture_height);
    }

    // Takes a picture still being decoded from its decoding, waiting for it if need be: its
    // pixels, size and opacity, or its failure (reported).
    void settle(const SdlTexture& picture) {
        if (picture.source == nullptr) {
            return;  // the common case, on every draw: only read
        }
        DecodedPictures::Job* const decoding = std::exchange(picture.source, nullptr);
        SDL_Surface* surface = decoding->take(picture.sourceIndex);
        const std::string& path = *picture.path;
        if (surface != nullptr && fits(surface)) {
            picture.pending = surface;
            picture.width = surface->w;
            picture.height = surface->h;
            picture.opaque = isMarkedOpaque(surface);
        } else {
            const std::string& error = decoding->errors[picture.sourceIndex];
            reportUnloadable(path, surface != nullptr ? "larger than the largest texture here"
                                   : error.empty()    ? "not decoded"
                                                      : error.c_str());
            SDL_FreeSurface(surface);
            if (auto it = textures.find(path);
                it != textures.end() && it->second.get() == &picture) {
                failed.push_back(std::move(it->second));
            }
        }
        if (--decoding->unsettled == 0) {
            std::erase_if(decodings, [&](const auto& d) { return d.get() == decoding; });
        }
    }

    // Makes `picture`'s texture of `surface` (still the caller's), drawn with its blend mode;
    // false, SDL's error set, where it cannot be.
    bool makeTexture(const SdlTexture& picture, SDL_Surface* surface) const {
        picture.sdl = surface != nullptr ? SDL_CreateTextureFromSurface(sdl, surface) : nullptr;
        if (picture.sdl == nullptr) {
            return false;
        }
        SDL_SetTextureBlendMode(picture.sdl, picture.blend);
        return true;
    }

    void upload(const SdlTexture& picture) {
        SDL_Surface* const surface = std::exchange(picture.pending, nullptr);
        ++stats.uploads;
        if (!makeTexture(picture, surface)) {
            reportUnloadable(picture.path != nullptr ? *picture.path : std::string(),
                             SDL_GetError());
        }
        SDL_FreeSurface(surface);
    }

    // A few of the pictures decoded ahead and not drawn yet, so that they are ready before
    // they are asked for without any one frame making them all.
    void uploadSomePending(int count) {
        for (std::size_t i = pendingUploads.size(); count > 0 && i-- > 0;) {
            const SdlTexture* picture = pendingUploads[i];
            if (picture->source != nullptr && !picture->source->isDecoded(picture->sourceIndex)) {
                continue;  // not waited for here
            }
            pendingUploads.erase(pendingUploads.begin() + static_cast<std::ptrdiff_t>(i));
            settle(*picture);
            if (picture->pending != nullptr) {
                upload(*picture);
                --count;
            }
        }
    }

    // The batch of `picture` (null: solid colour).
    void setBatch(const SdlTexture* picture) {
        const SDL_BlendMode blend = picture != nullptr ? picture->blend : SDL_BLENDMODE_BLEND;
        if (vertices.size() > kMaxBatchVertices) {
            flush();
        } else if (picture != batchPicture || blend != batchBlend) {
            closeBatch();
        }
        batchPicture = picture;
        batchBlend = blend;
    }

    void closeBatch() {
        if (indices.size() > batchFirstIndex) {
            batches.push_back({batchPicture, batchBlend, batchFirstVertex,
                               vertices.size() - batchFirstVertex, batchFirstIndex,
                               indices.size() - batchFirstIndex});
        }
        batchFirstVertex = vertices.size();
        batchFirstIndex = indices.size();
    }

    // Whether the quad `area` (node space) of `picture`, `m` taking it to pixels, hides
    // everything drawn before it: opaque, upright, over the whole output, outside any clip or
    // grid. It is made ready here, so that what it hides is dropped only when it can be drawn.
    bool hidesAllBefore(const SdlTexture* picture, const Color4B& color, const Rect& area,
                        const AffineTransform& m) {
        if (picture == nullptr || color.a != 255 || picture->blend != SDL_BLENDMODE_BLEND ||
            m.b != 0 || m.c != 0 || !grids.empty() || outputWidth <= 0 || outputHeight <= 0) {
            return false;
        }
        if (!m.applyToRect(area).containsRect(output())) {
            return false;
        }
        settle(*picture);  // its opacity is known once decoded, and it is drawn anyway
        return picture->opaque && ready(picture);
    }

    // Whether something inside `area` (node space), `m` taking it to pixels, can reach the
    // output. Inside a grid the output is the grid's picture: anything can.
    [[nodiscard]] bool mayBeSeen(const AffineTransform& m, const Rect& area) const {
        if (!grids.empty() || outputWidth <= 0 || outputHeight <= 0) {
            return true;
        }
        return m.applyToRect(area).overlapsRect(output());
    }

    [[nodiscard]] Rect output() const {
        return {0, 0, static_cast<float>(outputWidth), static_cast<float>(outputHeight)};
    }

    // Forgets the geometry not sent yet (sent, or hidden by what comes).
    void clearQueued() {
        vertices.clear();
        indices.clear();
        batches.clear();
        batchFirstVertex = 0;
        batchFirstIndex = 0;
    }

    // One white texel (null on the software rasteriser, or where it cannot be made).
    SDL_Texture* white() {
        if (whiteTexel == nullptr && !softwareRaster && !noWhiteTexel) {
            whiteTexel =
                SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
            const Uint32 pixel = 0xffffffff;
            if (whiteTexel == nullptr || SDL_UpdateTexture(whiteTexel, nullptr, &pixel, 4) != 0) {
                SDL_DestroyTexture(whiteTexel);
                whiteTexel = nullptr;
                noWhiteTexel = true;
            }
        }
        return whiteTexel;
    }

    // Sends the geometry not sent yet.
    // Design points to the pixels of the present viewport, `pixelHeight` high.
    void startArea(float designScale, int pixelHeight) {
        scale = designScale > 0 ? designScale : 1;
        toPixel = {scale, 0, 0, -scale, 0, static_cast<float>(pixelHeight)};
        SDL_Rect viewport{0, 0, 0, 0};
        SDL_RenderGetViewport(sdl, &viewport);
        outputWidth = viewport.w;
        outputHeight = viewport.h;
    }

    void flush() {
        closeBatch();
        for (const Batch& batch : batches) {
            SDL_Texture* texture = nullptr;
            if (batch.picture != nullptr) {
                if (!ready(batch.picture)) {
                    continue;
                }
                texture = batch.picture->sdl;
            } else {
                // On a GPU a solid colour is the white texel tinted: the pictures' shader draws
                // it, so a frame with both compiles one (on llvmpipe the first solid-colour draw
                // costs a frame 12-20 ms of shader compiling).
                texture = white();
                if (texture != nullptr) {
                    SDL_SetTextureBlendMode(texture, batch.blend);
                } else {
                    SDL_SetRenderDrawBlendMode(sdl, batch.blend);
                }
            }
            SDL_RenderGeometry(sdl, texture, vertices.data() + batch.firstVertex,
                               static_cast<int>(batch.vertexCount),
                               indices.data() + batch.firstIndex,
                               static_cast<int>(batch.indexCount));
            ++stats.drawCalls;
            stats.triangles += batch.indexCount / 3;
        }
        clearQueued();
    }

    // A convex primitive in world points, as a fan, without clipping.
    void appendFan(const ClipPoint* points, std::size_t count, SDL_Color color) {
        if (count < 3) {
            return;
        }
        const int base = static_cast<int>(vertices.size() - batchFirstVertex);
        SDL_Vertex* corner = vertices.append(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Vec2 p = toPixel.apply(points[i].pos);
            corner[i] = {{p.x, p.y}, color, {points[i].uv.x, points[i].uv.y}};
        }
        int* index = indices.append((count - 2) * 3);
        for (int i = 1; i + 1 < static_cast<int>(count); ++i, index += 3) {
            index[0] = base;
            index[1] = base + i;
            index[2] = base + i + 1;
        }
    }

    // A convex primitive in world points, clipped by the present clip region.
    void emitConvex(const ClipPoint* points, std::size_t count, const Color4B& color,
                    const SdlTexture* texture) {
        const SDL_Color c = toSdl(color);
        if (clipper.keepsEverything()) {
            setBatch(texture);
            appendFan(points, count, c);
            return;
        }
        // Only a part that shows joins a batch (and so makes the picture a texture when sent).
        clipper.clip(points, count, [&](const ClipPoint* part, std::size_t size) {
            setBatch(texture);
            appendFan(part, size, c);
        });
    }

    // How many pieces along each side a quad needs so that no triangle overflows the software
    // rasteriser: SDL 2.26 multiplies twice a triangle's pixel area (in half pixels) by the
    // texture's size in 32 bits, and a full-screen picture on a 720 x 1280 frame already wraps
    // around (a wedge of wrong texels along the diagonal). Kept at a quarter of the limit.
    int piecesPerSide(const AffineTransform& toPixels, const Rect& rect,
                      const SdlTexture* texture) const {
        if (!softwareRaster) {
            return 1;
        }
        const double det =
            std::abs(double(toPixels.a) * toPixels.d - double(toPixels.b) * toPixels.c);
        const double triangleArea = det * rect.size.width * rect.size.height / 2;
        const double size = texture != nullptr ? std::max(texture->width, texture->height) : 256;
        const double limit = double(1u << 27) / 8 / std::max(size, 1.0);
        if (!(triangleArea > limit)) {
            return 1;
        }
        return std::min(64, static_cast<int>(std::ceil(std::sqrt(triangleArea / limit))));
    }

    void drawQuad(const AffineTransform& nodeToWorld, const Rect& rect, const SdlTexture* texture,
                  const Rect& uv, const Color4B& color) {
        // Texture rows run top down; node space runs bottom up.
        const float u0 = uv.getMinX(), u1 = uv.getMaxX();
        const float vTop = uv.getMinY(), vBottom = uv.getMaxY();
        const AffineTransform toPixels = toPixel.concat(nodeToWorld);
        const int n = piecesPerSide(toPixels, rect, texture);
        if (n <= 1) {
            drawQuadPiece(nodeToWorld, toPixels, {rect.getMinX(), rect.getMinY()},
                          {rect.getMaxX(), rect.getMaxY()}, {u0, vBottom}, {u1, vTop}, texture,
                          color);
            return;
        }
        // Every inner corner is computed once, so neighbouring pieces meet exactly.
        float xs[65], ys[65], us[65], vs[65];
        for (int i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            xs[i] = i == n ? rect.getMaxX() : rect.getMinX() + rect.size.width * t;
            ys[i] = i == n ? rect.getMaxY() : rect.getMinY() + rect.size.height * t;
            us[i] = i == n ? u1 : u0 + (u1 - u0) * t;
            vs[i] = i == n ? vTop : vBottom + (vTop - vBottom) * t;
        }
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                drawQuadPiece(nodeToWorld, toPixels, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]},
                              {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, texture, color);
            }
        }
    }

    // Where an upright quad shows each texel as a whole number of pixels, the corner its
    // triangles should start from; 0 otherwise. SDL's software renderer copies such a quad exactly,
    // as a rectangle, when the triangles' shared diagonal runs from the pixel top left to the
    // bottom right; its triangles would lose the last column and row and double one in the middle
    // (a doubled stroke in 1:1 text). At other scales the triangles stay, whose pieces meet
    // exactly.
    int wholeTexelStart(const AffineTransform& m, const Vec2 (&pixels)[4], Vec2 uvLow, Vec2 uvHigh,
                        const SdlTexture* texture) const {
        if (!softwareRaster || texture == nullptr || m.b != 0 || m.c != 0) {
            return 0;
        }
        int first = 0;
        for (int i = 1; i < 4; ++i) {
            if (pixels[i].x + pixels[i].y < pixels[first].x + pixels[first].y) {
                first = i;
            }
        }
        const Vec2 across = pixels[(first + 2) % 4] - pixels[first];
        auto whole = [](float pixelsAcross, float texelsAcross) {
            if (!(texelsAcross >= 1)) {
                return false;
            }
            const float ratio = pixelsAcross / texelsAcross;
            return ratio >= 1 && std::abs(ratio - std::round(ratio)) < 1e-3f;
        };
        const bool exact =
            whole(across.x, std::abs(uvHigh.x - uvLow.x) * static_cast<float>(texture->width)) &&
            whole(across.y, std::abs(uvHigh.y - uvLow.y) * static_cast<float>(texture->height));
        return exact ? first : 0;
    }

    // The quad from `low` to `high` (node space) showing texels `uvLow` (at `low`) to `uvHigh`;
    // `m` is `nodeToWorld` followed by `toPixel`.
    void drawQuadPiece(const AffineTransform& nodeToWorld, const AffineTransform& m, Vec2 low,
                       Vec2 high, Vec2 uvLow, Vec2 uvHigh, const SdlTexture* texture,
                       const Color4B& color) {
        const Vec2 corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
        const Vec2 uvs[4] = {uvLow, {uvHigh.x, uvLow.y}, uvHigh, {uvLow.x, uvHigh.y}};
        if (clipper.keepsEverything()) {
            // The common case: straight to pixels, one transform for all four corners.
            const SDL_Color c = toSdl(color);
            Vec2 pixels[4];
            for (int i = 0; i < 4; ++i) {
                pixels[i] = m.apply(corners[i]);
            }
            if (hidesAllBefore(texture, color, Rect(low.x, low.y, high.x - low.x, high.y - low.y),
                               m)) {
                clearQueued();
                ++stats.hiddenDrops;
            }
            setBatch(texture);
            const int first = wholeTexelStart(m, pixels, uvLow, uvHigh, texture);
            const int base = static_cast<int>(vertices.size() - batchFirstVertex);
            SDL_Vertex* corner = vertices.append(4);
            for (int k = 0; k < 4; ++k) {
                const int i = (first + k) % 4;
                corner[k] = {{pixels[i].x, pixels[i].y}, c, {uvs[i].x, uvs[i].y}};
            }
            // Two triangles sharing the diagonal from the first corner to the third.
            static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
            int* index = indices.append(6);
            for (int k = 0; k < 6; ++k) {
                index[k] = base + kQuad[k];
            }
            return;
        }
        ClipPoint points[4];
        for (int i = 0; i < 4; ++i) {
            points[i] = {nodeToWorld.apply(corners[i]), uvs[i]};
        }
        emitConvex(points, 4, color, texture);
    }

    // The picture of a line, measured now; rasterised (unless that was done ahead of the frame,
    // `addPictures`) and made into a texture when a frame sends it. Null where it cannot be.
    const SdlTexture* textTexture(const TextFont& font, const std::string& fontPath,
                                  const std::string& text) {
        makeTextKey(textKey, fontPath, font.pixels, text);
        auto it = texts.find(textKey);
        if (it == texts.end()) {
            int width = 0;
            int height = 0;
            ++stats.textsMeasured;
            if (!measureLine(font.font, text, width, height)) {
                logLevel(LogLevel::Warning, "text \"%s\" could not be drawn (%s)", text.c_str(),
                         TTF_GetError());
                return nullptr;
            }
            it = texts.try_emplace(textKey).first;
            it->second.start({fontPath, font.pixels, text}, width, height);
        }
        it->second.lastUsed = frame;
        const SdlTexture& t = it->second.texture;
        return t.sdl != nullptr || t.line != nullptr ? &t : nullptr;
    }

    // Rasterises a line's glyphs (if not done ahead) into its texture.
    void makeLine(const SdlTexture& picture) {
        const TextEntry& entry = *std::exchange(picture.line, nullptr);
        SDL_Surface* surface = std::exchange(picture.pending, nullptr);
        if (surface == nullptr) {
            TTF_Font* font =
                ttf::TtfFonts::instance().openFont(entry.line.fontPath, entry.line.pixels);
            surface = font != nullptr ? rasteriseLine(font, entry.line.text) : nullptr;
            ++stats.textLines;
        }
        if (!makeTexture(picture, surface)) {
            logLevel(LogLevel::Warning, "text \"%s\" could not be drawn (%s)",
                     entry.line.text.c_str(), surface == nullptr ? TTF_GetError() : SDL_GetError());
        }
        SDL_FreeSurface(surface);
    }

    SdlTexture* gridTexture(std::size_t depth, int width, int height) {
        if (gridTextures.size() <= depth) {
            gridTextures.resize(depth + 1);
        }
        std::unique_ptr<SdlTexture>& slot = gridTextures[depth];
        if (slot && slot->width == width && slot->height == height) {
            return slot.get();
        }
        slot.reset();
        SDL_Texture* target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_TARGET, width, height);
        if (target == nullptr) {
            if (!reportedNoTargets) {
                reportedNoTargets = true;
                logLevel(LogLevel::Warning,
                         "grid effects drawn without distortion: no target texture (%s)",
                         SDL_GetError());
            }
            return nullptr;
        }
        slot = std::make_unique<SdlTexture>();
        slot->sdl = target;
        slot->width = width;
        slot->height = height;
        // What is drawn into the picture ends up premultiplied by its alpha; shown with plain
        // blending, half-transparent edges would darken. The software renderer has no custom
        // blend modes and keeps plain blending (exact wherever the content is opaque).
        const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
            SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
            SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        if (SDL_SetTextureBlendMode(target, premultiplied) == 0) {
            slot->blend = premultiplied;
        } else {
            SDL_SetTextureBlendMode(target, slot->blend);
        }
        return slot.get();
    }

    void endOpenGrids() {
        if (grids.empty()) {
            return;
        }
        logLevel(LogLevel::Warning, "%zu grid(s) begun this frame were never ended", grids.size());
        flush();
        SDL_SetRenderTarget(sdl, grids.front().savedTarget);
        toPixel = grids.front().savedToPixel;
        clipper = std::move(grids.front().savedClipper);
        grids.clear();
    }
};

DecodedPictures::DecodedPictures() = default;
DecodedPictures::~DecodedPictures() = default;
DecodedPictures::DecodedPictures(DecodedPictures&& other) noexcept = default;
DecodedPictures& DecodedPictures::operator=(DecodedPictures&& other) noexcept = default;

bool DecodedPictures::empty() const {
    return _job == nullptr || (_job->paths.empty() && _job->texts.empty());
}

void DecodedPictures::wait() const {
    if (_job != nullptr) {
        _job->waitForUnheld();
    }
}

DecodedPictures DecodedPictures::start(const std::vector<std::string>& now,
                                       const std::vector<std::string>& later,
                                       const std::vector<std::string>& covered) {
    DecodedPictures pictures;
    auto job = std::make_unique<Job>();
    std::unordered_set<std::string> asked;
    const auto add = [&](const std::vector<std::string>& paths, double& pixels) {
        for (const std::string& path : paths) {
            if (!path.empty() && asked.insert(path).second) {
                job->paths.push_back(path);
                pixels += picturePixels(path);
            }
        }
    };
    add(now, job->pixels[0]);
    job->heldFrom = job->paths.size();
    add(later, job->pixels[1]);
    job->coveredFrom = job->paths.size();
    add(covered, job->pixels[2]);
    if (job->paths.empty()) {
        return pictures;
    }
    job->surfaces.assign(job->paths.size(), nullptr);
    job->errors.resize(job->paths.size());
    job->claimed.assign(job->paths.size(), 0);
    job->done.assign(job->paths.size(), 0);
    // The platform's init has loaded the PNG decoder (IMG_Init), so the threads need not race
    // to load it.
    job->openUpTo(job->heldFrom);
    if (job->workers.empty()) {
        for (std::size_t i = 0; i < job->heldFrom; ++i) {
            job->claimed[i] = 1;
            job->decode(i);  // nobody to wait for: these now
        }
    }
    pictures._job = std::move(job);
    return pictures;
}

DecodedPictures DecodedPictures::start(const FramePictures& frame) {
    DecodedPictures pictures = start(frame.shown, frame.later, frame.covered);
    if (frame.texts.empty() && frame.laterTexts.empty()) {
        return pictures;
    }
    if (pictures._job == nullptr) {
        pictures._job = std::make_unique<Job>();
    }
    // One that cannot be rasterised or measured here is tried again, and reported, when drawn.
    for (const FrameText& line : frame.texts) {
        TTF_Font* font = ttf::TtfFonts::instance().openFont(line.fontPath, line.pixels);
        if (SDL_Surface* surface = font != nullptr ? rasteriseLine(font, line.text) : nullptr) {
            pictures._job->texts.push_back({line, surface, surface->w, surface->h});
        }
    }
    for (const FrameText& line : frame.laterTexts) {
        TTF_Font* font = ttf::TtfFonts::instance().openFont(line.fontPath, line.pixels);
        int width = 0;
        int height = 0;
        if (font != nullptr && measureLine(font, line.text, width, height)) {
            pictures._job->texts.push_back({line, nullptr, width, height});
        }
    }
    return pictures;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : _impl(std::make_unique<Impl>()) {
    _impl->sdl = renderer;
    SDL_RendererInfo info;
    _impl->softwareRaster =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // NOTE: SDL_ttf stays up for the whole process: the font cache outlives every renderer.
    ttf::TtfFonts::instance().start();
}

SdlRenderer::~SdlRenderer() {
    if (_impl->whiteTexel != nullptr) {
        SDL_DestroyTexture(_impl->whiteTexel);
    }
    _impl->texts.clear();
    _impl->textures.clear();
    _impl->gridTextures.clear();
}

const SdlRenderer::Stats& SdlRenderer::getStats() const {
    return _impl->stats;
}

void SdlRenderer::beginFrame(float scale, int pixelHeight, const Color4B& clear) {
    _impl->endOpenGrids();
    _impl->clipper.clear();
    _impl->startArea(scale, pixelHeight);
    _impl->stats = {};
    if (_impl->frame > 0) {
        for (const auto& decoding : _impl->decodings) {
            if (!std::exchange(decoding->releaseAsked, true)) {
                decoding->release();
            }
        }
        _impl->uploadSomePending(kUploadsPerFrame);
    }
    SDL_SetRenderDrawColor(_impl->sdl, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(_impl->sdl);
}

void SdlRenderer::beginArea(const Rect& area, float scale) {
    _impl->endOpenGrids();
    _impl->clipper.clear();
    _impl->flush();
    const SDL_Rect viewport{static_cast<int>(area.getMinX()), static_cast<int>(area.getMinY()),
                            static_cast<int>(area.size.width), static_cast<int>(area.size.height)};
    SDL_RenderSetViewport(_impl->sdl, &viewport);
    _impl->startArea(scale, viewport.h);
}

void SdlRenderer::endFrame() {
    _impl->endOpenGrids();
    if (_impl->clipper.depth() > 0) {
        logLevel(LogLevel::Warning, "%zu clip(s) pushed this frame were never popped",
                 _impl->clipper.depth());
        _impl->clipper.clear();
    }
    flush();
    ++_impl->frame;
    std::erase_if(_impl->texts, [frame = _impl->frame](const auto& entry) {
        return entry.second.lastUsed + kTextKeepFrames < frame;
    });
}

void SdlRenderer::flush() {
    _impl->flush();
}

SDL_Texture* SdlRenderer::sdlTexture(const Texture* texture) {
    return texture != nullptr ? own(texture)->sdl : nullptr;
}

Texture* SdlRenderer::getTexture(const std::string& fullPath) {
    if (fullPath.empty()) {
        return nullptr;
    }
    auto it = _impl->textures.find(fullPath);
    if (it != _impl->textures.end()) {
        return it->second.get();
    }
    if (std::string refusal = getDecodeRefusal(fullPath); !refusal.empty()) {
        return addTexture(fullPath, nullptr, refusal);
    }
    return addTexture(fullPath, readyForUpload(IMG_Load(fullPath.c_str())));
}

void SdlRenderer::preloadTextures(const std::vector<std::string>& now,
                                  const std::vector<std::string>& later,
                                  const std::vector<std::string>& covered) {
    const auto notLoaded = [&](const std::vector<std::string>& paths) {
        std::vector<std::string> left;
        for (const std::string& path : paths) {
            if (!_impl->textures.count(path)) {
                left.push_back(path);
            }
        }
        return left;
    };
    const std::vector<std::string> nowPaths = notLoaded(now);
    const std::vector<std::string> laterPaths = notLoaded(later);
    addPictures(DecodedPictures::start(nowPaths, laterPaths, notLoaded(covered)));
    // Those to show are loaded here, as getTexture would (a failure reported now).
    for (const std::string& path : nowPaths) {
        if (auto it = _impl->textures.find(path); it != _impl->textures.end() && it->second) {
            _impl->settle(*it->second);
        }
    }
}

void SdlRenderer::decodeCoveredPictures() {
    for (const auto& decoding : _impl->decodings) {
        if (!std::exchange(decoding->coveredAsked, true)) {
            decoding->releaseAsked = true;
            decoding->releaseCovered();
        }
    }
}

void SdlRenderer::addPictures(DecodedPictures&& pictures) {
    std::unique_ptr<DecodedPictures::Job> decoding = std::move(pictures._job);
    if (decoding == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < decoding->paths.size(); ++i) {
        auto [it, added] = _impl->textures.try_emplace(decoding->paths[i]);
        if (!added) {
            continue;  // loaded meanwhile (or unreadable): stays as it is
        }
        auto picture = std::make_unique<SdlTexture>();
        picture->source = decoding.get();
        picture->sourceIndex = i;
        picture->path = &it->first;
        it->second = std::move(picture);
        _impl->pendingUploads.push_back(it->second.get());
        ++decoding->unsettled;
    }
    for (DecodedPictures::Job::ReadyLine& ready : decoding->texts) {
        std::string key;
        makeTextKey(key, ready.line.fontPath, ready.line.pixels, ready.line.text);
        auto [it, added] = _impl->texts.try_emplace(std::move(key));
        if (added) {
            TextEntry& entry = it->second;
            entry.start(std::move(ready.line), ready.width, ready.height);
            entry.lastUsed = _impl->frame;
            entry.texture.pending = std::exchange(ready.surface, nullptr);
        }
    }
    // Any not taken (drawn meanwhile) are freed with the decoding.
    if (decoding->unsettled > 0) {
        _impl->decodings.push_back(std::move(decoding));
    }
}

Texture* SdlRenderer::addTexture(const std::string& fullPath, SDL_Surface* surface,
                                 const std::string& loadError) {
    auto [it, added] = _impl->textures.try_emplace(fullPath);
    auto picture = std::make_unique<SdlTexture>();
    if (!_impl->makeTexture(*picture, surface)) {
        reportUnloadable(fullPath, surface != nullptr  ? SDL_GetError()
                                   : loadError.empty() ? IMG_GetError()
                                                       : loadError.c_str());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    picture->width = surface->w;
    picture->height = surface->h;
    picture->opaque = isMarkedOpaque(surface);
    SDL_FreeSurface(surface);
    it->second = std::move(picture);
    return it->second.get();
}

Size SdlRenderer::getTextureSize(const Texture* texture) const {
    if (texture == nullptr) {
        return {};
    }
    const SdlTexture* picture = own(texture);
    _impl->settle(*picture);
    return {static_cast<float>(picture->width), static_cast<float>(picture->height)};
}

void SdlRenderer::drawTexture(const AffineTransform& nodeToWorld, const Rect& rect,
                              const Texture* texture, const Rect& uv, const Color4B& color) {
    const SdlTexture* picture = own(texture);
    if (picture == nullptr || color.a == 0) {
        return;
    }
    if (_impl->softwareRaster) {
        _impl->settle(*picture);  // its size shapes the triangles there
    }
    if (picture->sdl == nullptr && picture->pending == nullptr && picture->source == nullptr) {
        return;
    }
    _impl->drawQuad(nodeToWorld, rect, picture, uv, color);
}

void SdlRenderer::drawSolidRect(const AffineTransform& nodeToWorld, const Rect& rect,
                                const Color4B& color) {
    if (color.a == 0) {
        return;
    }
    _impl->drawQuad(nodeToWorld, rect, nullptr, {}, color);
}

void SdlRenderer::drawPolygon(const AffineTransform& nodeToWorld, const std::vector<Vec2>& points,
                              const Color4B& fill, float borderWidth, const Color4B& border) {
    Impl& impl = *_impl;
    if (points.size() < 3) {
        return;
    }
    if (fill.a > 0) {
        triangulate(points, impl.triangleIndices);
        for (std::size_t i = 0; i + 2 < impl.triangleIndices.size(); i += 3) {
            ClipPoint corners[3];
            for (std::size_t k = 0; k < 3; ++k) {
                const Vec2 p = points[static_cast<std::size_t>(impl.triangleIndices[i + k])];
                corners[k] = {nodeToWorld.apply(p), {}};
            }
            impl.emitConvex(corners, 3, fill, nullptr);
        }
    }
    if (borderWidth > 0 && border.a > 0) {
        // Each edge as a band centred on it, lengthened by half the width to close the corners.
        const float half = borderWidth / 2;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vec2 p = points[i];
            const Vec2 q = points[(i + 1) % points.size()];
            const float length = p.distance(q);
            if (length <= 0) {
                continue;
            }
            const Vec2 along = (q - p) / length * half;
            const Vec2 across(-along.y, along.x);
            const Vec2 band[4] = {p - along - across, q + along - across, q + along + across,
                                  p - along + across};
            ClipPoint corners[4];
            for (int k = 0; k < 4; ++k) {
                corners[k] = {nodeToWorld.apply(band[k]), {}};
            }
            impl.emitConvex(corners, 4, border, nullptr);
        }
    }
}

void SdlRenderer::drawText(const AffineTransform& nodeToWorld, const std::vector<TextLine>& lines,
                           const std::string& fontPath, float fontSize, const Color4B& color) {
    if (fontSize <= 0 || color.a == 0) {
        return;
    }
    const TextFont font = openTextFont(fontPath, fontSize, _impl->scale);
    if (font.font == nullptr) {
        return;
    }
    const AffineTransform toPixels = _impl->toPixel.concat(nodeToWorld);
    for (const TextLine& line : lines) {
        if (line.text.empty()) {
            continue;
        }
        // A line wholly outside the output is not rasterised (a long text scrolling in shows a
        // few of its lines).
        if (!_impl->mayBeSeen(toPixels, textLineReach(line, font))) {
            continue;
        }
        const SdlTexture* texture = _impl->textTexture(font, fontPath, line.text);
        if (texture == nullptr) {
            continue;
        }
        // Lines are laid out a line skip apart; the glyph picture is the font's height, ascent
        // at its top, so it hangs from the top of its line's box.
        const float height = static_cast<float>(texture->height) * font.pointsPerPixel;
        const Rect box(line.origin.x, line.origin.y + font.lineSkip - height,
                       static_cast<float>(texture->width) * font.pointsPerPixel, height);
        _impl->drawQuad(nodeToWorld, box, texture, Rect(0, 0, 1, 1), color);
    }
}

void SdlRenderer::pushClip(const std::vector<Vec2>& stencilWorld, bool inverted) {
    Impl& impl = *_impl;
    if (isConvex(stencilWorld)) {
        impl.clipper.push(stencilWorld, inverted);
        return;
    }
    if (!impl.reportedConcave) {
        impl.reportedConcave = true;
        logLevel(LogLevel::Warning,
                 "clipping stencil of %zu corners is not convex; clipping to its convex hull "
                 "(reported once)",
                 stencilWorld.size());
    }
    impl.clipper.push(convexHull(stencilWorld), inverted);
}

void SdlRenderer::popClip() {
    if (_impl->clipper.depth() == 0) {
        logLevel(LogLevel::Warning, "popClip without a pushed clip");
        return;
    }
    _impl->clipper.pop();
}

void SdlRenderer::beginGrid(const Rect& area) {
    Impl& impl = *_impl;
    impl.flush();
    GridLevel level;
    level.savedTarget = SDL_GetRenderTarget(impl.sdl);
    level.savedToPixel = impl.toPixel;
    const int width =
        std::clamp(static_cast<int>(std::ceil(area.size.width * impl.scale)), 1, 8192);
    const int height =
        std::clamp(static_cast<int>(std::ceil(area.size.height * impl.scale)), 1, 8192);
    level.texture = impl.gridTexture(impl.grids.size(), width, height);
    if (level.texture != nullptr && SDL_SetRenderTarget(impl.sdl, level.texture->sdl) == 0) {
        // The subtree is drawn unclipped into the picture; the mesh is clipped when drawn.
        level.savedClipper = std::move(impl.clipper);
        impl.clipper = Clipper();
        SDL_SetRenderDrawColor(impl.sdl, 0, 0, 0, 0);
        SDL_RenderClear(impl.sdl);
        impl.toPixel = {impl.scale,
                        0,
                        0,
                        -impl.scale,
                        -area.origin.x * impl.scale,
                        area.getMaxY() * impl.scale};
    } else {
        level.texture = nullptr;
    }
    impl.grids.push_back(std::move(level));
}

void SdlRenderer::endGrid(const Rect& area, int cols, int rows, const std::vector<Vec2>& vertices) {
    Impl& impl = *_impl;
    if (impl.grids.empty()) {
        logLevel(LogLevel::Warning, "endGrid without beginGrid");
        return;
    }
    GridLevel level = std::move(impl.grids.back());
    impl.grids.pop_back();
    if (level.texture == nullptr) {
        return;  // drawn straight to the screen already
    }
    impl.flush();
    SDL_SetRenderTarget(impl.sdl, level.savedTarget);
    impl.toPixel = level.savedToPixel;
    impl.clipper = std::move(level.savedClipper);

    const SdlTexture* picture = level.texture;
    // The picture may be a little larger than the area (whole pixels).
    const float uMax = area.size.width * impl.scale / static_cast<float>(picture->width);
    const float vMax = area.size.height * impl.scale / static_cast<float>(picture->height);
    const Color4B white(255, 255, 255, 255);
    const std::size_t expected =
        cols > 0 && rows > 0 ? static_cast<std::size_t>(cols + 1) * (rows + 1) : 0;
    if (expected == 0 || vertices.size() != expected) {
        if (expected != 0 || !vertices.empty()) {
            logLevel(LogLevel::Warning, "grid of %dx%d cells given %zu vertices; drawn flat", cols,
                     rows, vertices.size());
        }
        impl.drawQuad(AffineTransform::identity(), area, picture, Rect(0, 0, uMax, vMax), white);
        impl.flush();
        return;
    }
    // A flat grid (what a flat ripple leaves) shows its picture as it was drawn: copied pixel for
    // pixel where it can be. NOTE: the software rasteriser's texture interpolation drifts by a
    // texel over large triangles, so a mesh would shift the picture's edges here and there.
    if (impl.clipper.keepsEverything() && isFlatGrid(area, cols, rows, vertices)) {
        const Rect pixels = impl.toPixel.applyToRect(area);
        const SDL_Rect to{static_cast<int>(std::lround(pixels.origin.x)),
                          static_cast<int>(std::lround(pixels.origin.y)),
                          static_cast<int>(std::lround(pixels.size.width)),
                          static_cast<int>(std::lround(pixels.size.height))};
        const SDL_Rect from{0, 0, to.w, to.h};
        if (to.w <= picture->width && to.h <= picture->height &&
            SDL_RenderCopy(impl.sdl, picture->sdl, &from, &to) == 0) {
            ++impl.stats.drawCalls;
            return;
        }
    }
    auto corner = [&](int i, int j) {
        const Vec2 uv(uMax * static_cast<float>(i) / static_cast<float>(cols),
                      vMax * (1.0f - static_cast<float>(j) / static_cast<float>(rows)));
        return ClipPoint{vertices[static_cast<std::size_t>(j * (cols + 1) + i)], uv};
    };
    // Large cells are drawn in pieces on the software rasteriser, as large quads are.
    const Rect cell(0, 0, area.size.width / static_cast<float>(cols),
                    area.size.height / static_cast<float>(rows));
    const int pieces = impl.piecesPerSide(impl.toPixel, cell, picture);
    // Exact at the ends, so pieces of neighbouring cells share their corners.
    auto mix = [pieces](const ClipPoint& p, const ClipPoint& q, int step) {
        if (step == 0) {
            return p;
        }
        if (step == pieces) {
            return q;
        }
        const float t = static_cast<float>(step) / static_cast<float>(pieces);
        return ClipPoint{p.pos + (q.pos - p.pos) * t, p.uv + (q.uv - p.uv) * t};
    };
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const ClipPoint a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1),
                            d = corner(i, j + 1);
            for (int y = 0; y < pieces; ++y) {
                for (int x = 0; x < pieces; ++x) {
                    const ClipPoint p00 = mix(mix(a, b, x), mix(d, c, x), y);
                    const ClipPoint p10 = mix(mix(a, b, x + 1), mix(d, c, x + 1), y);
                    const ClipPoint p11 = mix(mix(a, b, x + 1), mix(d, c, x + 1), y + 1);
                    const ClipPoint p01 = mix(mix(a, b, x), mix(d, c, x), y + 1);
                    // A displaced cell need not be convex: two triangles.
                    const ClipPoint first[3] = {p00, p10, p11};
                    const ClipPoint second[3] = {p00, p11, p01};
                    impl.emitConvex(first, 3, white, picture);
                    impl.emitConvex(second, 3, white, picture);
                }
            }
        }
    }
    // The picture is drawn into again by the next grid of this depth.
    impl.flush();
}

}  // namespace ct::sdl
