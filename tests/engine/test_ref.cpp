/*
 * Checks the life of reference-counted objects by counting destructor runs and reading reference
 * counts at each step. A new object starts with one reference, which is released by hand, handed
 * to the autorelease pool or adopted by a smart pointer. The pool is a single shared instance, so
 * tests that look at its size rely on earlier ones having drained it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ct/base/ref.h"

namespace ct {
namespace {

// Adds one to the caller's counter when destroyed. The counter isn't owned and must outlive the
// object; with null nothing is counted.
class Tracked : public Ref {
  public:
    explicit Tracked(int* destroyed = nullptr) : _destroyed(destroyed) {}
    ~Tracked() override {
        if (_destroyed) {
            ++*_destroyed;
        }
    }
    RefPtr<Tracked> child;  // released, and maybe destroyed, when this one goes

  private:
    int* _destroyed;
};

class FailingInit : public Ref {
  public:
    // Shared by all objects of the class and kept between tests, so a test sets it to 0 before
    // counting.
    static inline int destroyed = 0;
    ~FailingInit() override { ++destroyed; }
    bool init() { return false; }
};

// Two init functions; each notes that it ran, with what, and fails on a negative value.
class TwoInits : public Ref {
  public:
    static inline int destroyed = 0;
    ~TwoInits() override { ++destroyed; }
    bool init(int value) {
        ran = "init " + std::to_string(value);
        return value >= 0;
    }
    // Taking the unique_ptr by value means the argument has to be moved all the way from the
    // creating call.
    bool initWith(std::unique_ptr<int> value, const std::string& name) {
        ran = "initWith " + name + " " + std::to_string(*value);
        return *value >= 0;
    }
    std::string ran;
};

TEST(AutoreleasePool, DrainReleasesEachAutoreleasedReferenceOnce) {
    int destroyed = 0;
    auto* kept = new Tracked(&destroyed);
    kept->autorelease();
    kept->retain();  // someone else owns it too
    auto* dropped = new Tracked(&destroyed);
    dropped->autorelease();

    // The pool gives up one reference to each object: kept goes from 2 to 1 and lives, dropped
    // goes from 1 to 0.
    AutoreleasePool::getInstance().drain();

    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(destroyed, 2);
}

TEST(AutoreleasePool, ObjectsAutoreleasedWhileDrainingAreDrainedToo) {
    int destroyed = 0;
    auto* outer = new Tracked(&destroyed);
    auto* inner = new Tracked(&destroyed);
    // Adopting takes over the reference from new without adding one. The retain below makes the
    // second, which is the pool's to release. Draining drops that one, and the end of outer drops
    // the other, so inner is destroyed exactly once.
    outer->child = RefPtr<Tracked>::adopt(inner);
    inner->retain();
    inner->autorelease();  // the pool and outer both hold it
    outer->autorelease();

    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

TEST(RefPtr, OwnsOneReferenceAndFollowsAssignment) {
    int destroyed = 0;
    auto* a = new Tracked(&destroyed);
    {
        RefPtr<Tracked> first = RefPtr<Tracked>::adopt(a);
        RefPtr<Tracked> second = first;
        EXPECT_EQ(a->getReferenceCount(), 2u);
        // A move hands the reference over, so the count stays at 2 where the copy above raised it.
        RefPtr<Tracked> moved = std::move(second);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        first = nullptr;
        EXPECT_EQ(a->getReferenceCount(), 1u);
        RefPtr<Tracked>& alias = moved;
        // This is the last reference, so an assignment that released the old object before
        // retaining the new one would destroy it here.
        moved = alias;  // self-assignment keeps the object
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(CreateAutoreleased, FailedInitDestroysTheObjectAndAnswersNull) {
    FailingInit::destroyed = 0;
    EXPECT_EQ(createAutoreleased<FailingInit>(), nullptr);
    EXPECT_EQ(FailingInit::destroyed, 1);
    // A failed object must not stay in the pool either, or draining would release it a second
    // time.
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

TEST(CreateAutoreleased, RunsTheInitFunctionGivenOrInitWithTheArguments) {
    TwoInits::destroyed = 0;
    TwoInits* plain = createAutoreleased<TwoInits>(3);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->ran, "init 3");
    // A move-only argument goes through to the member function named first.
    TwoInits* named =
        createAutoreleased<TwoInits>(&TwoInits::initWith, std::make_unique<int>(5), "five");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->ran, "initWith five 5");
    // The single reference is the pool's, so the caller has to retain the object to keep it past
    // the next drain.
    EXPECT_EQ(named->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(named));

    EXPECT_EQ(createAutoreleased<TwoInits>(-1), nullptr);
    EXPECT_EQ(createAutoreleased<TwoInits>(&TwoInits::initWith, std::make_unique<int>(-1), "x"),
              nullptr);
    EXPECT_EQ(TwoInits::destroyed, 2) << "a failed init destroys its object at once";
    // Releases plain and named, the two that succeeded, which brings the count from 2 to 4.
    // Neither pointer may be used after this.
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(TwoInits::destroyed, 4);
}

}  // namespace
}  // namespace ct
