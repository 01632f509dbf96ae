// What the SDL renderer draws, against golden pictures made by the software renderer, and the
// renderer's own rules (texture cache, missing pictures, batching, clipping, grids).
#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "ct/platform/covered_pictures.h"
#include "ct/scene/label.h"
#include "ct/scene/sprite.h"
#include "ct/sdl/frame_pictures.h"
#include "ct/sdl/text_raster.h"
#include "engine/scene/detail/text_layout.h"
#include "sdl/scenes.h"

namespace ct::sdl {

void PrintTo(const FrameText& line, std::ostream* out) {
    *out << '"' << line.text << "\" at " << line.pixels << " px of " << line.fontPath;
}

}  // namespace ct::sdl

namespace ct::test {
namespace {

using sdl::Image;

// Minimal nodes drawing through the renderer contract, as the engine's node kinds do.
class PictureNode : public Node {
  public:
    static PictureNode* create(Texture* texture, Size size) {
        auto* node = createAutoreleased<PictureNode>();
        node->texture = texture;
        node->setContentSize(size);
        node->setAnchorPoint({0.5f, 0.5f});
        return node;
    }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override {
        renderer.drawTexture(nodeToWorld, Rect({}, getContentSize()), texture, Rect(0, 0, 1, 1),
                             Color4B(getDisplayedColor(), getDisplayedOpacity()));
    }
    Texture* texture = nullptr;
};

class RectNode : public Node {
  public:
    static RectNode* create(Size size, Color3B color) {
        auto* node = createAutoreleased<RectNode>();
        node->setContentSize(size);
        node->setColor(color);
        return node;
    }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override {
        renderer.drawSolidRect(nodeToWorld, Rect({}, getContentSize()),
                               Color4B(getDisplayedColor(), getDisplayedOpacity()));
    }
};

class ClipNode : public Node {
  public:
    static ClipNode* create(std::vector<Vec2> stencil, bool inverted) {
        auto* node = createAutoreleased<ClipNode>();
        node->stencil = std::move(stencil);
        node->inverted = inverted;
        return node;
    }
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override {
        const AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
        std::vector<Vec2> world;
        for (const Vec2& p : stencil) {
            world.push_back(toWorld.apply(p));
        }
        renderer.pushClip(world, inverted);
        Node::visit(renderer, parentToWorld);
        renderer.popClip();
    }
    std::vector<Vec2> stencil;
    bool inverted = false;
};

// A grid over `area` (world points) whose vertices ripple out from its centre.
class RippleNode : public Node {
  public:
    static RippleNode* create(Rect area, int cols, int rows, float phase) {
        auto* node = createAutoreleased<RippleNode>();
        node->area = area;
        node->cols = cols;
        node->rows = rows;
        node->phase = phase;
        return node;
    }
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override {
        renderer.beginGrid(area);
        Node::visit(renderer, parentToWorld);
        std::vector<Vec2> vertices;
        const Vec2 centre(area.getMidX(), area.getMidY());
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= cols; ++i) {
                const Vec2 p(area.getMinX() + area.size.width * float(i) / float(cols),
                             area.getMinY() + area.size.height * float(j) / float(rows));
                const float d = p.distance(centre);
                const float push = flat ? 0 : 6 * std::sin(d * 0.15f + phase);
                vertices.push_back(d > 0 ? p + (p - centre) / d * push : p);
            }
        }
        renderer.endGrid(area, cols, rows, vertices);
    }
    Rect area;
    int cols = 1;
    int rows = 1;
    float phase = 0;
    bool flat = false;
};

class TextNode : public Node {
  public:
    static TextNode* create(std::vector<TextLine> lines, float fontSize) {
        auto* node = createAutoreleased<TextNode>();
        node->lines = std::move(lines);
        node->fontSize = fontSize;
        return node;
    }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override {
        renderer.drawText(nodeToWorld, lines, CHRONOTAP_FONT, fontSize,
                          Color4B(getDisplayedColor(), getDisplayedOpacity()));
    }
    std::vector<TextLine> lines;
    float fontSize = 12;
};

class PolygonNode : public Node {
  public:
    static PolygonNode* create(std::vector<Vec2> points, Color4B fill, float border,
                               Color4B borderColor) {
        auto* node = createAutoreleased<PolygonNode>();
        node->points = std::move(points);
        node->fill = fill;
        node->border = border;
        node->borderColor = borderColor;
        return node;
    }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override {
        renderer.drawPolygon(nodeToWorld, points, fill, border, borderColor);
    }
    std::vector<Vec2> points;
    Color4B fill;
    float border = 0;
    Color4B borderColor;
};

std::vector<Vec2> circle(Vec2 centre, float radius, int segments = 48) {
    std::vector<Vec2> points;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * std::numbers::pi * i / segments;
        points.push_back(
            {centre.x + radius * float(std::cos(a)), centre.y + radius * float(std::sin(a))});
    }
    return points;
}

// A PNG of 24 bits a pixel, no alpha (colour type 2), its pixels stored uncompressed: what
// the engine's own writer (always RGBA) cannot make. `rgb` holds width * height * 3 bytes.
// `keyedColour`: with a transparency chunk making that colour transparent.
void writeOpaquePng(const std::filesystem::path& path, int width, int height,
                    const std::vector<uint8_t>& rgb, std::optional<Color3B> keyedColour = {}) {
    const auto crc32 = [](const std::vector<uint8_t>& bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (const uint8_t byte : bytes) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    const auto bigEndian = [](std::vector<uint8_t>& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<uint8_t>(value >> shift));
        }
    };
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        bigEndian(png, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        png.insert(png.end(), typed.begin(), typed.end());
        bigEndian(png, crc32(typed));
    };
    std::vector<uint8_t> header;
    bigEndian(header, static_cast<uint32_t>(width));
    bigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    if (keyedColour) {
        chunk("tRNS", {0, keyedColour->r, 0, keyedColour->g, 0, keyedColour->b});
    }
    std::vector<uint8_t> rows;  // each row after its filter byte (none)
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        const auto row = rgb.begin() + static_cast<std::ptrdiff_t>(y) * width * 3;
        rows.insert(rows.end(), row, row + width * 3);
    }
    // A zlib stream of one stored block, then the Adler-32 of the rows.
    const auto length = static_cast<uint16_t>(rows.size());
    std::vector<uint8_t> deflated = {0x78,
                                     0x01,
                                     0x01,
                                     static_cast<uint8_t>(length),
                                     static_cast<uint8_t>(length >> 8),
                                     static_cast<uint8_t>(~length),
                                     static_cast<uint8_t>(~length >> 8)};
    deflated.insert(deflated.end(), rows.begin(), rows.end());
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : rows) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    bigEndian(deflated, (b << 16) | a);
    chunk("IDAT", deflated);
    chunk("IEND", {});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// The scenes of scenes.h made of the nodes above.
