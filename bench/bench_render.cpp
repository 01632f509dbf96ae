// Drawing N sprites of a scene through our renderer, against the floor: one plain
// SDL_RenderGeometry call on the same triangles, built beforehand. Both run on the software
// renderer offscreen and include the rasterisation (SDL_RenderFlush). Play-field-sized sprites
// are bound by filling pixels; tiny ones show the cost of the scene walk and of the renderer's
// own vertex work (the last benchmark leaves the walk out).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ct/base.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/sdl/sdl_platform.h"
#include "ct/sdl/sdl_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Draws its picture over its content box, as a sprite does.
class PictureNode : public ct::Node {
  public:
    static PictureNode* create(ct::Texture* texture, float size) {
        auto* node = ct::createAutoreleased<PictureNode>();
        node->_texture = texture;
        node->setContentSize({size, size});
        node->setAnchorPoint({0.5f, 0.5f});
        return node;
    }
    void draw(ct::Renderer& renderer, const ct::AffineTransform& nodeToWorld) override {
        renderer.drawTexture(nodeToWorld, ct::Rect({}, getContentSize()), _texture,
                             ct::Rect(0, 0, 1, 1),
                             ct::Color4B(getDisplayedColor(), getDisplayedOpacity()));
    }

  private:
    ct::Texture* _texture = nullptr;
};

struct Setup {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<ct::sdl::SdlRenderer> renderer;
    ct::Texture* texture = nullptr;
    ct::Scene* scene = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<ct::AffineTransform> transforms;  // each sprite's node-to-world
    float spriteSize = 0;
    float scale = 1;
    int height = 0;

