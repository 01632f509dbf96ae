/*
 * Checks how the movement component places a character, lets it wander and carries it to a
 * destination. Most tests call update by hand with a chosen time step and read the position object
 * that the component shares with them. A recording delegate answers whether a frame may move and
 * keeps the order of the callbacks. Random choices are checked by seeding the generator, drawing
 * the same numbers in the test and seeding again, so the number and order of draws are part of the
 * contract. Wandering steps by a fixed amount per frame, while a destination move depends on
 * elapsed time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZuTouchItemMove.h"
#include "test_world_fixture.h"

namespace {

using field_test::FieldTest;

// Records the callbacks in order and answers the "may move" question as told.
class RecordingDelegate : public ZuTouchItemMoveDelegate {
  public:
    // The answer is a plain switch, so a test can stop movement without building a character and
    // its statuses.
    bool ZuTouchItemMoveCanUpdatePosition() override { return canMove; }
    void ZuTouchItemMoveUpdatePosition(ZuTouchItemPosition* position) override {
        calls.push_back("update");
        last = position->getPosition();
    }
    void ZuTouchItemMoveDestinationDone(ZuTouchItemPosition* position) override {
        calls.push_back("done");
        // Copies the coordinates at the moment of the callback, because the position object
        // changes again later in the same frame.
        doneAt = position->getPosition();
    }

    bool canMove = true;
    std::vector<std::string> calls;
    ct::Vec2 last;
    ct::Vec2 doneAt;
};

class TouchItemMoveTest : public FieldTest {
  protected:
    // Must run before place, which writes to the position made here. Creation already chooses the
    // born position, and the delegate is attached afterwards, so that placement leaves no entry in
    // the recorded calls.
    ZuTouchItemMove* makeMove(const ct::Rect& zone) {
        position = ZuTouchItemPosition::create();
        ZuTouchItemMove* move = ZuTouchItemMove::create(position, zone);
        move->setDelegate(&delegate);
        return move;
    }
    // A free-standing target point.
    static ZuTouchItemPosition* point(float x, float y) {
        ZuTouchItemPosition* target = ZuTouchItemPosition::create();
        target->setX(x);
        target->setY(y);
        return target;
    }
    // Leaving the speeds out sets them to zero, which makes the next update draw a new direction
    // and speed instead of taking a step.
    void place(float x, float y, float sx = 0, float sy = 0) {
        position->setX(x);
        position->setY(y);
        position->setSpeedX(sx);
        position->setSpeedY(sy);
    }

    ZuTouchItemPosition* position = nullptr;
    RecordingDelegate delegate;
};

TEST_F(TouchItemMoveTest, BornPositionsLieOnWholePointsInsideTheZone) {
    // Width 50 and height 20 give whole offsets 0 to 49 and 0 to 19, hence x from 100 to 149 and y
    // from 300 to 319. The far borders themselves are never born positions.
    const ct::Rect zone(100, 300, 50, 20);
    bool sawLowX = false;
    bool sawHighX = false;
    for (long seed = 1; seed <= 400; ++seed) {
        srand48(seed);
        ZuTouchItemMove* move = makeMove(zone);
        const float x = position->getX();
        const float y = position->getY();
        ASSERT_GE(x, 100);
        ASSERT_LE(x, 149);
        ASSERT_GE(y, 300);
        ASSERT_LE(y, 319);
        ASSERT_EQ(x, std::floor(x));
        ASSERT_EQ(y, std::floor(y));
        EXPECT_EQ(position->getSpeedX(), 0);
        EXPECT_EQ(position->getSpeedY(), 0);
        EXPECT_EQ(position->getMoveDirection(), MoveRight);
        EXPECT_FALSE(move->needBornPosition());
        // Collected over the seeds, because one draw cannot show a spread: a constant x would pass
        // the range checks above but not this one.
        sawLowX |= x < 110;
        sawHighX |= x > 140;
    }
    EXPECT_TRUE(sawLowX && sawHighX) << "born positions spread over the zone";
}

TEST_F(TouchItemMoveTest, BornPositionTakesTheDrawsInOrderXThenY) {
    srand48(77);
    const long rx = lrand48();
    const long ry = lrand48();
    // Seeding again rewinds the generator, so creation receives the two numbers just read.
    // Swapping the x and y draws would change both coordinates.
    srand48(77);
    makeMove(ct::Rect(10, 20, 300, 400));
    EXPECT_EQ(position->getX(), 10 + rx % 300);
    EXPECT_EQ(position->getY(), 20 + ry % 400);
}

TEST_F(TouchItemMoveTest, ZoneNarrowerOrLowerThanOnePointPlacesAtItsOrigin) {
    struct Case {
        ct::Rect zone;
        bool fixedX;
        bool fixedY;
    };
    // A size below one point has no whole offsets to choose from, and a width cut to 0 cannot be
    // the divisor of a remainder. The affected axis falls back to the zone's origin while the
    // other is still drawn.
    const Case cases[] = {
        {ct::Rect(40, 310, 0.5f, 280), true, false},
        {ct::Rect(40, 310, 560, 0.99f), false, true},
        {ct::Rect(40, 310, 0, 0), true, true},
        {ct::Rect(40, 310, -120, -30), true, true},  // a picture larger than the play zone
    };
    for (const Case& c : cases) {
        ct::test::LogCapture log;
        srand48(5);
        makeMove(c.zone);
        if (c.fixedX) {
            EXPECT_EQ(position->getX(), 40);
        }
        if (c.fixedY) {
            EXPECT_EQ(position->getY(), 310);
        }
        EXPECT_TRUE(log.contains("narrower than 1 point"));
        // Two draws were still taken, so what follows does not depend on the zone.
        const long next = lrand48();
        srand48(5);
        lrand48();
        lrand48();
        // The third number after seed 5 must come next in both runs. Skipping a draw for a narrow
        // zone would shift everything random that follows.
        EXPECT_EQ(next, lrand48());
    }
}

TEST_F(TouchItemMoveTest, FirstFrameOnlyPicksDirectionAndSpeedInDrawOrder) {
    // What the generator gives after the two born draws: direction bits, then speeds x and y.
    srand48(12345);
    lrand48();
    lrand48();
    // The first draw picks bit 0 or 1 and the second bit 2 or 3, so a direction has exactly one
    // bit from each pair. Draws of 1 and 0, for example, give 2 | 4 = 6.
    const long a = lrand48() % 2;
    const long b = lrand48() % 2 + 2;
    // The remainder gives 0 to 19 tenths. The product is formed in double and then narrowed,
    // because the speeds are compared exactly below and a float product could differ in the last
    // bit.
    const float mx = static_cast<float>(static_cast<double>(lrand48() % 20) * 0.1);
    const float my = static_cast<float>(static_cast<double>(lrand48() % 20) * 0.1);
    const int32_t direction = (1 << a) | (1 << b);

    srand48(12345);
    ZuTouchItemMove* move = makeMove(ct::Rect(0, 0, 600, 600));
    const ct::Vec2 born = position->getPosition();

    move->update(1.0f / 60);
    // Speeds start at zero, so this frame is spent on choosing them. The unchanged position is
    // still reported to the delegate.
    EXPECT_EQ(position->getPosition(), born);
    EXPECT_EQ(position->getMoveDirection(), direction);
    EXPECT_EQ(position->getSpeedX(), (direction & MoveLeft) ? -mx : mx);
    EXPECT_EQ(position->getSpeedY(), (direction & MoveUp) ? my : -my);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"update"}));

    // With both speeds at zero the next update would draw again instead of stepping, so there
    // would be no step to check.
    if (std::fabs(mx) > 0 || std::fabs(my) > 0) {
        const ct::Vec2 speed(position->getSpeedX(), position->getSpeedY());
        move->update(0.5f);  // the speed is per frame: dt plays no part
        EXPECT_EQ(position->getPosition(), born + speed);
    }
}

TEST_F(TouchItemMoveTest, SpeedsComeInTenthsUpToOnePointNine) {
    // The zone is huge and the start is its middle, so no border interferes with the draws.
    ZuTouchItemMove* move = makeMove(ct::Rect(0, 0, 100000, 100000));
    for (int i = 0; i < 300; ++i) {
        // Resets the speeds to zero in each round; otherwise the second update would step with the
        // old speed and nothing new would be drawn.
        place(50000, 50000);
        move->update(1.0f / 60);
        for (float speed : {position->getSpeedX(), position->getSpeedY()}) {
            const double tenths = std::fabs(speed) * 10.0;
            ASSERT_LE(std::fabs(speed), 1.9f + 1e-6f);
            ASSERT_NEAR(tenths, std::round(tenths), 1e-4);
        }
        const int32_t direction = position->getMoveDirection();
        ASSERT_TRUE((direction & (MoveUp | MoveDown)) == MoveUp ||
                    (direction & (MoveUp | MoveDown)) == MoveDown);
        ASSERT_TRUE((direction & (MoveLeft | MoveRight)) == MoveLeft ||
                    (direction & (MoveLeft | MoveRight)) == MoveRight);
        // A drawn speed may be 0 with either direction bit set, so the sign is tied to the
        // direction only when the speed is not zero.
        ASSERT_EQ(position->getSpeedX() > 0, (direction & MoveRight) && position->getSpeedX() != 0);
        ASSERT_EQ(position->getSpeedY() < 0, (direction & MoveDown) && position->getSpeedY() != 0);
    }
}

TEST_F(TouchItemMoveTest, EdgeTestCountsLeftAndBottomBordersButNotRightAndTop) {
    // Zone (100, 200, 300, 400): borders at x = 100 and 400, y = 200 and 600.
    struct Case {
        const char* what;
        ct::Vec2 from;
        ct::Vec2 speed;
        bool moves;
    };
    // A step is taken when the new x is above 100 and at most 400, and the new y above 200 and at
    // most 600. The test looks at where the step ends: from 399.7 a step of 0.5 would reach 400.2
    // and is refused. Halves are exact in binary, so the border cases really land on the border.
    const Case cases[] = {
        {"0.3 points short of the right border, stepping 0.5", {399.7f, 300}, {0.5f, 0}, false},
        {"onto the right border exactly", {399.5f, 300}, {0.5f, 0}, true},
        {"onto the top border exactly", {200, 599.5f}, {0, 0.5f}, true},
        {"onto the left border exactly", {100.5f, 300}, {-0.5f, 0}, false},
        {"onto the bottom border exactly", {200, 200.5f}, {0, -0.5f}, false},
        {"well inside", {200, 300}, {1.5f, -1.5f}, true},
    };
    ZuTouchItemMove* move = makeMove(ct::Rect(100, 200, 300, 400));
    for (const Case& c : cases) {
        place(c.from.x, c.from.y, c.speed.x, c.speed.y);
        move->update(1.0f / 60);
        if (c.moves) {
            EXPECT_EQ(position->getPosition(), c.from + c.speed) << c.what;
            EXPECT_EQ(position->getSpeedX(), c.speed.x) << c.what;
        } else {
            EXPECT_EQ(position->getPosition(), c.from) << c.what;
        }
    }
}

TEST_F(TouchItemMoveTest, AnItemBackAtTheOriginIsPlacedAgain) {
    ZuTouchItemMove* move = makeMove(ct::Rect(100, 300, 50, 20));
    // The coordinates (0, 0) mark an unplaced item, whatever its speeds are. A character that
    // truly stood there would therefore be placed anew.
    place(0, 0, 1, 1);
    EXPECT_TRUE(move->needBornPosition());
    move->update(1.0f / 60);
    EXPECT_GE(position->getX(), 100);
    EXPECT_GE(position->getY(), 300);
}

TEST_F(TouchItemMoveTest, AFrameThatMayNotMoveChangesNothing) {
    ZuTouchItemMove* move = makeMove(ct::Rect(0, 0, 600, 600));
    place(100, 100, 1, 1);
    move->moveToDestination(point(300, 300), 0.5f);
    move->update(0.1f);
    const ct::Vec2 before = position->getPosition();
    const float elapsed = move->getDestinationMoveDuration();
    // Refused in the middle of a destination move, so the elapsed time is tested too: it must
    // stand still, or the walk would jump ahead once movement is allowed again.
    delegate.canMove = false;
    delegate.calls.clear();
    move->update(0.1f);
    EXPECT_EQ(position->getPosition(), before);
    EXPECT_EQ(move->getDestinationMoveDuration(), elapsed);
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(TouchItemMoveTest, FreeStandingDestinationArrivesTenPointsBelowItOnTime) {
    ZuTouchItemMove* move = makeMove(ct::Rect(0, 0, 600, 600));
    place(100, 100);
    ZuTouchItemPosition* target = point(400, 300);
    move->moveToDestination(target, 0.5f);
    EXPECT_TRUE(move->isDestinationMove());
    EXPECT_EQ(move->getStartPosition(), ct::Vec2(100, 100));
    EXPECT_EQ(move->getDestinationTotalDuration(), 0.5f);

    int frames = 0;
    // The frame limit turns a move that never arrives into a failed check instead of an endless
    // loop.
    while (move->isDestinationMove() && frames < 100) {
        move->update(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    // The aim is 10 points below the target, at (400, 290), so five steps of 0.1 seconds cover 60
    // points across and 38 up per step.
    EXPECT_EQ(position->getPosition(), ct::Vec2(400, 290));
    // The arrival is reported before the frame's final position is stored and reported.
    ASSERT_GE(delegate.calls.size(), 2u);
    EXPECT_EQ(delegate.calls[delegate.calls.size() - 2], "done");
    EXPECT_EQ(delegate.calls.back(), "update");
    // During the callback the position is still that of the fourth frame, about (340, 252). A
    // delegate that needs the final place has to wait for the update that follows.
    EXPECT_NE(delegate.doneAt, ct::Vec2(400, 290));
    // Arrival clears the elapsed time, start and destination. A leftover elapsed time would
    // shorten the next walk, since a new destination does not reset it.
    EXPECT_EQ(move->getDestinationMoveDuration(), 0);
    EXPECT_EQ(move->getStartPosition(), ct::Vec2(0, 0));
    EXPECT_EQ(move->getDestinationPosition(), nullptr);
    EXPECT_EQ(target->getMoveDirection(), MoveLeft);  // the target turns to face the mover
}

TEST_F(TouchItemMoveTest, ANewDestinationStartsHereButKeepsTheElapsedTime) {
    ZuTouchItemMove* move = makeMove(ct::Rect(0, 0, 600, 600));
    place(100, 100);
    move->moveToDestination(point(500, 110), 1.0f);
    move->update(0.25f);
    // A quarter of the way from (100, 100) to the aim at (500, 100).
    ASSERT_EQ(position->getPosition(), ct::Vec2(200, 100));
    // Sent elsewhere mid-way: from here, with a quarter of a second already gone.
    move->moveToDestination(point(200, 410), 1.0f);
    EXPECT_EQ(move->getStartPosition(), ct::Vec2(200, 100));
    move->update(0.25f);
    EXPECT_EQ(move->getDestinationMoveDuration(), 0.5f);
    // Half of the second has passed, so half of the way from (200, 100) to the aim at (200, 400)
    // is covered at once. Had the time restarted at zero, y would be 175.
    EXPECT_EQ(position->getPosition(), ct::Vec2(200, 250));
}

TEST_F(TouchItemMoveTest, DestinationMoveOfNoDurationArrivesAtOnce) {
    // Neither value gives a usable fraction of elapsed to total time, so the move has to finish in
    // its first frame, with the usual order of callbacks.
    for (float duration : {0.0f, -1.0f}) {
        ZuTouchItemMove* move = makeMove(ct::Rect(0, 0, 600, 600));
        place(100, 100);
        // The delegate is shared by both rounds, so the calls of the first must be dropped.
        delegate.calls.clear();
        move->moveToDestination(point(250, 150), duration);
        move->update(1.0f / 60);
        EXPECT_FALSE(move->isDestinationMove()) << duration;
        EXPECT_EQ(position->getPosition(), ct::Vec2(250, 140)) << duration;
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{"done", "update"})) << duration;
    }
}

TEST_F(TouchItemMoveTest, WalkToAnItemEndsBesideItAndTurnsItAround) {
    // The target is a character 40 points wide, 100 points to the right.
    writeItem("target.plist", TouchItemStatusStop);
    // The target needs no world. It has to be a real character because the stopping distance comes
    // from the width of the position's owner.
    ZuTouchItem* target = ZuTouchItem::create("target.plist", nullptr);
    ASSERT_NE(target, nullptr);
    givePicture(target, 40, 60);
    target->getPosition()->setX(300);
    target->getPosition()->setY(200);
    // Facing away from the mover at the start, so the turn to the left at the end is a visible
    // change.
    target->getPosition()->setMoveDirection(MoveRight);

    ZuTouchItemMove* move = makeMove(ct::Rect(0, 0, 600, 600));
    place(200, 200);
    move->moveToDestination(target->getPosition(), 0.5f);
    int frames = 0;
    while (move->isDestinationMove() && frames < 100) {
        move->update(1.0f / 60);
        ++frames;
        if (move->isDestinationMove()) {
            // The aim lies 10 points lower, yet the direction is plain MoveRight: a walk to a
            // destination faces sideways and sets no vertical bit.
            EXPECT_EQ(position->getMoveDirection(), MoveRight);
        }
    }
    // Aimed at 24 points (0.6 of the width) left of the target and 10 below it, arrived once
    // within 5 points of there.
    EXPECT_LE(frames, 30);
    EXPECT_LT(position->getPosition().distance(ct::Vec2(300 - 24, 190)), 5);
    EXPECT_LE(position->getX(), 300 - 24);
    EXPECT_EQ(target->getPosition()->getMoveDirection(), MoveLeft);
}

TEST_F(TouchItemMoveTest, WalkFollowsATargetThatMoves) {
    ZuTouchItemMove* move = makeMove(ct::Rect(0, 0, 600, 600));
    place(300, 300);
    ZuTouchItemPosition* target = point(100, 320);
    move->moveToDestination(target, 0.5f);
    move->update(0.1f);
    EXPECT_EQ(position->getMoveDirection(), MoveLeft);
    // Changed through the same object the move was given, without a new call to moveToDestination.
    // The aim has to be read from it again while walking, or the walk would end at (100, 310).
    target->setX(50);
    target->setY(400);
    while (move->isDestinationMove()) {
        move->update(0.1f);
    }
    EXPECT_EQ(position->getPosition(), ct::Vec2(50, 390));
    EXPECT_EQ(target->getMoveDirection(), MoveRight);  // the mover came from its right
}

}  // namespace