class ContractKit : public SceneKit {
  public:
    explicit ContractKit(std::function<Texture*(ScenePicture)> load) : _load(std::move(load)) {}
    Node* picture(ScenePicture picture, Size size, bool mirrored) override {
        auto* node = PictureNode::create(_load(picture), size);
        if (mirrored) {
            node->setScaleX(-1);
        }
        return node;
    }
    Node* rect(Size size, Color3B color) override { return RectNode::create(size, color); }
    Node* circularClip(Vec2 centre, float radius, bool inverted) override {
        return ClipNode::create(circle(centre, radius), inverted);
    }
    Node* text(const std::string& text, float fontSize, float width) override {
        TextStyle style;
        style.fontName = CHRONOTAP_FONT;
        style.fontSize = fontSize;
        style.dimensions = Size(width, 0);
        style.horizontal = TextAlignment::Center;
        const TextBlock block = layoutText(text, style);
        auto* node = TextNode::create(block.lines, fontSize);
        node->setContentSize(block.size);
        return node;
    }
    Node* ripple(Rect area) override { return RippleNode::create(area, 16, 16, 1.3f); }

  private:
    std::function<Texture*(ScenePicture)> _load;
};

class SdlRenderTest : public SdlTest {
  protected:
    void SetUp() override {
        start({160, 160}, {160, 160}, headless);
        dir = scratchDirectory();
    }
    bool headless = true;
    ContractKit kit{[this](ScenePicture picture) {
        return picture == ScenePicture::Arrow ? arrow() : checkerboard();
    }};

    Texture* arrow() {
        const auto path = dir / "arrow.png";
        sdl::writePng(arrowImage(), path.string());
        return renderer().getTexture(path.string());
    }

    Texture* checkerboard() {
        const auto path = dir / "checker.png";
        sdl::writePng(checkerImage(), path.string());
        return renderer().getTexture(path.string());
    }

    std::filesystem::path dir;

    void background() { addBackground(kit, scene); }

    // Expects `picture` to draw as the same pixels, written to `again` and loaded when asked
    // for, do.
    void expectDrawnAsLoadedWhenAsked(Texture* picture, const Image& pixels,
                                      const std::string& again) {
        scene->removeAllChildren();
        scene->addChild(PictureNode::create(picture, {40, 40}));
        const Image drawn = app.captureFrame();
        scene->removeAllChildren();
        ASSERT_TRUE(sdl::writePng(pixels, again));
        scene->addChild(PictureNode::create(renderer().getTexture(again), {40, 40}));
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(app.captureFrame().rgba, drawn.rgba);
    }

    // Frame pixel (top-left origin) of a design point.
    [[nodiscard]] Color4B at(const Image& image, float x, float y) const {
        return pixelAt(image, static_cast<int>(x), static_cast<int>(160 - y));
    }
};

TEST_F(SdlRenderTest, MirroredPictureShowsItsMarkOnTheOtherSide) {
    ASSERT_NE(arrow(), nullptr);
    buildMirroredPictures(kit, scene);

    const Image frame = app.captureFrame();
    // The mark is drawn top left, and top right when mirrored; the head points the other way.
    EXPECT_TRUE(near(at(frame, 32, 130), kBlue));
    EXPECT_TRUE(near(at(frame, 68, 70), kBlue));
    EXPECT_TRUE(near(at(frame, 66, 120), kYellow));
    EXPECT_TRUE(near(at(frame, 34, 60), kYellow));
    EXPECT_TRUE(matchesGolden(frame, "mirrored_sprite"));
}

TEST_F(SdlRenderTest, NestedTransformsCompose) {
    buildNestedTransforms(kit, scene);

    const Image frame = app.captureFrame();
    // The outer square's centre stays where it is put, whatever it is turned by.
    EXPECT_TRUE(near(at(frame, 80, 80), {40, 140, 90, 255}));
    EXPECT_TRUE(matchesGolden(frame, "nested_transforms"));
}

TEST_F(SdlRenderTest, OpacityAndColourCascadeToChildren) {
    buildOpacityCascade(kit, scene);
    manager->stepFrame();  // displayed values settle when the tree is in place

    const Image frame = app.captureFrame();
    // Half of white over the half-transparent blue over grey, and a quarter of white.
    const auto over = [](int top, int below, int alpha) {
        return (top * alpha + below * (255 - alpha)) / 255;
    };
    const int blueG = over(120, 70, 128);
    EXPECT_TRUE(near(at(frame, 12, 140), {uint8_t(over(40, 70, 128)), uint8_t(blueG),
                                          uint8_t(over(255, 80, 128)), 255}));
    EXPECT_TRUE(near(at(frame, 22, 108),
                     {uint8_t(over(255, over(40, 70, 128), 128)), uint8_t(over(255, blueG, 128)),
                      uint8_t(over(255, over(255, 80, 128), 128)), 255}));
    EXPECT_TRUE(near(at(frame, 55, 115),
                     {uint8_t(over(255, over(255, over(40, 70, 128), 128), 64)),
                      uint8_t(over(255, over(255, blueG, 128), 64)),
                      uint8_t(over(255, over(255, over(255, 80, 128), 128), 64)), 255}));
    // The white squares of the picture take the parent's orange.
    EXPECT_TRUE(near(at(frame, 56, 36), {255, 128, 0, 255}));
    EXPECT_TRUE(matchesGolden(frame, "opacity_cascade"));
}

TEST_F(SdlRenderTest, CircularClipKeepsThePictureInsideTheCircle) {
    buildCircularClip(kit, scene);

    const Image frame = app.captureFrame();
    EXPECT_TRUE(near(at(frame, 65, 85), kRed));                // inside: the picture
    EXPECT_TRUE(near(at(frame, 15, 35), {70, 70, 80, 255}));   // the picture's corner: cut
    EXPECT_TRUE(near(at(frame, 130, 80), {70, 70, 80, 255}));  // the hole
    EXPECT_TRUE(near(at(frame, 108, 58), kYellow));
    // The parts around the hole meet without a seam of background between them.
    int seams = 0;
    for (float y = 56; y < 104; ++y) {
        for (float x = 106; x < 154; ++x) {
            seams += Vec2(x + 0.5f, y + 0.5f).distance({130, 80}) > 17 &&
                     !near(at(frame, x, y), kYellow);
        }
    }
    EXPECT_EQ(seams, 0);
    EXPECT_TRUE(matchesGolden(frame, "circular_clip"));
}

