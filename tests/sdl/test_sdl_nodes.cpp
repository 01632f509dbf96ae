// The engine's node kinds drawn by the SDL renderer, against golden pictures of the software
// renderer: what the game's screens are made of.
#include <cmath>

#include "engine/actions/ripple.h"
#include "engine/scene/clipping_node.h"
#include "engine/scene/color_layer.h"
#include "engine/scene/grid_node.h"
#include "engine/scene/label.h"
#include "engine/scene/shape_node.h"
#include "engine/scene/sprite.h"
#include "sdl/sdl_fixture.h"
#include "support/res_files.h"

namespace ct::test {
namespace {

using sdl::Image;

constexpr Color4B kGrey{70, 70, 80, 255};

class SdlNodesTest : public SdlTest {
  protected:
    void SetUp() override {
        start({160, 160}, {160, 160});
        dir = scratchDirectory();
        scene->addChild(ColorLayer::create(kGrey), -100);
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
};

TEST_F(SdlNodesTest, MirroredSprite) {
    auto* plain = Sprite::create(arrow());
    plain->setPosition(50, 120);
    scene->addChild(plain);
    auto* flipped = Sprite::create(arrow());
    flipped->setPosition(50, 60);
    flipped->setFlippedX(true);
    scene->addChild(flipped);
    auto* turned = Sprite::create(arrow());
    turned->setPosition(115, 80);
    turned->setScaleX(-1.5f);
    turned->setScaleY(2);
    turned->setRotation(30);
    scene->addChild(turned);

    const Image frame = app.captureFrame();
    EXPECT_TRUE(near(at(frame, 32, 130), kBlue));
    EXPECT_TRUE(near(at(frame, 68, 70), kBlue));  // the mark moves to the top right
    EXPECT_TRUE(near(at(frame, 34, 60), kYellow));
    EXPECT_TRUE(matchesGolden(frame, "node_mirrored_sprite"));
}

TEST_F(SdlNodesTest, NestedTransforms) {
    auto* outer = ColorLayer::create({40, 140, 90, 255}, 60, 60);
    outer->setIgnoreAnchorPointForPosition(false);
    outer->setAnchorPoint({0.5f, 0.5f});
    outer->setPosition(80, 80);
    outer->setRotation(30);
    outer->setScale(1.5f);
    scene->addChild(outer);
    auto* holder = Node::create();
    holder->setPosition(45, 45);
    holder->setRotation(-60);
    outer->addChild(holder);
    auto* sprite = Sprite::create(arrow());
    sprite->setScale(0.75f);
    sprite->setRotation(90);
    holder->addChild(sprite);

    const Image frame = app.captureFrame();
    EXPECT_TRUE(near(at(frame, 80, 80), {40, 140, 90, 255}));
    EXPECT_TRUE(matchesGolden(frame, "node_nested_transforms"));
}

TEST_F(SdlNodesTest, OpacityCascade) {
    auto* panel = ColorLayer::create({40, 120, 255, 128}, 140, 60);
    panel->setPosition(10, 90);
    panel->setCascadeOpacityEnabled(true);
    scene->addChild(panel);
    auto* sprite = Sprite::create(checker());
    sprite->setScale(0.4f);
    sprite->setPosition(35, 30);
    sprite->setCascadeOpacityEnabled(true);
    panel->addChild(sprite);
    auto* label = Label::createWithTTF("half", CHRONOTAP_FONT, 20);
    label->setPosition(100, 30);
    label->setOpacity(128);
    panel->addChild(label);

    auto* tint = Node::create();
    tint->setColor({255, 128, 0});
    tint->setCascadeColorEnabled(true);
    scene->addChild(tint);
    auto* tinted = Sprite::create(checker());
    tinted->setScale(0.5f);
    tinted->setPosition(80, 40);
    tint->addChild(tinted);
    manager->stepFrame();

    const Image frame = app.captureFrame();
    // The panel at half opacity over the grey; the picture's white squares at half (cascaded)
    // over the panel; orange where the tint multiplies white.
    const auto over = [](int top, int below) { return uint8_t((top * 128 + below * 127) / 255); };
    const Color4B panelColour(over(40, 70), over(120, 70), over(255, 80), 255);
    EXPECT_TRUE(near(at(frame, 140, 145), panelColour, 3));
    EXPECT_TRUE(near(
        at(frame, 32, 102),
        {over(255, panelColour.r), over(255, panelColour.g), over(255, panelColour.b), 255}, 6));
    EXPECT_TRUE(near(at(frame, 62, 17), {255, 128, 0, 255}));
    EXPECT_TRUE(matchesGolden(frame, "node_opacity_cascade"));
}

TEST_F(SdlNodesTest, CircularClip) {
    auto* circle = ShapeNode::create();
    circle->drawSolidCircle({60, 80}, 40, 0, 48, Color4F{1, 1, 1, 1});
    auto* clip = ClippingNode::create(circle);
    scene->addChild(clip);
    auto* picture = Sprite::create(checker());
    picture->setPosition(60, 80);
    clip->addChild(picture);

    auto* hole = ShapeNode::create();
    hole->drawSolidCircle({130, 80}, 15, 0, 32, Color4F{1, 1, 1, 1});
    auto* inverted = ClippingNode::create(hole);
    inverted->setInverted(true);
    scene->addChild(inverted);
    auto* square = ColorLayer::create(kYellow, 50, 50);
    square->setPosition(105, 55);
    inverted->addChild(square);

    const Image frame = app.captureFrame();
    EXPECT_TRUE(near(at(frame, 65, 85), kRed));
    EXPECT_TRUE(near(at(frame, 15, 35), kGrey));
    EXPECT_TRUE(near(at(frame, 130, 80), kGrey));
    EXPECT_TRUE(near(at(frame, 108, 58), kYellow));
    EXPECT_TRUE(matchesGolden(frame, "node_circular_clip"));
}

TEST_F(SdlNodesTest, LabelWrapping) {
    auto* label = Label::createWithTTF("The time machine travels through the years.",
                                       CHRONOTAP_FONT, 16, Size(140, 0), TextAlignment::Center);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(80, 100);
    label->setColor({255, 240, 200});
    scene->addChild(label);
    auto* year = Label::createWithTTF("2015", CHRONOTAP_FONT, 30);
    year->setAnchorPoint({0.5f, 0});
    year->setPosition(80, 10);
    year->setTextColor({120, 230, 255, 255});
    scene->addChild(year);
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
    auto* grid = GridNode::create(Rect(0, 0, 160, 160));
    scene->addChild(grid);
    auto* picture = Sprite::create(checker());
    picture->setScale(1.4f);
    picture->setPosition(80, 80);
    grid->addChild(picture);
    auto* bar = ColorLayer::create(kBlue, 140, 12);
    bar->setPosition(10, 74);
    grid->addChild(bar);
    grid->runAction(Ripple3D::create(2.0, 16, 16, {80, 80}, 90, 2, 40));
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

}  // namespace
}  // namespace ct::test