    // With `sprites`, the engine's own sprites showing the picture file, scaled down to `size`.
    Setup(int count, float size, bool sprites = false) : spriteSize(size) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, 720, 1280, SDL_WINDOW_HIDDEN);
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        renderer = std::make_unique<ct::sdl::SdlRenderer>(sdl);

        const auto path = std::filesystem::temp_directory_path() / "chronotap-bench-sprite.png";
        ct::sdl::Image image;
        image.width = image.height = 24;
        image.rgba.assign(24 * 24 * 4, 0);
        for (int i = 0; i < 24 * 24; ++i) {
            const int x = i % 24, y = i / 24;
            const bool inside = (x - 12) * (x - 12) + (y - 12) * (y - 12) < 121;
            image.rgba[i * 4 + 0] = static_cast<uint8_t>(40 + x * 8);
            image.rgba[i * 4 + 1] = static_cast<uint8_t>(200 - y * 6);
            image.rgba[i * 4 + 2] = 160;
            image.rgba[i * 4 + 3] = inside ? 255 : 0;
        }
        ct::sdl::writePng(image, path.string());
        texture = renderer->getTexture(path.string());

        auto* manager = ct::SceneManager::getInstance();
        manager->setView(ct::View::create("bench", {720, 1280}));
        manager->setDesignResolutionSize(640, 900, ct::ResolutionPolicy::FixedWidth);
        scale = manager->getScale();
        height = 1280;
        scene = ct::Scene::create();
        manager->runWithScene(scene);
        // A field of characters, each in a small holder as the play field has them.
        srand48(7);
        for (int i = 0; i < count; ++i) {
            auto* holder = ct::Node::create();
            holder->setPosition(static_cast<float>(drand48() * 640),
                                static_cast<float>(drand48() * 1100));
            ct::Node* sprite = nullptr;
            float scaleBy = 1;
            if (sprites) {
                sprite = ct::Sprite::create(path.string());
                scaleBy = spriteSize / sprite->getContentSize().width;
            } else {
                sprite = PictureNode::create(texture, spriteSize);
            }
            sprite->setScaleX(i % 2 ? -scaleBy : scaleBy);
            sprite->setScaleY(scaleBy);
            sprite->setRotation(static_cast<float>(drand48() * 30 - 15));
            holder->addChild(sprite);
            scene->addChild(holder, static_cast<int>(drand48() * 10));
        }
        manager->stepFrame();

        // The floor's triangles: the very corners our renderer computes, built once.
        const ct::AffineTransform toPixel{scale, 0, 0, -scale, 0, static_cast<float>(height)};
        scene->sortAllChildren();
        for (ct::Node* holder : scene->getChildren()) {
            ct::Node* sprite = holder->getChildren().front();
            transforms.push_back(sprite->getNodeToWorldTransform());
            const ct::AffineTransform m = toPixel.concat(transforms.back());
            const float w = sprite->getContentSize().width, h = sprite->getContentSize().height;
            const ct::Vec2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            const int base = static_cast<int>(vertices.size());
            for (int k = 0; k < 4; ++k) {
                const ct::Vec2 p = m.apply(corners[k]);
                vertices.push_back({{p.x, p.y}, {255, 255, 255, 255}, uv[k]});
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    ~Setup() {
        ct::SceneManager::destroyInstance();
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void drawOurs() {
        renderer->beginFrame(scale, height, {0, 0, 0, 255});
        scene->visit(*renderer, ct::AffineTransform::identity());
        renderer->endFrame();
        SDL_RenderFlush(sdl);
    }
    // The renderer alone: its calls with the transforms a scene walk would give.
    void drawCalls() {
        renderer->beginFrame(scale, height, {0, 0, 0, 255});
        const ct::Rect rect(0, 0, spriteSize, spriteSize);
        for (const ct::AffineTransform& t : transforms) {
            renderer->drawTexture(t, rect, texture, ct::Rect(0, 0, 1, 1), {255, 255, 255, 255});
        }
        renderer->endFrame();
        SDL_RenderFlush(sdl);
    }
    void drawFloor() {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, ct::sdl::SdlRenderer::sdlTexture(texture), vertices.data(),
                           static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        SDL_RenderFlush(sdl);
    }
};

// Both draws timed in every iteration, so the ratio is taken under the same machine load.
void runAgainstFloor(benchmark::State& state, float spriteSize, bool sceneWalk = true,
                     bool sprites = false) {
    Setup setup(static_cast<int>(state.range(0)), spriteSize, sprites);
    setup.drawOurs();
    setup.drawFloor();
    double ours = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (sceneWalk) {
            setup.drawOurs();
        } else {
            setup.drawCalls();
        }
        const auto t1 = Clock::now();
        setup.drawFloor();
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        floor += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["floor_ms"] = floor / n * 1e3;
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
    state.counters["draw_calls"] = static_cast<double>(setup.renderer->getStats().drawCalls);
}

// Characters of the play field's size (24 points, 27 pixels here).
void BM_SpritesAgainstFloor(benchmark::State& state) {
    runAgainstFloor(state, 24);
}
BENCHMARK(BM_SpritesAgainstFloor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Sprites of 2 points: hardly any pixels to fill, so what our side costs (the scene walk and the
// vertices) shows instead of the rasteriser.
void BM_TinySpritesAgainstFloor(benchmark::State& state) {
    runAgainstFloor(state, 2);
}
BENCHMARK(BM_TinySpritesAgainstFloor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same through the engine's sprites, which find their texture from the picture file.
void BM_TinyEngineSpritesAgainstFloor(benchmark::State& state) {
    runAgainstFloor(state, 2, true, true);
}
BENCHMARK(BM_TinyEngineSpritesAgainstFloor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The tiny sprites again without the scene walk: the renderer's own share.
void BM_TinySpriteCallsAgainstFloor(benchmark::State& state) {
    runAgainstFloor(state, 2, false);
}
BENCHMARK(BM_TinySpriteCallsAgainstFloor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The scene walk alone (a renderer that draws nothing), with one holder changing its z-order
// every frame against the same walk without: what keeping the children in order costs.
void BM_WalkOneZChangeAgainstStill(benchmark::State& state) {
    Setup setup(static_cast<int>(state.range(0)), 2);
    ct::Renderer nothing;
    const auto walk = [&] { setup.scene->visit(nothing, ct::AffineTransform::identity()); };
    const auto& holders = setup.scene->getChildren();
    walk();
    std::size_t next = 0;
    int z = 0;
    double moving = 0, still = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // A character that walked: its drawing order moves by one step.
        ct::Node* holder = holders[next];
        next = (next + 7919) % holders.size();
        z = (z + 1) % 10;
        holder->setLocalZOrder(z);
        walk();
        const auto t1 = Clock::now();
        walk();
        const auto t2 = Clock::now();
        moving += std::chrono::duration<double>(t1 - t0).count();
        still += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const auto n = static_cast<double>(state.iterations());
    const auto count = static_cast<double>(state.range(0));
    state.counters["moving_ns_per_node"] = moving / n / count * 1e9;
    state.counters["still_ns_per_node"] = still / n / count * 1e9;
    state.counters["ratio"] = still > 0 ? moving / still : 0;
}
BENCHMARK(BM_WalkOneZChangeAgainstStill)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