TEST_F(SdlRenderTest, WrappedLabelLinesAreDrawnWhereLaidOut) {
    const WrappedText parts = buildWrappedText(kit, scene);
    const auto* text = static_cast<const TextNode*>(parts.block);
    ASSERT_GE(text->lines.size(), 3u);

    const Image frame = app.captureFrame();
    // Some light pixels in each line's band, none above the first line's box.
    auto lit = [&](float y0, float y1) {
        int count = 0;
        for (float y = y0; y < y1; ++y) {
            for (float x = 0; x < 160; ++x) {
                count += at(frame, x, y).r > 200;
            }
        }
        return count;
    };
    const Rect box = text->getBoundingBox();
    const float lineHeight = box.size.height / float(text->lines.size());
    for (const TextLine& line : text->lines) {
        SCOPED_TRACE(line.text);
        const float bottom = box.getMinY() + line.origin.y;
        EXPECT_GT(lit(bottom + 2, bottom + lineHeight - 2), 20);
    }
    EXPECT_EQ(lit(box.getMaxY() + 1, 160), 0);
    EXPECT_TRUE(matchesGolden(frame, "label_wrapping"));
}

// A text line wholly outside the output is not rasterised; one that reaches into it is.
TEST_F(SdlRenderTest, OnlyTextLinesThatReachTheOutputAreRasterised) {
    const struct {
        const char* text;
        Vec2 origin;
        uint64_t made;
    } cases[] = {{"inside", {20, 80}, 1},
                 {"across the bottom edge", {20, -8}, 1},
                 {"across the left edge", {-40, 80}, 1},
                 {"below", {20, -60}, 0},
                 {"above", {20, 200}, 0},
                 {"right of it", {180, 80}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        scene->removeAllChildren();
        scene->addChild(TextNode::create({{c.text, c.origin, 80}}, 12));
        ASSERT_FALSE(app.captureFrame().empty());
        EXPECT_EQ(renderer().getStats().textLines, c.made);
    }
}

// A line first drawn inside a grid is rasterised while the grid's picture is the target: it
// shows as the same line does, rasterised before, through the same grid.
TEST_F(SdlRenderTest, ALineFirstDrawnInAGridShowsAsOneRasterisedBefore) {
    const auto throughAGrid = [&](const char* text) {
        scene->removeAllChildren();
        background();
        auto* grid = RippleNode::create(Rect(0, 0, 160, 160), 1, 1, 0);
        grid->flat = true;
        scene->addChild(grid);
        grid->addChild(TextNode::create({{text, {10, 80}, 140}}, 14));
        return app.captureFrame();
    };
    const Image first = throughAGrid("through a grid");
    EXPECT_EQ(renderer().getStats().textLines, 1u);
    const Image again = throughAGrid("through a grid");
    EXPECT_EQ(renderer().getStats().textLines, 0u);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.rgba, again.rgba);
}

// A line's picture is placed by its measured size before it is rasterised: the two must agree,
// whatever the text (overhanging glyphs, spaces at the ends, glyphs the font lacks).
TEST_F(SdlRenderTest, ALinesMeasuredSizeIsTheSizeOfItsRasterisedPicture) {
    const char* const texts[] = {
        "A", "ff", " spaced ", "\u00e9t\u00e9 2015", "\u6642\u9593", "\U0001F600", "WAVE.", "0"};
    for (const float pixels : {9.0f, 16.0f, 45.0f}) {
        const sdl::TextFont font = sdl::openTextFont(CHRONOTAP_FONT, pixels, 1);
        ASSERT_NE(font.font, nullptr);
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(font.pixels) + " px");
            int width = 0;
            int height = 0;
            ASSERT_TRUE(sdl::measureLine(font.font, text, width, height));
            SDL_Surface* surface = sdl::rasteriseLine(font.font, text);
            ASSERT_NE(surface, nullptr);
            EXPECT_EQ(surface->w, width);
            EXPECT_EQ(surface->h, height);
            SDL_FreeSurface(surface);
        }
    }
}

// Lines rasterised ahead of the frame that shows them, and measured ahead where it does not
// (the launch does both while the renderer is made), draw as the renderer would draw them, and
// it neither measures nor rasterises them again.
TEST_F(SdlRenderTest, TextLinesReadiedAheadDrawAsThoughReadiedWhenDrawn) {
    auto* clip = ClipNode::create({{0, 0}, {80, 0}, {80, 160}, {0, 160}}, false);
    scene->addChild(clip);
    clip->addChild(
        TextNode::create({{"ahead of time", {10, 80}, 60}, {"beyond", {100, 40}, 60}}, 12));
    const Image direct = app.captureFrame();
    ASSERT_FALSE(direct.empty());
    ASSERT_EQ(renderer().getStats().textsMeasured, 2u);
    ASSERT_EQ(renderer().getStats().textLines, 1u);
    // Long enough undrawn for the renderer to forget the lines.
    for (int i = 0; i < 130; ++i) {
        renderer().beginFrame(1, 160, {0, 0, 0, 255});
        renderer().endFrame();
    }

    const sdl::FramePictures found = sdl::findFramePictures(*scene, 1, {160, 160});
    ASSERT_EQ(found.texts.size(), 1u);
    ASSERT_EQ(found.laterTexts.size(), 1u);
    renderer().addPictures(sdl::DecodedPictures::start(found));
    const Image ahead = app.captureFrame();
    EXPECT_EQ(renderer().getStats().textsMeasured, 0u);
    EXPECT_EQ(renderer().getStats().textLines, 0u);
    EXPECT_EQ(ahead.rgba, direct.rgba);
}

TEST_F(SdlRenderTest, RippleFrameDisplacesTheGridPicture) {
    Node* ripple = buildRippleFrame(kit, scene);

    const Image rippled = app.captureFrame();
    // Without displacement the same subtree looks different: the mesh really moves pixels.
    ripple->removeFromParent();
    auto* flat = RippleNode::create(Rect(10, 10, 140, 140), 1, 1, 0);
    scene->addChild(flat);
    auto* flatPicture = PictureNode::create(checkerboard(), {140, 140});
    flatPicture->setPosition(80, 80);
    flat->addChild(flatPicture);
    const Image plain = app.captureFrame();
    std::size_t moved = 0;
    for (std::size_t i = 0; i < plain.rgba.size(); ++i) {
        moved += plain.rgba[i] != rippled.rgba[i];
    }
    EXPECT_GT(moved, plain.rgba.size() / 20);
    // The flat grid shows the picture where a plain picture would be.
    EXPECT_TRUE(near(at(plain, 15, 15), kRed));
    EXPECT_TRUE(near(at(plain, 25, 15), {255, 255, 255, 255}));
    EXPECT_TRUE(matchesGolden(rippled, "ripple_frame"));
}

