/*
 * Checks how scene nodes size themselves and what they draw, by visiting them with a renderer that
 * records its calls instead of painting. The fixture points the file search at a scratch folder,
 * tests write bare PNG headers there, and nodes are then created from plain file names. Data runs
 * from a file or text into a node, through visit or draw into the recorder, and from its lists
 * into the expectations. The recorder's texture, quad and event lists only grow, so a count covers
 * its whole life unless the test clears the list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "ct/storage/file_search.h"
#include "ct/ui.h"
#include "engine/scene/detail/text_layout.h"
#include "support/engine_fixture.h"
#include "support/scratch_folder.h"

namespace ct {
namespace {

using test::EngineTest;

// Records the primitives nodes draw.
class RecordingRenderer : public Renderer {
  public:
    // Logs every request, even for a path seen before, so the length of the list tells how often
    // nodes ask and not how many files they use.
    Texture* getTexture(const std::string& fullPath) override {
        textures.push_back(fullPath);
        return &picture;
    }
    void drawTexture(const AffineTransform& t, const Rect& rect, const Texture*, const Rect& uv,
                     const Color4B& color) override {
        // Only the origin goes through the transform. The size is kept in the node's own units, so
        // a scaled node would still record its unscaled size.
        quads.push_back({t.apply(rect.origin), rect.size, color, uv});
    }
    void drawText(const AffineTransform&, const std::vector<TextLine>& lines, const std::string&,
                  float, const Color4B&) override {
        textLines += static_cast<int>(lines.size());
    }
    // Clip, polygon and grid calls also leave a word in the shared event list, which is how a test
    // sees their order. Quads and text leave none.
    void pushClip(const std::vector<Vec2>& stencil, bool inverted) override {
        clips.push_back({stencil, inverted});
        events.push_back("push");
    }
    void popClip() override { events.push_back("pop"); }
    void drawPolygon(const AffineTransform&, const std::vector<Vec2>& points, const Color4B& fill,
                     float, const Color4B&) override {
        polygons.push_back({points, fill});
        events.push_back("polygon");
    }
    void beginGrid(const Rect& area) override {
        events.push_back("beginGrid");
        gridArea = area;
    }
    // The area is ignored here because beginGrid has already kept it. A second grid would
    // overwrite these fields, so they describe the last grid drawn.
    void endGrid(const Rect&, int c, int r, const std::vector<Vec2>& vertices) override {
        events.push_back("endGrid");
        cols = c;
        rows = r;
        gridVertices = vertices;
    }

    // The origin is stored after the transform, the size before it. The uv rectangle is in
    // fractions of the picture, so a whole picture is 0, 0, 1, 1.
    struct Quad {
        Vec2 origin;
        Size size;
        Color4B color;
        Rect uv;
    };
    // pushClip receives no transform, so the outline is stored exactly as the node passes it. The
    // clipping test expects it in world coordinates.
    struct Clip {
        std::vector<Vec2> stencil;
        bool inverted;
    };
    // The points are as the node passes them: the transform that comes with drawPolygon is not
    // applied to them.
    struct Polygon {
        std::vector<Vec2> points;
        Color4B fill;
    };
    // Every path loads the same picture.
    class Picture final : public Texture {};
    // Nodes get the address of this member, so a texture handed out by a recorder is valid only as
    // long as that recorder lives.
    Picture picture;
    std::vector<std::string> textures;
    std::vector<Quad> quads;
    std::vector<Clip> clips;
    std::vector<Polygon> polygons;
    std::vector<std::string> events;
    int textLines = 0;
    Rect gridArea;
    int cols = 0, rows = 0;
    std::vector<Vec2> gridVertices;
};

class SceneNodesTest : public EngineTest {
  protected:
    // The base class goes first here and last in TearDown, so the search path changes only while
    // the engine fixture stands. The cache is purged together with the path, so that a lookup made
    // under another path cannot answer for this folder.
    void SetUp() override {
        EngineTest::SetUp();
        dir = scratch.path();
        FileSearch::getInstance()->setSearchPaths({dir.string()});
        FileSearch::getInstance()->purgeCache();
    }
    // The file search is a singleton that outlives the fixture. Without this reset a later test in
    // the same process would still search this test's folder.
    void TearDown() override {
        FileSearch::getInstance()->setSearchPaths({});
        FileSearch::getInstance()->purgeCache();
        EngineTest::TearDown();
    }
    // A PNG header is all the size reader needs.
    void writePng(const std::string& name, uint32_t w, uint32_t h) {
        std::ofstream out(dir / name, std::ios::binary);
        // The PNG signature, then the start of the header chunk: its length as a four-byte number,
        // 13, and its type.
        const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        out.write(reinterpret_cast<const char*>(head), sizeof head);
        for (uint32_t v : {w, h}) {
            // PNG stores numbers with the highest byte first, so the bytes are shifted out by hand
            // whatever the machine's own order. A side of 60000 is 0xEA60 and becomes 00 00 EA 60.
            const unsigned char be[] = {
                static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
            out.write(reinterpret_cast<const char*>(be), 4);
        }
        // Completes the 13 bytes announced above: 4 for the width, 4 for the height and these 5.
        // The count is given explicitly because the string holds zero bytes, where a plain C
        // string would end.
        out.write("\x08\x06\x00\x00\x00", 5);
    }
    test::ScratchFolder scratch{"ct-nodes"};
    // Empty until SetUp fills it. Tests join it with a file name to get the full path that
    // renderers and log lines are expected to carry.
    std::filesystem::path dir;
};

// Every node kind that shows one picture file, made from a file name.
const std::vector<std::pair<const char*, Node* (*)(const std::string&)>> kPictureNodes = {
    {"Sprite", [](const std::string& file) -> Node* { return Sprite::create(file); }},
    {"ImageView", [](const std::string& file) -> Node* { return ui::ImageView::create(file); }},
    {"LoadingBar",
     [](const std::string& file) -> Node* { return ui::LoadingBar::create(file, 100); }},
    {"Button", [](const std::string& file) -> Node* { return ui::Button::create(file); }},
};

// Fifteen rounds over four kinds make 60 nodes for each file, yet one log line is expected, so the
// kinds must share the memory of what was reported. Every node must still be created, with an
// empty size.
TEST_F(SceneNodesTest, ABadOrMissingPictureIsReportedOncePerFileNotPerNode) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the first node reads it.
    std::ofstream(dir / "undecodable_once.png") << "not a picture";
    for (const char* file : {"undecodable_once.png", "missing_once.png"}) {
        // A fresh capture for each file, opened before its first node, since the single report may
        // come from that node.
        test::LogCapture log;
        for (int spawn = 0; spawn < 15; ++spawn) {
            for (const auto& [kind, create] : kPictureNodes) {
                EXPECT_EQ(create(file)->getContentSize(), Size()) << kind << " " << file;
            }
        }
        EXPECT_EQ(log.count(file), 1) << file;
    }
}

// A header is all it takes to refuse a picture too large to decode (a 60000 x 60000 PNG would
// take 14 GB): a content error naming the file, and the picture shows as nothing.
TEST_F(SceneNodesTest, APictureClaimingASideBeyond8192IsRefusedByItsHeader) {
    struct Case {
        uint32_t width;
        uint32_t height;
        bool refused;
    };
    // The limit itself, 8192, is accepted. One pixel more is refused on either side alone, even
    // where the other side is only 16.
    const Case cases[] = {
        {8192, 8192, false}, {8193, 16, true}, {16, 8193, true}, {60000, 60000, true}};
    for (const Case& c : cases) {
        // The size is part of the name, so each case is a file of its own and its report is not
        // swallowed by the once-per-file rule.
        const std::string name =
            "claims_" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        SCOPED_TRACE(name);
        writePng(name, c.width, c.height);
        // Opened before anything looks at the file, so the one report is caught whether the direct
        // check or the first node writes it.
        test::LogCapture log;
        // The refusal comes back as text, and an empty string means the picture may be decoded.
        const std::string refusal = getDecodeRefusal(findPicture(name));
        const Size size = c.refused ? Size() : Size(c.width, c.height);
        for (const auto& [kind, create] : kPictureNodes) {
            EXPECT_EQ(create(name)->getContentSize(), size) << kind;
        }
        // An accepted file holds no pixel data either, and still gives its size without a log
        // line: creating a node reads no further than the header.
        if (!c.refused) {
            EXPECT_EQ(refusal, "");
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        // For the second case this gives "8193 x 16 pixels, more than 8192 on a side". The log
        // line must carry the same words after the file's path and the 'size' key.
        const std::string claim = std::to_string(c.width) + " x " + std::to_string(c.height) +
                                  " pixels, more than 8192 on a side";
        EXPECT_EQ(refusal, claim);
        // One line for five looks at the file: the direct check and four nodes.
        ASSERT_EQ(log.lines().size(), 1u) << "once per file, not per node";
        EXPECT_TRUE(log.contains("content error: " + (dir / name).string() + ": 'size': " + claim));
    }
}

// A picture keeps the texture it was given: it must ask again whenever the renderer or the file
// is another, even a new renderer where an old one lay.
TEST_F(SceneNodesTest, APictureAsksEachRendererForItsTextureOnceAndAgainForANewFile) {
    writePng("first.png", 8, 8);
    writePng("second.png", 4, 4);
    const std::string first = (dir / "first.png").string();
    const std::string second = (dir / "second.png").string();
    Sprite* sprite = Sprite::create("first.png");
    // This recorder lives to the end of the test, so a repeated request from the sprite would show
    // up in its list.
    RecordingRenderer kept;
    for (int frame = 0; frame < 3; ++frame) {
        sprite->visit(kept, AffineTransform::identity());
    }
    EXPECT_EQ(kept.textures, std::vector<std::string>{first});
    EXPECT_EQ(kept.quads.size(), 3u);
    // The recorder is local to the loop body, so the second one may well get the address of the
    // first. A sprite that compared only addresses would then skip its request and the second
    // round would fail.
    for (int round = 0; round < 2; ++round) {
        RecordingRenderer passing;
        sprite->visit(passing, AffineTransform::identity());
        EXPECT_EQ(passing.textures, std::vector<std::string>{first}) << round;
        EXPECT_EQ(passing.quads.size(), 1u) << round;
    }
    sprite->setTexture("second.png");
    // The file changes before the sprite meets this recorder again, so exactly one new request is
    // due, for the second file.
    sprite->visit(kept, AffineTransform::identity());
    EXPECT_EQ(kept.textures, (std::vector<std::string>{first, second}));
}

// Holds for all four kinds alike. The inspector gets the file name as it was given, while the
// renderer gets the full path found by the search. The loading bar fits in because the table
// creates it at 100 percent.
TEST_F(SceneNodesTest, EveryPictureNodeTakesThePictureSizeAndDrawsThePictureItFound) {
    writePng("panel.png", 64, 32);
    const std::string fullPath = (dir / "panel.png").string();
    for (const auto& [kind, create] : kPictureNodes) {
        Node* node = create("panel.png");
        EXPECT_EQ(node->getContentSize(), Size(64, 32)) << kind;
        EXPECT_EQ(node->getInspectorImage(), std::optional<std::string_view>("panel.png")) << kind;
        // A new recorder for each kind keeps the counts at one and starts every list empty.
        RecordingRenderer renderer;
        node->visit(renderer, AffineTransform::identity());
        EXPECT_EQ(renderer.textures, std::vector<std::string>{fullPath}) << kind;
        ASSERT_EQ(renderer.quads.size(), 1u) << kind;
        EXPECT_EQ(renderer.quads[0].size, Size(64, 32)) << kind;
    }
}

TEST_F(SceneNodesTest, SpriteTakesThePictureSizeAndAMissingFileGivesAnEmptySprite) {
    writePng("hero.png", 80, 120);
    Sprite* hero = Sprite::create("hero.png");
    EXPECT_EQ(hero->getContentSize(), Size(80, 120));
    EXPECT_EQ(hero->getAnchorPoint(), Vec2(0.5f, 0.5f));

    Sprite* missing = Sprite::create("nowhere.png");
    // A missing file must still give a node. Stops here on null, because the next lines call
    // through the pointer.
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->hasPicture());
    EXPECT_EQ(missing->getContentSize(), Size());

    RecordingRenderer renderer;
    hero->setPosition(100, 100);
    hero->setOpacity(128);
    hero->visit(renderer, AffineTransform::identity());
    missing->visit(renderer, AffineTransform::identity());
    ASSERT_EQ(renderer.quads.size(), 1u);
    // The anchor lies in the middle of the 80 x 120 picture, so the corner is at 100 - 40 = 60 and
    // 100 - 60 = 40. The single quad is the hero's, as the missing sprite draws nothing.
    EXPECT_EQ(renderer.quads[0].origin, Vec2(60, 40));
    EXPECT_EQ(renderer.quads[0].color.a, 128);
}

TEST_F(SceneNodesTest, LabelSizeComesFromTheFontAndWrapsAtItsWidth) {
    Label* one = Label::createWithSystemFont("Hello world", "Arial", 30);
    // Every size below is measured with this font, so the test stops here if none was found.
    ASSERT_FALSE(one->getTextBlock().fontPath.empty()) << "the system font must be found";
    // The measured height is the yardstick for the rest of the test. The bounds that follow are
    // wide because the exact value depends on the font the machine supplies.
    const float lineHeight = one->getTextBlock().lineHeight;
    EXPECT_GT(lineHeight, 30.0f);
    EXPECT_LT(lineHeight, 45.0f);
    EXPECT_EQ(one->getLineCount(), 1u);
    EXPECT_FLOAT_EQ(one->getContentSize().height, lineHeight);
    const float oneLineWidth = one->getContentSize().width;
    EXPECT_GT(oneLineWidth, 100.0f);

    // The same text in a box narrower than one line: two lines, the box's width, the height
    // following the text.
    Label* wrapped =
        Label::createWithSystemFont("Hello world", "Arial", 30, Size(oneLineWidth - 10, 0));
    // The box is 10 units short of the whole text, so the line breaks at the space, and the space
    // belongs to neither line.
    EXPECT_EQ(wrapped->getLineCount(), 2u);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, oneLineWidth - 10);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height, 2 * lineHeight);
    EXPECT_EQ(wrapped->getTextBlock().lines[0].text, "Hello");
    EXPECT_EQ(wrapped->getTextBlock().lines[1].text, "world");

    // Line breaks always break; a word wider than the box breaks between characters.
    Label* broken = Label::createWithSystemFont("a\n\nb", "", 30);
    // The empty line between the two breaks counts as a line: "a", nothing, "b".
    EXPECT_EQ(broken->getLineCount(), 3u);
    Label* longWord = Label::createWithSystemFont("abcdefghijklmnop", "", 30, Size(60, 0));
    EXPECT_GT(longWord->getLineCount(), 3u);
    // No piece may stick out of the box, and none may be empty, so a break must always take at
    // least one character along.
    for (const TextLine& line : longWord->getTextBlock().lines) {
        EXPECT_LE(line.width, 60.0f);
        EXPECT_FALSE(line.text.empty());
    }

    // Spaces at the end of a line that no longer fit are dropped, not carried onto a new line.
    Label* trailing =
        Label::createWithSystemFont("Hello world     \nnext", "", 30, Size(oneLineWidth + 5, 0));
    // Only 5 units are free behind "Hello world", too few for the five spaces. Carried over, they
    // would make a third line before "next".
    ASSERT_EQ(trailing->getLineCount(), 2u);
    EXPECT_EQ(trailing->getTextBlock().lines[0].text, "Hello world");
    EXPECT_EQ(trailing->getTextBlock().lines[1].text, "next");

    // A fixed height keeps the box; a larger font makes taller lines.
    wrapped->setDimensions(oneLineWidth - 10, 500);
    // The two lines of text no longer decide the height once the box has one of its own.
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height, 500);
    // The size doubles from 30 to 60, so the height should about double. The factor 1.8 leaves
    // room for rounding in the font's metrics.
    one->setSystemFontSize(60);
    EXPECT_GT(one->getContentSize().height, 1.8f * lineHeight);
    // Without text the size is zero on both sides, not one line high.
    Label* empty = Label::create();
    EXPECT_EQ(empty->getContentSize(), Size());
}

TEST_F(SceneNodesTest, LabelAlignsLinesInItsBox) {
    struct Case {
        TextAlignment align;
        float expectedX;  // as a fraction of the free width
    };
    for (const Case& c : {Case{TextAlignment::Left, 0.0f}, Case{TextAlignment::Center, 0.5f},
                          Case{TextAlignment::Right, 1.0f}}) {
        Label* label = Label::createWithSystemFont("Hi", "", 20, Size(300, 100), c.align,
                                                   VerticalAlignment::Center);
        const TextLine& line = label->getTextBlock().lines.at(0);
        EXPECT_NEAR(line.origin.x, (300 - line.width) * c.expectedX, 0.01f);
        const float lh = label->getTextBlock().lineHeight;
        EXPECT_NEAR(line.origin.y, (100 - lh) / 2, 0.01f);
    }
}

// What a text node shows, set once through its style at once and once setter by setter.
struct TextCase {
    const char* name;
    std::string text;
    TextStyle style;
};

// Each style lists font name, font size, box, horizontal and vertical alignment. A box side of 0
// lets the text decide that side. The negative cases cover the width alone, the height alone and
// both, as each side is clamped by itself.
std::vector<TextCase> textCases() {
    using H = TextAlignment;
    using V = VerticalAlignment;
    return {
        {"one line", "Hello world", {"", 30, {}, H::Left, V::Top}},
        {"wrapped and centred", "Hello wide world", {"Arial", 24, {120, 0}, H::Center, V::Top}},
        {"fixed box, right, bottom", "a\nbb\n\nccc", {"", 18, {200, 150}, H::Right, V::Bottom}},
        {"long word broken", "abcdefghijklmnop", {"", 30, {60, 0}, H::Left, V::Center}},
        {"negative width", "Hello wide world", {"", 24, {-80, 0}, H::Center, V::Top}},
        {"negative height", "Hello\nworld", {"", 20, {150, -40}, H::Left, V::Center}},
        {"negative box", "Hi", {"", 20, {-1, -1}, H::Right, V::Bottom}},
        {"empty", "", {"", 20, {100, 50}, H::Center, V::Center}},
        {"font file missing", "Hi", {"none.ttf", 16, {}, H::Left, V::Top}},
    };
}

// Compares floats exactly, without a tolerance: equal text and style must run through the same
// arithmetic, so even the last bit should agree.
void expectSameBlock(const TextBlock& label, const TextBlock& text, const std::string& name) {
    EXPECT_EQ(text.fontPath, label.fontPath) << name;
    EXPECT_EQ(text.lineHeight, label.lineHeight) << name;
    EXPECT_EQ(text.size, label.size) << name;
    // Leaves this helper before the loop could index past the shorter list. The calling test goes
    // on with its next case.
    ASSERT_EQ(text.lines.size(), label.lines.size()) << name;
    for (std::size_t i = 0; i < label.lines.size(); ++i) {
        EXPECT_EQ(text.lines[i].text, label.lines[i].text) << name << " line " << i;
        EXPECT_EQ(text.lines[i].origin, label.lines[i].origin) << name << " line " << i;
        EXPECT_EQ(text.lines[i].width, label.lines[i].width) << name << " line " << i;
    }
}

// Builds four nodes for each case, a label and a text widget, each filled in one call and again
// setter by setter. All four must report the same style and the same lines, so the order of
// setters and the half-filled states between them must leave no trace.
TEST_F(SceneNodesTest, LabelAndTextWidgetLayOutAndClampAlike) {
    for (const TextCase& c : textCases()) {
        // Each side is raised to zero separately: a box of 150 x -40 becomes 150 x 0 and keeps its
        // wrapping width.
        const Size clamped(std::max(0.0f, c.style.dimensions.width),
                           std::max(0.0f, c.style.dimensions.height));

        Label* label = Label::create();
        ui::Text* text = ui::Text::create();
        label->setText(c.text, c.style);
        text->setText(c.text, c.style);

        Label* labelBySetters = Label::create();
        labelBySetters->setString(c.text);
        labelBySetters->setSystemFontName(c.style.fontName);
        labelBySetters->setSystemFontSize(c.style.fontSize);
        labelBySetters->setDimensions(c.style.dimensions.width, c.style.dimensions.height);
        labelBySetters->setAlignment(c.style.horizontal, c.style.vertical);
        ui::Text* textBySetters = ui::Text::create();
        textBySetters->setString(c.text);
        textBySetters->setFontName(c.style.fontName);
        textBySetters->setFontSize(c.style.fontSize);
        textBySetters->setTextAreaSize(c.style.dimensions);
        textBySetters->setTextHorizontalAlignment(c.style.horizontal);
        textBySetters->setTextVerticalAlignment(c.style.vertical);

        // The tuples hold copies of each style and block, taken after all four nodes were filled.
        // The first entry compares the label with itself, so the other three carry the comparison.
        for (const auto& [node, style, block] :
             {std::tuple{static_cast<Node*>(label), label->getTextStyle(), label->getTextBlock()},
              std::tuple{static_cast<Node*>(text), text->getTextStyle(), text->getTextBlock()},
              std::tuple{static_cast<Node*>(labelBySetters), labelBySetters->getTextStyle(),
                         labelBySetters->getTextBlock()},
              std::tuple{static_cast<Node*>(textBySetters), textBySetters->getTextStyle(),
                         textBySetters->getTextBlock()}}) {
            EXPECT_EQ(style.dimensions, clamped) << c.name;
            EXPECT_EQ(style.horizontal, c.style.horizontal) << c.name;
            EXPECT_EQ(style.vertical, c.style.vertical) << c.name;
            EXPECT_EQ(node->getContentSize(), block.size) << c.name;
            expectSameBlock(label->getTextBlock(), block, c.name);
        }
        // A negative box lays out as an empty one.
        TextStyle zeroed = c.style;
        zeroed.dimensions = clamped;
        // Ties the nodes to the layout function itself. Comparing them only with each other would
        // let through an error that all four share.
        expectSameBlock(layoutText(c.text, zeroed), label->getTextBlock(), c.name);
    }
}

TEST_F(SceneNodesTest, LabelAndTextWidgetDrawTheirColourTimesTheNodes) {
    // Keeps the font size and colour of each text call, which the shared recorder drops.
    class TextRecorder : public Renderer {
      public:
        void drawText(const AffineTransform&, const std::vector<TextLine>& lines,
                      const std::string&, float fontSize, const Color4B& color) override {
            drawn.push_back({lines.size(), fontSize, color});
        }
        struct Drawn {
            std::size_t lines;
            float fontSize;
            Color4B color;
        };
        std::vector<Drawn> drawn;
    };
    const TextStyle style{"", 22, {}, TextAlignment::Left, VerticalAlignment::Top};
    Label* label = Label::create();
    ui::Text* text = ui::Text::create();
    label->setText("two\nlines", style);
    text->setText("two\nlines", style);
    label->setTextColor({200, 100, 50, 255});
    text->setTextColor({200, 100, 50, 255});
    TextRecorder recorder;
    for (Node* node : {static_cast<Node*>(label), static_cast<Node*>(text)}) {
        // Only red, green and blue are given here. The node's alpha comes from its opacity, set on
        // the next line.
        node->setColor({255, 128, 0});
        node->setOpacity(128);
        node->visit(recorder, AffineTransform::identity());
    }
    ASSERT_EQ(recorder.drawn.size(), 2u);
    for (const TextRecorder::Drawn& drawn : recorder.drawn) {
        EXPECT_EQ(drawn.lines, 2u);
        EXPECT_EQ(drawn.fontSize, 22);
        // Each channel is text times node over 255: 200 * 255 / 255 = 200, 100 * 128 / 255 is
        // about 50, 50 * 0 = 0, and alpha 255 * 128 / 255 = 128.
        EXPECT_EQ(drawn.color, Color4B(200, 50, 0, 128));
    }
}

TEST_F(SceneNodesTest, ShapeNodeCircleStartsAtItsAngle) {
    ShapeNode* shape = ShapeNode::create();
    // The start angle is a quarter turn in radians, so the first point is (40 cos, 40 sin) = (0,
    // 40). Fifty segments give fifty points: the outline closes by itself and does not repeat its
    // first point.
    shape->drawSolidCircle({0, 0}, 40, 1.5707964f, 50, Color4F{1, 0, 0, 0});
    ASSERT_EQ(shape->getShapes().size(), 1u);
    const auto& points = shape->getShapes()[0].points;
    ASSERT_EQ(points.size(), 50u);
    EXPECT_NEAR(points[0].x, 0, 1e-4);
    EXPECT_NEAR(points[0].y, 40, 1e-4);
    for (const Vec2& p : points) {
        EXPECT_NEAR(p.length(), 40, 1e-3);
    }
    RecordingRenderer renderer;
    shape->visit(renderer, AffineTransform::identity());
    ASSERT_EQ(renderer.polygons.size(), 1u);
    // Float channels from 0 to 1 become bytes from 0 to 255. The alpha is 0 and the polygon is
    // still sent to the renderer.
    EXPECT_EQ(renderer.polygons[0].fill, Color4B(255, 0, 0, 0));
}

TEST_F(SceneNodesTest, ClippingNodeClipsItsChildrenToTheStencilOutline) {
    ShapeNode* stencil = ShapeNode::create();
    stencil->drawPolygon({{0, 5}, {100, 5}, {100, 97}, {0, 97}}, Color4F{}, 1, Color4F{});
    stencil->setPosition(10, 20);
    // The stencil is handed over here and is never added as a child, so it can enter the scene
    // only through the clipping node.
    ClippingNode* clip = ClippingNode::create(stencil);
    ShapeNode* content = ShapeNode::create();
    content->drawSolidRect({0, 0}, {5, 5}, Color4F{});
    clip->addChild(content);
    clip->setPosition(100, 0);
    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning()) << "the stencil enters with its clipping node";

    RecordingRenderer renderer;
    scene->visit(renderer, AffineTransform::identity());
    // The one polygon is the content's rectangle. It must lie between push and pop, or it would be
    // drawn unclipped.
    EXPECT_EQ(renderer.events, (std::vector<std::string>{"push", "polygon", "pop"}))
        << "the stencil itself is never drawn";
    ASSERT_EQ(renderer.clips.size(), 1u);
    EXPECT_FALSE(renderer.clips[0].inverted);
    // The first stencil corner (0, 5), moved by the stencil's (10, 20) and the clipping node's
    // (100, 0).
    EXPECT_EQ(renderer.clips[0].stencil[0], Vec2(110, 25));

    // In world coordinates the outline spans x 110 to 210 and y 25 to 117, so y = 50 is inside and
    // y = 10 is below it. Inverting swaps the two answers.
    EXPECT_TRUE(clip->showsWorldPoint({150, 50}));
    EXPECT_FALSE(clip->showsWorldPoint({150, 10}));
    clip->setInverted(true);
    EXPECT_FALSE(clip->showsWorldPoint({150, 50}));
    EXPECT_TRUE(clip->showsWorldPoint({150, 10}));
}

TEST_F(SceneNodesTest, RippleMovesGridVerticesInsideItsRadiusOnlyAndAFlatRippleSmoothsThem) {
    GridNode* grid = GridNode::create();
    grid->setContentSize({640, 900});
    scene->addChild(grid);
    // A quarter second into a 1-second ripple of 1 wave: sin(pi/2 + r/10), fading toward the rim.
    grid->runAction(Sequence::create({Ripple3D::create(1.0, 8, 8, {320, 450}, 300, 1, 100),
                                      Ripple3D::create(0.1, 10, 10, {320, 450}, 0, 0, 0)}));
    // One wave over one second has turned by a quarter after 0.25 s, so the phase at the centre is
    // pi/2 and the wave stands at its full height of 100.
    advance(0.25);
    ASSERT_EQ(grid->getGridColumns(), 8);
    // Eight by eight cells have nine by nine corners. A vertex is found at row * 9 + column, so
    // row 4, column 4 is the middle of the 640 x 900 grid.
    ASSERT_EQ(grid->getVertices().size(), 81u);
    const GridVertex& centre = grid->getVertices()[4 * 9 + 4];
    EXPECT_EQ(centre.position, Vec2(320, 450));
    EXPECT_NEAR(centre.z, 100 * std::sin(M_PI / 2), 1.0);
    // The corner (0, 0) is about 552 away from the centre (320, 450), well beyond the radius of
    // 300.
    const GridVertex& corner = grid->getVertices()[0];
    EXPECT_EQ(corner.z, 0) << "outside the radius nothing moves";

    RecordingRenderer renderer;
    scene->visit(renderer, AffineTransform::identity());
    // The grid has no children, so nothing comes between the two calls.
    EXPECT_EQ(renderer.events, (std::vector<std::string>{"beginGrid", "endGrid"}));
    EXPECT_EQ(renderer.cols, 8);
    EXPECT_EQ(renderer.gridVertices.size(), 81u);
    EXPECT_EQ(renderer.gridArea, Rect(0, 0, 640, 900));
    // 80 points right of the centre the wave is down: the vertex appears pulled toward the
    // window centre.
    const GridVertex& lowered = grid->getVertices()[4 * 9 + 5];
    const float fromRim = (300.0f - 80.0f) / 300.0f;
    // The phase is pi/2 + 80 / 10, whose sine is about -0.146. The fade is (220 / 300) squared,
    // about 0.538, which gives a height near -7.8.
    EXPECT_NEAR(lowered.z, 100 * std::sin(M_PI / 2 + 8.0) * fromRim * fromRim, 0.5);
    ASSERT_LT(lowered.z, 0);
    // The grid keeps the vertex at x = 400 and only the drawn copy moves, to less than 400.
    EXPECT_LT(renderer.gridVertices[4 * 9 + 5].x, lowered.position.x);

    // Brings the total to 1.25 s, past the 1.0 s and 0.1 s of the two ripples. The second one's 10
    // x 10 grid stays in place, flat and still active, after the sequence has ended.
    advance(1.0);
    EXPECT_EQ(grid->getGridColumns(), 10);
    for (const GridVertex& v : grid->getVertices()) {
        EXPECT_EQ(v.z, 0);
    }
    EXPECT_TRUE(grid->isGridActive());
}

TEST_F(SceneNodesTest, CharMapLabelDrawsEachCharacterFromItsCellAndLoadingBarPartOfItsPicture) {
    // Ten digits in two rows of five, 20 x 30 each, from the top left.
    writePng("digits.png", 100, 60);
    // The last argument names the character in the first cell, and the others follow in character
    // order. ':' comes right after '9', which makes it the eleventh in a map of ten.
    ui::CharMapLabel* label = ui::CharMapLabel::create("07:", "digits.png", 20, 30, "0");
    RecordingRenderer renderer;
    // Calls draw directly instead of visit, so the node's own position and anchor play no part and
    // origins count from its corner.
    label->draw(renderer, AffineTransform::identity());
    ASSERT_EQ(renderer.quads.size(), 2u) << "':' lies outside the map";
    EXPECT_EQ(renderer.quads[0].uv, Rect(0, 0, 0.2f, 0.5f));
    // '7' is cell 7 of five per row: row 1, column 2. With cells of 20 / 100 = 0.2 by 30 / 60 =
    // 0.5 that starts at (0.4, 0.5).
    EXPECT_EQ(renderer.quads[1].uv, Rect(0.4f, 0.5f, 0.2f, 0.5f));
    EXPECT_EQ(renderer.quads[1].origin, Vec2(20, 0));

    writePng("bar.png", 200, 10);
    renderer.quads.clear();
    ui::LoadingBar* bar = ui::LoadingBar::create("bar.png", 25);
    bar->draw(renderer, AffineTransform::identity());
    bar->setDirection(ui::LoadingBar::Direction::Right);
    bar->draw(renderer, AffineTransform::identity());
    bar->setPercent(0);
    bar->draw(renderer, AffineTransform::identity());
    // Three draws but two quads, because a bar at 0 percent draws nothing.
    ASSERT_EQ(renderer.quads.size(), 2u);
    EXPECT_EQ(renderer.quads[0].size, Size(50, 10));
    EXPECT_EQ(renderer.quads[0].uv, Rect(0, 0, 0.25f, 1));
    // A quarter of 200 is 50. Filled from the right, the bar starts at 200 - 50 = 150 and shows
    // the last quarter of the picture, from 0.75 on, so the picture is cut and not squeezed.
    EXPECT_EQ(renderer.quads[1].origin, Vec2(150, 0));
    EXPECT_EQ(renderer.quads[1].uv, Rect(0.75f, 0, 0.25f, 1));
}

}  // namespace
}  // namespace ct
