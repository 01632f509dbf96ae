// The engine's node kinds drawn by the SDL renderer, against golden pictures of the software
// renderer: what the game's screens are made of.
#include <cmath>
#include <functional>
#include <thread>

#include "ct/actions/ripple.h"
#include "ct/scene/clipping_node.h"
#include "ct/scene/color_layer.h"
#include "ct/scene/grid_node.h"
#include "ct/scene/label.h"
#include "ct/scene/shape_node.h"
#include "ct/scene/sprite.h"
#include "sdl/scenes.h"
#include "support/res_files.h"

namespace ct::test {
namespace {

using sdl::Image;

constexpr Color4B kGrey{70, 70, 80, 255};

// The scenes of scenes.h made of the engine's node kinds.
class EngineNodeKit : public SceneKit {
  public:
    explicit EngineNodeKit(std::function<std::string(ScenePicture)> file)
        : _file(std::move(file)) {}
    // A sprite at its own size scaled to `size`: a scene scales only pictures at their own size.
    Node* picture(ScenePicture picture, Size size, bool mirrored) override {
        auto* sprite = Sprite::create(_file(picture));
        const Size own = sprite->getContentSize();
        if (own.width > 0 && own.height > 0 && own != size) {
            sprite->setScaleX(size.width / own.width);
            sprite->setScaleY(size.height / own.height);
        }
        sprite->setFlippedX(mirrored);
        return sprite;
    }
    Node* rect(Size size, Color3B color) override {
        auto* layer = ColorLayer::create(Color4B(color, 255), size.width, size.height);
        layer->setIgnoreAnchorPointForPosition(false);
        layer->setAnchorPoint({0, 0});
        return layer;
    }
    Node* circularClip(Vec2 centre, float radius, bool inverted) override {
        auto* stencil = ShapeNode::create();
        stencil->drawSolidCircle(centre, radius, 0, 48, Color4F{1, 1, 1, 1});
        auto* clip = ClippingNode::create(stencil);
        clip->setInverted(inverted);
        return clip;
    }
    Node* text(const std::string& text, float fontSize, float width) override {
        return Label::createWithTTF(text, CHRONOTAP_FONT, fontSize, Size(width, 0),
                                    TextAlignment::Center);
    }
    // Rippling once the test has run some frames.
    Node* ripple(Rect area) override {
        auto* grid = GridNode::create(area);
        grid->runAction(Ripple3D::create(2.0, 16, 16, {area.getMidX(), area.getMidY()}, 90, 2, 40));
        return grid;
    }

  private:
    std::function<std::string(ScenePicture)> _file;
};

class SdlNodesTest : public SdlTest {
  protected:
    void SetUp() override {
        start({160, 160}, {160, 160});
        dir = scratchDirectory();
        sdl::writePng(arrowImage(), arrow());
        sdl::writePng(checkerImage(), checker());
    }

    [[nodiscard]] std::string arrow() const { return (dir / "arrow.png").string(); }
    [[nodiscard]] std::string checker() const { return (dir / "checker.png").string(); }
    // Frame pixel (top-left origin) of a design point.
    static Color4B at(const Image& image, float x, float y) {
        return pixelAt(image, static_cast<int>(x), static_cast<int>(160 - y));
    }