TEST_F(SdlRenderTest, PolygonsFillConcaveShapesAndBorders) {
    background();
    const std::vector<Vec2> star = {{0, 30},  {-9, 12},  {-28, 9}, {-14, -5}, {-18, -24},
                                    {0, -15}, {18, -24}, {14, -5}, {28, 9},   {9, 12}};
    auto* shape = PolygonNode::create(star, kYellow, 3, {43, 43, 58, 255});
    shape->setPosition(50, 80);
    scene->addChild(shape);
    auto* disc = PolygonNode::create(circle({0, 0}, 25), {40, 200, 120, 200}, 0, kClear);
    disc->setPosition(115, 80);
    scene->addChild(disc);

    const Image frame = app.captureFrame();
    EXPECT_TRUE(near(at(frame, 50, 80), kYellow));
    EXPECT_TRUE(near(at(frame, 50, 57), {70, 70, 80, 255}));  // between the star's lower tips
    EXPECT_TRUE(matchesGolden(frame, "polygons"));
}

TEST_F(SdlRenderTest, FadeTransitionIsDrawnThroughItsColour) {
    background();
    auto* next = Scene::create();
    next->addChild(RectNode::create({160, 160}, {0, 0, 255}));
    auto* fade = TransitionFade::create(1.0, next, Color3B::WHITE);
    manager->replaceScene(fade);
    for (int i = 0; i < 15; ++i) {
        manager->stepFrame();
    }
    // A quarter through: the outgoing scene under the colour.
    const int a = fade->getOverlayOpacity();
    ASSERT_GT(a, 0);
    const auto over = [&](int below) { return uint8_t((255 * a + below * (255 - a)) / 255); };
    EXPECT_TRUE(near(at(app.captureFrame(), 80, 80), {over(70), over(70), over(80), 255}, 3));
    for (int i = 0; i < 30; ++i) {
        manager->stepFrame();
    }
    // Three quarters: the incoming scene comes out of it.
    const int b = fade->getOverlayOpacity();
    const auto over2 = [&](int below) { return uint8_t((255 * b + below * (255 - b)) / 255); };
    EXPECT_TRUE(near(at(app.captureFrame(), 80, 80), {over2(0), over2(0), over2(255), 255}, 3));
}

