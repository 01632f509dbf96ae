#include <gtest/gtest.h>

#include "Girl.h"
#include "engine/layout/timeline.h"
#include "engine/ui/image_view.h"
#include "engine/ui/text.h"
#include "tests/game/screen_fixture.h"

namespace {

class GirlTest : public game::test::ScreenTest {};

TEST_F(GirlTest, Smoke) {
    Girl* girl = Girl::createWithInfo(0, 0, 0, 0, true);
    ASSERT_NE(girl, nullptr);
    girl->setPosition({320, 400});
    scene->addChild(girl);
    frames(1);
    EXPECT_EQ(girl->getTimeline()->getStartFrame(), 0);
    tapAt({320, 400});
    EXPECT_TRUE(girl->getSpeechBubble()->isVisible());
    EXPECT_EQ(files("playEffect").size(), 1u);
}

}  // namespace
