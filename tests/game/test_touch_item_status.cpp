/*
 * Checks the two small components that hold an item's state: its status number, and its position
 * with speed and direction. No scene is needed. Each test creates its component directly, reads it
 * back through getters or the captured log, and drains the autorelease pool at the end, so that
 * nothing created here lives on into the next test.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ZuTouchItemPosition.h"
#include "ZuTouchItemStatus.h"
#include "support/engine_fixture.h"

namespace {

using ct::test::LogCapture;

TEST(TouchItemStatusTest, CreatedUnderItsNameWithTheGivenStatus) {
    ZuTouchItemStatus* status = ZuTouchItemStatus::create(TouchItemStatusWalking);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->getName(), "Status");
    EXPECT_EQ(status->getStatus(), 2);
    status->changeStatus(99);  // stored as it is, no check and no log
    EXPECT_EQ(status->getStatus(), 99);
    ct::AutoreleasePool::getInstance().drain();
}

// Status 8 is still accepted: going from 7 to 8 logs the new number without an assertion, and the
// step to 9 is the first to assert.
TEST(TouchItemStatusTest, ChangeToNextAssertsOnlyAboveTheHighestStatus) {
    LogCapture log;
    ZuTouchItemStatus* status = ZuTouchItemStatus::create(7);
    status->changeStatusToNext();
    EXPECT_EQ(status->getStatus(), 8);
    EXPECT_FALSE(log.contains("assertion failed"));
    EXPECT_TRUE(log.contains("ZuTouchItemStatus 8"));

    status->changeStatusToNext();  // the assertion is not fatal: the status still advances
    EXPECT_EQ(status->getStatus(), 9);
    EXPECT_EQ(log.count("状态更新超了MAX"), 1);
    EXPECT_TRUE(log.contains(", changeStatusToNext, line"));
    EXPECT_TRUE(log.contains("ZuTouchItemStatus 9"));
    ct::AutoreleasePool::getInstance().drain();
}

TEST(TouchItemStatusTest, ChangeToNextStopsAtTheLargestStatusInsteadOfOverflowing) {
    LogCapture log;
    // One below the limit, so the first step reaches INT32_MAX normally. The second must stay
    // there, since adding one would overflow a signed integer. Both steps assert and log.
    ZuTouchItemStatus* status = ZuTouchItemStatus::create(INT32_MAX - 1);
    status->changeStatusToNext();
    EXPECT_EQ(status->getStatus(), INT32_MAX);
    status->changeStatusToNext();
    EXPECT_EQ(status->getStatus(), INT32_MAX);
    EXPECT_EQ(log.count("状态更新超了MAX"), 2);
    EXPECT_EQ(log.count("ZuTouchItemStatus 2147483647"), 2);
    ct::AutoreleasePool::getInstance().drain();
}

TEST(TouchItemPositionTest, StartsUnplacedFacingRight) {
    ZuTouchItemPosition* position = ZuTouchItemPosition::create();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->getName(), "Position");
    EXPECT_EQ(position->getPosition(), ct::Vec2(0, 0));
    EXPECT_EQ(position->getSpeedX(), 0);
    EXPECT_EQ(position->getSpeedY(), 0);
    EXPECT_EQ(position->getMoveDirection(), MoveRight);
    ct::AutoreleasePool::getInstance().drain();
}

// isMove asks whether the two bit sets overlap, not whether they are equal: up and right matches a
// question for left or right, because the right bit is shared.
TEST(TouchItemPositionTest, IsMoveIsTrueWhenAnyGivenBitIsSet) {
    struct Case {
        int32_t direction;
        int32_t asked;
        bool moving;
    };
    const Case cases[] = {
        {MoveRight, MoveRight, true},
        {MoveRight, MoveLeft, false},
        {MoveUp | MoveRight, MoveLeft | MoveRight, true},
        {MoveUp | MoveLeft, MoveLeft | MoveRight, true},
        {MoveUp, MoveLeft | MoveRight, false},
        {MoveDown | MoveLeft, MoveUp, false},
    };
    ZuTouchItemPosition* position = ZuTouchItemPosition::create();
    for (const Case& c : cases) {
        position->setMoveDirection(c.direction);
        EXPECT_EQ(position->isMove(c.asked), c.moving)
            << "direction " << c.direction << ", asked " << c.asked;
    }
    ct::AutoreleasePool::getInstance().drain();
}

}  // namespace
