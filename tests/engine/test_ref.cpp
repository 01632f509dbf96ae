#include <gtest/gtest.h>

#include "engine/base/ref.h"

namespace ct {
namespace {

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
    static inline int destroyed = 0;
    ~FailingInit() override { ++destroyed; }
    bool init() { return false; }
};

TEST(AutoreleasePool, DrainReleasesEachAutoreleasedReferenceOnce) {
    int destroyed = 0;
    auto* kept = new Tracked(&destroyed);
    kept->autorelease();
    kept->retain();  // someone else owns it too
    auto* dropped = new Tracked(&destroyed);
    dropped->autorelease();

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
        RefPtr<Tracked> moved = std::move(second);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        first = nullptr;
        EXPECT_EQ(a->getReferenceCount(), 1u);
        RefPtr<Tracked>& alias = moved;
        moved = alias;  // self-assignment keeps the object
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(CreateAutoreleased, FailedInitDestroysTheObjectAndAnswersNull) {
    FailingInit::destroyed = 0;
    EXPECT_EQ(createAutoreleased<FailingInit>(), nullptr);
    EXPECT_EQ(FailingInit::destroyed, 1);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

}  // namespace
}  // namespace ct
