// The stage-end ripple as the game runs it on the grid node that holds its play field: drawn by
// the SDL renderer, the picture visibly waves while the ripple runs, and the flat ripple that
// follows it gives the undistorted picture back; the picture's edges never leave the frame's.
#include "ct/actions/action.h"
#include "ct/actions/ripple.h"
#include "ct/scene/grid_node.h"
#include "ct/scene/sprite.h"
#include "sdl/sdl_fixture.h"

namespace ct::test {
namespace {

using sdl::Image;

// Frame pixels (of all) whose colour differs by more than the tolerance of near().
double differentFraction(const Image& a, const Image& b) {
    std::size_t different = 0;
    const std::size_t pixels = static_cast<std::size_t>(a.width) * a.height;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            different += !near(pixelAt(a, x, y), pixelAt(b, x, y), 24);
        }
    }
    return static_cast<double>(different) / static_cast<double>(pixels);
}

class SdlRippleTest : public SdlTest {
  protected:
    // The game's frame halved: 640 design points across 320 pixels.
    void SetUp() override { start({320, 568}, {640, 1136}); }
};

TEST_F(SdlRippleTest, TheStageEndRippleWavesThePictureAndTheFlatOneGivesItBack) {
    // Squares of 32 points, blue and yellow, over the whole play field.
    const auto dir = scratchDirectory();
    const std::string checks = (dir / "checks.png").string();
    ASSERT_TRUE(sdl::writePng(
        makeImage(640, 1136, [](int x, int y) { return (x / 32 + y / 32) % 2 ? kBlue : kYellow; }),
        checks));
    auto* grid = GridNode::create();
    grid->setContentSize({640, 1136});
    auto* picture = Sprite::create(checks);
    ASSERT_NE(picture, nullptr);
    picture->setAnchorPoint({0, 0});
    grid->addChild(picture);
    scene->addChild(grid);

    const Image flat = app.captureFrame();
    ASSERT_TRUE(near(pixelAt(flat, 4, 4), kYellow) || near(pixelAt(flat, 4, 4), kBlue));

    // As the game scene runs it when a stage is complete.
    grid->runAction(Sequence::create({Ripple3D::create(4.0, 40, 40, {320, 568}, 500, 4, 160),
                                      Ripple3D::create(0.1, 50, 50, {320, 568}, 0, 0, 0)}));
    const auto stepFor = [this](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            manager->stepFrame();
        }
    };
    // Whatever the rings do inside, the picture still reaches every edge of the frame: no
    // background shows at the sides.
    const auto edgesCovered = [](const Image& frame) {
        for (int y = 0; y < frame.height; ++y) {
            for (const int x : {0, frame.width - 1}) {
                if (near(pixelAt(frame, x, y), Color4B(0, 0, 0, 255), 40)) {
                    return ::testing::AssertionFailure() << "background at " << x << ", " << y;
                }
            }
        }
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(edgesCovered(flat));
    for (int quarter = 0; quarter < 8; ++quarter) {
        stepFor(0.25);
        EXPECT_TRUE(edgesCovered(app.captureFrame())) << (quarter + 1) * 0.25 << " s in";
    }
    ASSERT_TRUE(grid->isGridActive());
    ASSERT_EQ(grid->getGridColumns(), 40);
    const Image middle = app.captureFrame();
    EXPECT_GT(differentFraction(middle, flat), 0.05) << "the ripple moves much of the picture";
    // Outside the radius the picture stays in place: the corners are more than 500 points away.
    for (const auto& [x, y] : {std::pair{2, 2}, {317, 2}, {2, 565}, {317, 565}}) {
        EXPECT_TRUE(near(pixelAt(middle, x, y), pixelAt(flat, x, y))) << x << ", " << y;
    }

    stepFor(2.2);  // the rest of the ripple and the flat one
    EXPECT_EQ(grid->getNumberOfRunningActions(), 0u);
    ASSERT_TRUE(grid->isGridActive()) << "the flat ripple leaves its flat grid on";
    EXPECT_EQ(grid->getGridColumns(), 50);
    EXPECT_LT(differentFraction(app.captureFrame(), flat), 0.002);
}

}  // namespace
}  // namespace ct::test