// A one-pixel checkerboard drawn upright, 1:1 or scaled by whole numbers, mirrored or not: every
// pixel shows the texel under it, as glyph pictures need (no column or row lost or doubled).
TEST_F(SdlRenderTest, UprightPicturesShowEveryTexelOnce) {
    constexpr int kWidth = 60, kHeight = 20;
    const auto path = dir / "pixels.png";
    sdl::writePng(
        makeImage(kWidth, kHeight,
                  [](int x, int y) { return (x + y) % 2 ? Color4B(255, 255, 255, 255) : kBlue; }),
        path.string());
    Texture* pixels = renderer().getTexture(path.string());
    ASSERT_NE(pixels, nullptr);
    struct Case {
        float scaleX, scaleY;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{-1, 1}, Case{1, -2}}) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scaleX << " x " << c.scaleY);
        scene->removeAllChildren();
        auto* node = PictureNode::create(pixels, {kWidth, kHeight});
        node->setPosition(80, 80);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        scene->addChild(node);
        const Image frame = app.captureFrame();
        const int sx = static_cast<int>(std::abs(c.scaleX));
        const int sy = static_cast<int>(std::abs(c.scaleY));
        const int left = 80 - kWidth * sx / 2, top = 80 - kHeight * sy / 2;
        int wrong = 0;
        for (int y = 0; y < kHeight * sy; ++y) {
            for (int x = 0; x < kWidth * sx; ++x) {
                const int tx = c.scaleX < 0 ? kWidth - 1 - x / sx : x / sx;
                const int ty = c.scaleY < 0 ? kHeight - 1 - y / sy : y / sy;
                const bool white = pixelAt(frame, left + x, top + y).r > 128;
                wrong += white != ((tx + ty) % 2 == 1);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SdlRenderTest, PicturesAreCachedByFullPathAndMissingOnesLoggedOnce) {
    LogCapture log;
    Texture* first = arrow();
    ASSERT_NE(first, nullptr);
    const std::string path = (dir / "arrow.png").string();
    EXPECT_EQ(renderer().getTexture(path), first);
    EXPECT_EQ(renderer().getTextureSize(renderer().getTexture(path)), Size(40, 24));

    const std::string missing = (dir / "nothing_here.png").string();
    EXPECT_EQ(renderer().getTexture(missing), nullptr);
    EXPECT_EQ(renderer().getTexture(missing), nullptr);
    EXPECT_EQ(log.count("nothing_here.png"), 1);
    EXPECT_EQ(renderer().getTextureSize(nullptr), Size());
    EXPECT_EQ(renderer().getTexture(""), nullptr);

    // Drawn as nothing, without a fault.
    scene->addChild(PictureNode::create(nullptr, {40, 40}));
    EXPECT_FALSE(app.captureFrame().empty());
}

// A header claiming 60000 x 60000 would have SDL_image ask for 14 GB: the decoders refuse it
// by the header, asked now or decoded ahead on their threads.
TEST_F(SdlRenderTest, APictureClaimingASideBeyond8192IsNeverDecoded) {
    const auto claim = [&](const std::string& name) {
        const std::string path = (dir / name).string();
        std::ofstream out(path, std::ios::binary);
        // The signature and a header chunk of 60000 x 60000, 8-bit RGBA; nothing after it.
        out.write("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x06\0\0\0", 29);
        return path;
    };
    const std::string asked = claim("asked.png");
    const std::string ahead = claim("ahead.png");
    LogCapture log;
    EXPECT_EQ(renderer().getTexture(asked), nullptr);
    renderer().preloadTextures({ahead});
    EXPECT_EQ(renderer().getTexture(ahead), nullptr);
    EXPECT_EQ(sdl::readPng(asked).rgba.size(), 0u);
    for (const char* name : {"asked.png", "ahead.png"}) {
        EXPECT_EQ(
            log.count(std::string(name) +
                      " could not be loaded (60000 x 60000 pixels, more than 8192 on a side)"),
            1)
            << name;
    }
}

TEST_F(SdlRenderTest, PreloadedPicturesAreTheOnesLaterAskedForAndMissingOnesLoggedOnce) {
    LogCapture log;
    const std::string arrowPath = (dir / "arrow.png").string();
    const std::string checkerPath = (dir / "checker.png").string();
    const std::string missing = (dir / "nothing_here.png").string();
    ASSERT_TRUE(sdl::writePng(arrowImage(), arrowPath));
    ASSERT_TRUE(sdl::writePng(checkerImage(), checkerPath));

    renderer().preloadTextures({arrowPath, missing, "", checkerPath, arrowPath, missing});
    EXPECT_EQ(log.count("nothing_here.png"), 1);
    // Loaded by the preload itself: the files are not needed any more.
    std::filesystem::remove(arrowPath);
    std::filesystem::remove(checkerPath);
    Texture* preloadedArrow = renderer().getTexture(arrowPath);
    Texture* preloadedChecker = renderer().getTexture(checkerPath);
    ASSERT_NE(preloadedArrow, nullptr);
    ASSERT_NE(preloadedChecker, nullptr);
    EXPECT_EQ(renderer().getTextureSize(preloadedArrow), Size(40, 24));
    EXPECT_EQ(renderer().getTextureSize(preloadedChecker), Size(100, 100));
    EXPECT_EQ(renderer().getTexture(missing), nullptr);

    // Loaded once: a second preload and later asks keep the same textures, the missing one
    // still not retried.
    renderer().preloadTextures({checkerPath, missing, arrowPath});
    EXPECT_EQ(renderer().getTexture(arrowPath), preloadedArrow);
    EXPECT_EQ(renderer().getTexture(checkerPath), preloadedChecker);
    EXPECT_EQ(log.count("nothing_here.png"), 1);

    expectDrawnAsLoadedWhenAsked(preloadedArrow, arrowImage(), (dir / "arrow_again.png").string());
}

// A first screen decoded ahead makes textures only for what its first frame shows (a picture
// clipped away waits); the rest follow in the next frames, and each draws as loaded at once.
TEST_F(SdlRenderTest, PicturesDecodedAheadBecomeTexturesWhenShownOrInTheFramesAfter) {
    const std::string arrowPath = (dir / "arrow.png").string();
    const std::string checkerPath = (dir / "checker.png").string();
    ASSERT_TRUE(sdl::writePng(arrowImage(), arrowPath));
    ASSERT_TRUE(sdl::writePng(checkerImage(), checkerPath));
    auto* clip = ClipNode::create({{0, 0}, {80, 0}, {80, 160}, {0, 160}}, false);
    scene->addChild(clip);
    renderer().beginFrame(1, 160, {0, 0, 0, 255});
    renderer().addPictures(sdl::DecodedPictures::start({arrowPath, checkerPath}));
    Texture* shown = renderer().getTexture(arrowPath);
    Texture* hidden = renderer().getTexture(checkerPath);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(renderer().getTextureSize(hidden), Size(100, 100));
    auto* inside = PictureNode::create(shown, {40, 40});
    inside->setPosition({40, 80});
    auto* outside = PictureNode::create(hidden, {40, 40});
    outside->setPosition({120, 80});  // beyond the clip's right edge
    clip->addChild(inside);
    clip->addChild(outside);
    scene->visit(renderer(), AffineTransform::identity());
    renderer().endFrame();
    EXPECT_EQ(renderer().getStats().uploads, 1u);
    EXPECT_NE(sdl::SdlRenderer::sdlTexture(shown), nullptr);
    EXPECT_EQ(sdl::SdlRenderer::sdlTexture(hidden), nullptr);

    renderer().beginFrame(1, 160, {0, 0, 0, 255});
    renderer().endFrame();
    EXPECT_EQ(renderer().getStats().uploads, 1u);
    EXPECT_NE(sdl::SdlRenderer::sdlTexture(hidden), nullptr);

    expectDrawnAsLoadedWhenAsked(hidden, checkerImage(), (dir / "checker_again.png").string());
}

// An opaque picture over the whole frame hides what was drawn before it: that is not sent, its
// pictures are not made textures for it, and the frame is the same. Translucent, smaller,
// turned or clipped, it hides nothing.
TEST_F(SdlRenderTest, AnOpaquePictureOverTheWholeFrameHidesWhatIsBeneath) {
    // Without an alpha channel: decoded as opaque.
    const std::string coverPath = (dir / "cover.png").string();
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(rgb, nullptr);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 40, 160, 90));
    ASSERT_EQ(IMG_SavePNG(rgb, coverPath.c_str()), 0);
    SDL_FreeSurface(rgb);
    Texture* cover = renderer().getTexture(coverPath);
    ASSERT_NE(cover, nullptr);
    Texture* withAlpha = checkerboard();

    struct Case {
        const char* name;
        Texture* picture;
        float side;
        uint8_t opacity;
        float rotation;
        bool clipped;
        bool hides;
    };
    for (const Case& c : {Case{"over all", cover, 160, 255, 0, false, true},
                          Case{"with an alpha channel", withAlpha, 160, 255, 0, false, false},
                          Case{"translucent", cover, 160, 200, 0, false, false},
                          Case{"smaller", cover, 150, 255, 0, false, false},
                          Case{"turned", cover, 240, 255, 10, false, false},
                          Case{"clipped", cover, 160, 255, 0, true, false}}) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        background();
        const std::string beneathPath = (dir / (std::string(c.name) + ".png")).string();
        ASSERT_TRUE(sdl::writePng(arrowImage(), beneathPath));
        renderer().addPictures(sdl::DecodedPictures::start({beneathPath}));
        Texture* beneath = renderer().getTexture(beneathPath);
        auto* arrowNode = PictureNode::create(beneath, {40, 40});
        arrowNode->setPosition({80, 80});
        scene->addChild(arrowNode);
        // A line of its own in each case (the renderer keeps a line's picture a while).
        scene->addChild(TextNode::create({{c.name, {20, 80}, 120}}, 12));
        Node* parent = scene;
        if (c.clipped) {
            parent = ClipNode::create({{-10, -10}, {170, -10}, {170, 170}, {-10, 170}}, false);
            scene->addChild(parent);
        }
        auto* top = PictureNode::create(c.picture, {c.side, c.side});
        top->setPosition({80, 80});
        top->setRotation(c.rotation);
        top->setOpacity(c.opacity);
        parent->addChild(top);

        const Image frame = app.captureFrame();
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(renderer().getStats().hiddenDrops, c.hides ? 1u : 0u);
        EXPECT_EQ(sdl::SdlRenderer::sdlTexture(beneath) == nullptr, c.hides);
        EXPECT_EQ(renderer().getStats().textLines, c.hides ? 0u : 1u);
        if (c.hides) {
            scene->removeAllChildren();
            scene->addChild(PictureNode::create(cover, {160, 160}));
            scene->getChildren().front()->setPosition({80, 80});
            EXPECT_EQ(app.captureFrame().rgba, frame.rgba);
        }
    }
}