    std::filesystem::path dir;
    EngineNodeKit kit{[this](ScenePicture picture) {
        return picture == ScenePicture::Arrow ? arrow() : checker();
    }};
};

TEST_F(SdlNodesTest, MirroredSprite) {
    buildMirroredPictures(kit, scene);

    const Image frame = app.captureFrame();
    EXPECT_TRUE(near(at(frame, 32, 130), kBlue));
    EXPECT_TRUE(near(at(frame, 68, 70), kBlue));  // the mark moves to the top right
    EXPECT_TRUE(near(at(frame, 34, 60), kYellow));
    EXPECT_TRUE(matchesGolden(frame, "node_mirrored_sprite"));
}

TEST_F(SdlNodesTest, NestedTransforms) {
    buildNestedTransforms(kit, scene);

    const Image frame = app.captureFrame();
    EXPECT_TRUE(near(at(frame, 80, 80), {40, 140, 90, 255}));
    EXPECT_TRUE(matchesGolden(frame, "node_nested_transforms"));
}

TEST_F(SdlNodesTest, OpacityCascade) {
    buildOpacityCascade(kit, scene);
    manager->stepFrame();

    const Image frame = app.captureFrame();
    // The panel at half opacity over the grey; the white child at half (cascaded) over the
    // panel; orange where the tint multiplies the picture's white.
    const auto over = [](int top, int below) { return uint8_t((top * 128 + below * 127) / 255); };
    const Color4B panelColour(over(40, 70), over(120, 70), over(255, 80), 255);
    EXPECT_TRUE(near(at(frame, 140, 140), panelColour, 3));
    EXPECT_TRUE(near(
        at(frame, 32, 108),
        {over(255, panelColour.r), over(255, panelColour.g), over(255, panelColour.b), 255}, 6));
    EXPECT_TRUE(near(at(frame, 62, 17), {255, 128, 0, 255}));
    EXPECT_TRUE(matchesGolden(frame, "node_opacity_cascade"));
}

TEST_F(SdlNodesTest, CircularClip) {
    buildCircularClip(kit, scene);

    const Image frame = app.captureFrame();
    EXPECT_TRUE(near(at(frame, 65, 85), kRed));
    EXPECT_TRUE(near(at(frame, 15, 35), kGrey));
    EXPECT_TRUE(near(at(frame, 130, 80), kGrey));
    EXPECT_TRUE(near(at(frame, 108, 58), kYellow));
    EXPECT_TRUE(matchesGolden(frame, "node_circular_clip"));
}

TEST_F(SdlNodesTest, LabelWrapping) {
    const WrappedText parts = buildWrappedText(kit, scene);
    const auto* label = static_cast<const Label*>(parts.block);
    ASSERT_GE(label->getLineCount(), 3u);

    const Image frame = app.captureFrame();
    // Lit pixels stay inside the label's box.
    const Rect box = label->getBoundingBox();
    int outside = 0;
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 160; ++x) {
            const Vec2 p(float(x) + 0.5f, 160 - float(y) - 0.5f);
            outside += pixelAt(frame, x, y).r > 200 && p.y > 50 &&
                       !Rect(box.origin - Vec2(1, 1), Size(box.size.width + 2, box.size.height + 2))
                            .containsPoint(p);
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(matchesGolden(frame, "node_label_wrapping"));
}

TEST_F(SdlNodesTest, RippleFrame) {
    auto* grid = static_cast<GridNode*>(buildRippleFrame(kit, scene));
    for (int i = 0; i < 20; ++i) {
        manager->stepFrame();
    }
    ASSERT_TRUE(grid->isGridActive());

    const Image frame = app.captureFrame();
    EXPECT_TRUE(matchesGolden(frame, "node_ripple_frame"));
    // Switched off, the grid shows its subtree undistorted: the ripple did move pixels.
    grid->setGridActive(false);
    const Image flat = app.captureFrame();
    std::size_t moved = 0;
    for (std::size_t i = 0; i < flat.rgba.size(); i += 4) {
        moved += !near(pixelAt(flat, int(i / 4 % 160), int(i / 4 / 160)),
                       pixelAt(frame, int(i / 4 % 160), int(i / 4 / 160)));
    }
    EXPECT_GT(moved, flat.rgba.size() / 4 / 20);
}

TEST_F(SdlNodesTest, EveryPictureOfTheGameLoadsAtTheSizeSpritesAssume) {
    int pictures = 0;
    for (const std::filesystem::path& file : filesWithExtension(CHRONOTAP_RES_DIR, ".png")) {
        const std::string path = file.string();
        const Texture* texture = renderer().getTexture(path);
        ASSERT_NE(texture, nullptr) << path;
        // Sprites size themselves from the file's header; the decoded picture must agree.
        EXPECT_EQ(renderer().getTextureSize(texture), getPictureSize(path)) << path;
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
}

TEST_F(SdlNodesTest, ASceneMadeAlongsideInitHasTheViewAndItsDecodedPicturesDrawTheFirstFrame) {
    buildMirroredPictures(kit, scene);
    app.presentFrame();
    const Image expected = app.captureFrame();
    ASSERT_FALSE(expected.empty());

    // A fresh run: the scene made on the thread init runs alongside the renderer's making.
    SceneManager::destroyInstance();
    app.shutdown();
    manager = SceneManager::getInstance();
    manager->setAnimationInterval(1.0 / 60.0);
    sdl::SdlPlatform::Options options;
    options.headless = true;
    options.frameSize = {160, 160};
    std::thread::id alongsideThread;
    Size viewFrame;
    std::string error;
    ASSERT_TRUE(app.init(
        options,
        [&] {
            alongsideThread = std::this_thread::get_id();
            viewFrame = manager->getView() != nullptr ? manager->getView()->getFrameSize() : Size();
            manager->setDesignResolutionSize(160, 160, ResolutionPolicy::FixedWidth);
            scene = Scene::create();
            manager->runWithScene(scene);
            buildMirroredPictures(kit, scene);
            app.decodeFirstPictures();
        },
        &error))
        << error;
    EXPECT_NE(alongsideThread, std::thread::id());
    EXPECT_NE(alongsideThread, std::this_thread::get_id());
    EXPECT_EQ(viewFrame, Size(160, 160));

    // Without the files, the first frame can only draw the pixels decoded alongside (once
    // the workers have read them).
    app.waitForFirstPictures();
    std::filesystem::remove(arrow());
    std::filesystem::remove(checker());
    app.presentFrame();
    const Image frame = app.captureFrame();
    ASSERT_EQ(frame.width, expected.width);
    EXPECT_EQ(frame.rgba, expected.rgba);
}

}  // namespace
}  // namespace ct::test
