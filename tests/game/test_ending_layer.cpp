// The stage-end cover: its picture, and every touch it takes while it is in the scene.
#include <gtest/gtest.h>

#include <utility>

#include "EndingLayer.h"
#include "ct/events/event_dispatcher.h"
#include "ct/events/touch_listener.h"
#include "ct/scene/sprite.h"
#include "tests/game/screen_fixture.h"
#include "tests/game/touch_probe.h"

namespace {

using game::test::TouchProbe;

class EndingLayerTest : public game::test::ScreenTest {};

// Where the design puts it, or lower: no higher than the middle of a low screen, where it would
// cover the top bar.
TEST_F(EndingLayerTest, ShowsTheTimeChangePictureInTheMiddle) {
    for (const auto& [visibleHeight, y] :
         {std::pair{1136.0f, 568.0f}, std::pair{1422.0f, 568.0f}, std::pair{854.0f, 427.0f}}) {
        SCOPED_TRACE(visibleHeight);
        manager->setDesignResolutionSize(640, visibleHeight, ct::ResolutionPolicy::FixedWidth);
        EndingLayer* layer = EndingLayer::create();
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->getChildrenCount(), 1u);
        auto* picture = dynamic_cast<ct::Sprite*>(layer->getChildren()[0]);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getFile(), "timechange.png");
        EXPECT_EQ(picture->getPosition(), ct::Vec2(320, y));
        EXPECT_EQ(picture->getAnchorPoint(), ct::Vec2(0.5f, 0.5f));
        EXPECT_GT(picture->getContentSize().width, 0) << "the picture was found";
    }
}

// Over the play field (the probe), the cover takes every touch, on its picture or not; only
// listeners of fixed priority below 0 (the advertisement counter) see touches before it.
TEST_F(EndingLayerTest, SwallowsEveryTouchWhileInTheSceneAndLeavesNoListenerAfter) {
    TouchProbe* field = TouchProbe::create();
    scene->addChild(field, 0);
    int counted = 0;
    ct::TouchListener* counter = ct::TouchListener::create();
    counter->onTouchBegan = [&](ct::Touch*, ct::Event*) {
        ++counted;
        return false;
    };
    ct::EventDispatcher* dispatcher = manager->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(counter, -1);
    const std::size_t listeners = dispatcher->getListenerCount();

    const ct::RefPtr<EndingLayer> layer(EndingLayer::create());
    EXPECT_EQ(layer->getTouchListener(), nullptr) << "only while in the scene";
    scene->addChild(layer.get(), 1);
    ASSERT_NE(layer->getTouchListener(), nullptr);
    EXPECT_TRUE(layer->getTouchListener()->isSwallowTouches());
    EXPECT_EQ(dispatcher->getListenerCount(), listeners + 1);
    for (const ct::Vec2 at : {ct::Vec2(320, 568), ct::Vec2(5, 5), ct::Vec2(630, 890)}) {
        tapAt(at);
    }
    EXPECT_EQ(field->taps, 0);
    EXPECT_EQ(counted, 3);

    layer->removeFromParent();
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    EXPECT_EQ(dispatcher->getListenerCount(), listeners);
    tapAt({5, 5});
    EXPECT_EQ(field->taps, 1);
    EXPECT_EQ(counted, 4);
}

}  // namespace