// Pictures for after the first frame wait for the renderer's next frame; one a frame draws
// is waited for alone, one that fails is drawn as nothing, and each draws as loaded at once.
TEST_F(SdlRenderTest, PicturesForLaterAreDecodedFromTheNextFrameOnOrWhenDrawn) {
    LogCapture log;
    const std::string shownPath = (dir / "shown.png").string();
    const std::string drawnPath = (dir / "drawn.png").string();
    const std::string laterPath = (dir / "later.png").string();  // written after the first frame
    const std::string missing = (dir / "never_there.png").string();
    ASSERT_TRUE(sdl::writePng(arrowImage(), shownPath));
    ASSERT_TRUE(sdl::writePng(arrowImage(), drawnPath));
    renderer().beginFrame(1, 160, {0, 0, 0, 255});
    renderer().addPictures(sdl::DecodedPictures::start({shownPath}, {laterPath}));
    // Drawn in this frame, so let go at once (apart, so that the first stays held).
    renderer().addPictures(sdl::DecodedPictures::start({}, {drawnPath, missing}));
    Texture* later = renderer().getTexture(laterPath);
    Texture* unreadable = renderer().getTexture(missing);
    ASSERT_NE(later, nullptr);
    ASSERT_NE(unreadable, nullptr);  // not known to fail yet
    auto* shownNode = PictureNode::create(renderer().getTexture(shownPath), {40, 24});
    shownNode->setPosition({40, 80});
    auto* drawnNode = PictureNode::create(renderer().getTexture(drawnPath), {40, 24});
    drawnNode->setPosition({120, 80});
    scene->addChild(shownNode);
    scene->addChild(drawnNode);
    scene->addChild(PictureNode::create(unreadable, {40, 40}));
    scene->visit(renderer(), AffineTransform::identity());
    renderer().endFrame();
    EXPECT_NE(sdl::SdlRenderer::sdlTexture(drawnNode->texture), nullptr);
    EXPECT_EQ(log.count("never_there.png"), 1);
    EXPECT_EQ(renderer().getTexture(missing), nullptr);

    // Not decoded before the next frame began: the file written now is the one it shows.
    ASSERT_TRUE(sdl::writePng(checkerImage(), laterPath));
    for (int frame = 0; frame < 500 && sdl::SdlRenderer::sdlTexture(later) == nullptr; ++frame) {
        renderer().beginFrame(1, 160, {0, 0, 0, 255});
        renderer().endFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(sdl::SdlRenderer::sdlTexture(later), nullptr);
    EXPECT_EQ(renderer().getTextureSize(later), Size(100, 100));
    expectDrawnAsLoadedWhenAsked(later, checkerImage(), (dir / "later_again.png").string());
    EXPECT_EQ(log.count("never_there.png"), 1);

    // Never let go: the decoding and the renderer still end (at the fixture's teardown).
    { auto unused = sdl::DecodedPictures::start({}, {shownPath}); }
    renderer().addPictures(sdl::DecodedPictures::start({}, {(dir / "unasked.png").string()}));
}

// Pictures under a cover are not decoded however many frames go by: one a frame draws is
// decoded for that frame and drawn in it, and lets the others go; or all of them go once the
// platform is told the cover leaves. Each draws as loaded at once.
TEST_F(SdlRenderTest, CoveredPicturesWaitUntilAFrameDrawsOneOrTheCoverLeaves) {
    struct Case {
        const char* name;
        bool told;
    };
    for (const Case& c : {Case{"drawn", false}, Case{"told", true}}) {
        SCOPED_TRACE(c.name);
        const std::string drawnPath = (dir / (std::string(c.name) + "_drawn.png")).string();
        const std::string otherPath = (dir / (std::string(c.name) + "_other.png")).string();
        ASSERT_TRUE(sdl::writePng(arrowImage(), drawnPath));
        ASSERT_TRUE(sdl::writePng(arrowImage(), otherPath));
        renderer().beginFrame(1, 160, {0, 0, 0, 255});
        renderer().addPictures(sdl::DecodedPictures::start({}, {}, {drawnPath, otherPath}));
        Texture* drawn = renderer().getTexture(drawnPath);
        Texture* other = renderer().getTexture(otherPath);
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(other, nullptr);
        renderer().endFrame();
        for (int frame = 0; frame < 20; ++frame) {
            renderer().beginFrame(1, 160, {0, 0, 0, 255});
            renderer().endFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Written now: a decoding begun before this would show the arrow.
        ASSERT_TRUE(sdl::writePng(checkerImage(), drawnPath));
        ASSERT_TRUE(sdl::writePng(checkerImage(), otherPath));
        if (c.told) {
            ct::decodeCoveredPictures();
        } else {
            expectDrawnAsLoadedWhenAsked(drawn, checkerImage(),
                                         (dir / (std::string(c.name) + "_again.png")).string());
        }
        for (int frame = 0; frame < 500 && (sdl::SdlRenderer::sdlTexture(drawn) == nullptr ||
                                            sdl::SdlRenderer::sdlTexture(other) == nullptr);
             ++frame) {
            renderer().beginFrame(1, 160, {0, 0, 0, 255});
            renderer().endFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(sdl::SdlRenderer::sdlTexture(drawn), nullptr);
        ASSERT_NE(sdl::SdlRenderer::sdlTexture(other), nullptr);
        EXPECT_EQ(renderer().getTextureSize(other), Size(100, 100));
        expectDrawnAsLoadedWhenAsked(other, checkerImage(),
                                     (dir / (std::string(c.name) + "_other_again.png")).string());
    }
}

// What a frame shows, found before it is drawn: the rest can be decoded after it. The output's
// edge and a clip leave pictures and text lines out (a picture that only touches a clip's edge
// too); an opaque picture file drawn upright at full opacity over the whole output, outside
// any clip, leaves out what came before it, in sight or not, until it goes (covered). Each line
// shown is named once, at the pixel size the renderer rasterises it at.
TEST_F(SdlRenderTest, AFramesPicturesAreThoseItsEdgesClipsAndOpaqueCoversLeaveInSight) {
    const std::string cover = (dir / "cover.png").string();
    const std::string keyed = (dir / "keyed.png").string();
    const std::string a = (dir / "a.png").string();
    const std::string b = (dir / "b.png").string();
    writeOpaquePng(cover, 16, 16, std::vector<uint8_t>(16 * 16 * 3, 90));
    writeOpaquePng(keyed, 16, 16, std::vector<uint8_t>(16 * 16 * 3, 90), Color3B{90, 90, 90});
    ASSERT_TRUE(sdl::writePng(arrowImage(), a));
    ASSERT_TRUE(sdl::writePng(checkerImage(), b));
    EXPECT_TRUE(isOpaquePicture(cover));
    EXPECT_FALSE(isOpaquePicture(keyed));
    EXPECT_FALSE(isOpaquePicture(a));
    EXPECT_FALSE(isOpaquePicture((dir / "none.png").string()));

    // A sprite of `file` centred at `at`, stretched to `size`.
    const auto sprite = [](Node* parent, const std::string& file, Vec2 at, Size size,
                           uint8_t opacity = 255) {
        auto* node = Sprite::create(file);
        const Size own = node->getContentSize();
        node->setScaleX(size.width / own.width);
        node->setScaleY(size.height / own.height);
        node->setPosition(at);
        node->setOpacity(opacity);
        parent->addChild(node);
    };
    const auto coverOf = [&](const std::string& file, uint8_t opacity, bool clipped) {
        return [&, file, opacity, clipped] {
            sprite(scene, a, {80, 80}, {40, 40});
            Node* parent = scene;
            if (clipped) {
                parent = ClipNode::create({{-10, -10}, {170, -10}, {170, 170}, {-10, 170}}, false);
                scene->addChild(parent);
            }
            sprite(parent, file, {80, 80}, {160, 160}, opacity);
            sprite(scene, b, {80, 80}, {40, 40});
        };
    };
    struct Case {
        const char* name;
        std::function<void()> build;
        std::vector<std::string> shown;
        std::vector<std::string> later;
        std::vector<std::string> covered = {};
        std::vector<sdl::FrameText> texts = {};
        std::vector<sdl::FrameText> laterTexts = {};
        float scale = 1;
    };
    const std::string font = CHRONOTAP_FONT;
    const auto text = [&](Node* parent, const char* line, Vec2 origin, uint8_t opacity = 255) {
        auto* node = TextNode::create({{line, origin, 60}}, 12);
        node->setOpacity(opacity);
        parent->addChild(node);
    };
    const Case cases[] = {
        {"inside and outside the output",
         [&] {
             sprite(scene, a, {80, 80}, {40, 40});
             sprite(scene, b, {300, 80}, {40, 40});
         },
         {a},
         {b}},
        {"inside and beyond a clip",
         [&] {
             auto* clip = ClipNode::create({{0, 0}, {80, 0}, {80, 160}, {0, 160}}, false);
             scene->addChild(clip);
             sprite(clip, a, {40, 80}, {40, 40});
             sprite(clip, b, {120, 80}, {80, 40});  // its left edge on the clip's right one
         },
         {a},
         {b}},
        {"under an opaque cover", coverOf(cover, 255, false), {cover, b}, {}, {a}},
        {"under an opaque cover, in sight or not, and out of sight over it",
         [&] {
             sprite(scene, a, {80, 80}, {40, 40});
             sprite(scene, b, {300, 80}, {40, 40});
             sprite(scene, keyed, {300, 80}, {40, 40});
             sprite(scene, cover, {80, 80}, {160, 160});
             sprite(scene, keyed, {-300, 80}, {40, 40});
         },
         {cover},
         {keyed},
         {a, b}},
        {"under a cover with a transparent colour", coverOf(keyed, 255, false), {a, keyed, b}, {}},
        {"under a translucent cover", coverOf(cover, 200, false), {a, cover, b}, {}},
        {"under a clipped cover", coverOf(cover, 255, true), {a, cover, b}, {}},
        {"text inside, below and beyond a clip",
         [&] {
             text(scene, "seen", {20, 80});
             text(scene, "seen", {20, 100});
             text(scene, "below", {20, -60});
             text(scene, "invisible", {20, 120}, 0);
             auto* clip = ClipNode::create({{0, 0}, {80, 0}, {80, 160}, {0, 160}}, false);
             scene->addChild(clip);
             text(clip, "in the clip", {10, 40});
             text(clip, "beyond it", {100, 40});
         },
         {},
         {},
         {},
         {{font, 12, "seen"}, {font, 12, "in the clip"}},
         {{font, 12, "beyond it"}}},
        {"text at twice the pixels",
         [&] {
             text(scene, "seen", {10, 40});
         },
         {},
         {},
         {},
         {{font, 24, "seen"}},
         {},
         2},
        {"text under an opaque cover",
         [&] {
             text(scene, "hidden", {20, 80});
             sprite(scene, cover, {80, 80}, {160, 160});
             text(scene, "over it", {20, 80});
         },
         {cover},
         {},
         {},
         {{font, 12, "over it"}},
         {{font, 12, "hidden"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        c.build();
        const sdl::FramePictures found = sdl::findFramePictures(*scene, c.scale, {160, 160});
        EXPECT_EQ(found.shown, c.shown);
        EXPECT_EQ(found.later, c.later);
        EXPECT_EQ(found.covered, c.covered);
        EXPECT_EQ(found.texts, c.texts);
        EXPECT_EQ(found.laterTexts, c.laterTexts);
    }
}

TEST_F(SdlRenderTest, OpaquePicturesDrawTheirOwnColoursPreloadedOrNotAtAnyOpacity) {
    // Four quadrants of 4 x 4 pixels: red, green (top), blue, yellow (bottom).
    constexpr std::array<Color3B, 4> kQuadrants = {Color3B{220, 30, 40}, Color3B{30, 200, 60},
                                                   Color3B{20, 40, 210}, Color3B{240, 220, 20}};
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Color3B& c = kQuadrants[(y < 4 ? 0 : 2) + (x < 4 ? 0 : 1)];
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    const auto preloadedPath = dir / "opaque.png";
    const auto onDemandPath = dir / "opaque_again.png";
    writeOpaquePng(preloadedPath, 8, 8, rgb);
    writeOpaquePng(onDemandPath, 8, 8, rgb);
    renderer().preloadTextures({preloadedPath.string()});
    Texture* preloaded = renderer().getTexture(preloadedPath.string());
    Texture* onDemand = renderer().getTexture(onDemandPath.string());
    ASSERT_NE(preloaded, nullptr);
    ASSERT_NE(onDemand, nullptr);
    EXPECT_EQ(renderer().getTextureSize(preloaded), Size(8, 8));

    const struct {
        const char* name;
        Texture* texture;
        uint8_t opacity;
    } cases[] = {{"preloaded", preloaded, 255},
                 {"preloaded, half opacity", preloaded, 128},
                 {"loaded when drawn", onDemand, 255},
                 {"loaded when drawn, half opacity", onDemand, 128}};
    // The quadrants' centres, in design points (y up): 20 pixels from any edge.
    const Vec2 centres[] = {{60, 100}, {100, 100}, {60, 60}, {100, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        background();
        auto* node = PictureNode::create(c.texture, {80, 80});
        node->setPosition(80, 80);
        node->setOpacity(c.opacity);
        scene->addChild(node);
        manager->stepFrame();
        const Image frame = app.captureFrame();
        ASSERT_FALSE(frame.empty());
        for (std::size_t q = 0; q < 4; ++q) {
            const auto over = [&](uint8_t top, uint8_t below) {
                return static_cast<uint8_t>((top * c.opacity + below * (255 - c.opacity)) / 255);
            };
            const Color3B& colour = kQuadrants[q];
            const Color4B expected{over(colour.r, kSceneGrey.r), over(colour.g, kSceneGrey.g),
                                   over(colour.b, kSceneGrey.b), 255};
            const Color4B seen = at(frame, centres[q].x, centres[q].y);
            EXPECT_TRUE(near(seen, expected, 4))
                << "quadrant " << q << ": " << int(seen.r) << "," << int(seen.g) << ","
                << int(seen.b) << "," << int(seen.a);
        }
    }
}

TEST_F(SdlRenderTest, QuadsOfOneTextureShareADrawCall) {
    Texture* a = arrow();
    Texture* b = checkerboard();
    for (int i = 0; i < 100; ++i) {
        auto* node = PictureNode::create(a, {10, 10});
        node->setPosition(float(i % 10) * 16, float(i / 10) * 16);
        scene->addChild(node);
    }
    app.drawScene();
    EXPECT_EQ(renderer().getStats().drawCalls, 1u);
    EXPECT_EQ(renderer().getStats().triangles, 200u);

    // Alternating pictures: every change of texture is a new call.
    for (int i = 0; i < 10; ++i) {
        scene->addChild(PictureNode::create(i % 2 ? a : b, {10, 10}));
    }
    app.drawScene();
    EXPECT_EQ(renderer().getStats().drawCalls, 11u);
}

TEST_F(SdlRenderTest, VeryLargeBatchesAreSentInParts) {
    // 160 x 160 one-point squares: 102,400 corners, more than one batch holds.
    for (int i = 0; i < 160 * 160; ++i) {
        auto* dot = RectNode::create({1, 1}, {255, 255, 255});
        dot->setPosition(float(i % 160), float(i / 160));
        scene->addChild(dot);
    }
    const Image frame = app.captureFrame();
    EXPECT_GE(renderer().getStats().drawCalls, 2u);
    EXPECT_EQ(renderer().getStats().triangles, 2u * 160 * 160);
    int white = 0;
    for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
        white += frame.rgba[i] == 255 && frame.rgba[i + 1] == 255 && frame.rgba[i + 2] == 255;
    }
    EXPECT_EQ(white, 160 * 160);
}

// Each texel tells where it is: red a quarter of its column, green of its row; the frame must
// show, at each pixel, the texel that lies there.
class SdlLargePictureTest : public SdlTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override { start({720, 1280}, {720, 1280}); }
};

TEST_P(SdlLargePictureTest, AFullFramePictureShowsItsOwnTexelsEverywhere) {
    const auto path = scratchDirectory() / "coordinates.png";
    sdl::writePng(
        makeImage(1024, 1024,
                  [](int x, int y) { return Color4B(uint8_t(x / 4), uint8_t(y / 4), 128, 255); }),
        path.string());
    Texture* picture = renderer().getTexture(path.string());
    ASSERT_NE(picture, nullptr);
    auto* node = PictureNode::create(picture, {720, 1280});
    node->setAnchorPoint({0, 0});
    if (GetParam()) {
        // Through a grid of one undisplaced cell: the grid's picture is as large.
        auto* grid = RippleNode::create(Rect(0, 0, 720, 1280), 1, 1, 0);
        grid->flat = true;
        grid->addChild(node);
        scene->addChild(grid);
    } else {
        scene->addChild(node);
    }

    const Image frame = app.captureFrame();
    int wrong = 0;
    for (int y = 0; y < 1280; y += 3) {
        for (int x = 0; x < 720; x += 3) {
            const float u = (float(x) + 0.5f) * 1024 / 720, v = (float(y) + 0.5f) * 1024 / 1280;
            const Color4B c = pixelAt(frame, x, y);
            wrong += std::abs(c.r - u / 4) > 2 || std::abs(c.g - v / 4) > 2;
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SdlLargePictureTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ThroughAGrid" : "Direct"; });

TEST_F(SdlRenderTest, NonConvexStencilIsReportedAndClipsToItsHull) {
    LogCapture log;
    background();
    // An L shape: its hull is the triangle-cut square.
    auto* clip =
        ClipNode::create({{20, 20}, {140, 20}, {140, 60}, {60, 60}, {60, 140}, {20, 140}}, false);
    scene->addChild(clip);
    clip->addChild(
        PolygonNode::create({{0, 0}, {160, 0}, {160, 160}, {0, 160}}, kYellow, 0, kClear));
    const Image frame = app.captureFrame();
    app.drawScene();
    EXPECT_EQ(log.count("not convex"), 1);
    EXPECT_TRUE(near(at(frame, 70, 70), kYellow));              // inside the hull
    EXPECT_TRUE(near(at(frame, 130, 130), {70, 70, 80, 255}));  // outside it
}

TEST_F(SdlRenderTest, NestedClipsIntersectAndGridMeshesAreClipped) {
    background();
    auto* outer = ClipNode::create({{20, 20}, {100, 20}, {100, 140}, {20, 140}}, false);
    scene->addChild(outer);
    auto* inner = ClipNode::create({{60, 0}, {160, 0}, {160, 160}, {60, 160}}, false);
    outer->addChild(inner);
    auto* grid = RippleNode::create(Rect(0, 0, 160, 160), 1, 1, 0);
    inner->addChild(grid);
    grid->addChild(
        PolygonNode::create({{0, 0}, {160, 0}, {160, 160}, {0, 160}}, kYellow, 0, kClear));

    const Image frame = app.captureFrame();
    EXPECT_TRUE(near(at(frame, 80, 80), kYellow));             // in both
    EXPECT_TRUE(near(at(frame, 40, 80), {70, 70, 80, 255}));   // in the outer only
    EXPECT_TRUE(near(at(frame, 120, 80), {70, 70, 80, 255}));  // in the inner only
}

TEST_F(SdlRenderTest, UnbalancedClipsAndGridsAreLoggedNotFatal) {
    LogCapture log;
    renderer().popClip();
    renderer().endGrid(Rect(0, 0, 10, 10), 1, 1, {});
    renderer().pushClip(circle({0, 0}, 5), false);
    renderer().beginGrid(Rect(0, 0, 10, 10));
    app.drawScene();  // a new frame starts clean
    EXPECT_GE(log.count("without"), 2);
    EXPECT_TRUE(log.contains("never ended"));
    background();
    EXPECT_TRUE(near(at(app.captureFrame(), 80, 80), {70, 70, 80, 255}));
}

// Needs a display (skipped without one): the window's GPU renderer draws what the software
// renderer draws, up to its own rounding.
class SdlWindowTest : public SdlRenderTest {
  protected:
    void SetUp() override {
        if (!sdl::SdlPlatform::hasDisplay()) {
            GTEST_SKIP() << "no display";
        }
        headless = false;
        SdlRenderTest::SetUp();
    }
};

TEST_F(SdlWindowTest, WindowDrawsWhatTheSoftwareRendererDraws) {
    buildCircularClip(kit, scene);
    const Image frame = app.captureFrame();
    ASSERT_EQ(frame.width, 160);
    // Edges are sampled and rounded differently: a looser tolerance than for the software one.
    EXPECT_TRUE(matchesGolden(frame, "circular_clip", 64, 0.05));
}

}  // namespace
}  // namespace ct::test
