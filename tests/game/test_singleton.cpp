// The holder of a class's current instance: it keeps the latest one alive and only that one.
#include <gtest/gtest.h>

#include "Singleton.h"
#include "ct/base/ref.h"

namespace {

// A counted object standing in for the top bar.
class Holder : public ct::Ref, public Singleton<Holder> {};

TEST(SingletonTest, HoldsAReferenceToTheLatestInstanceOnly) {
    EXPECT_EQ(Singleton<Holder>::getInstance(), nullptr);
    auto* first = new Holder;
    auto* second = new Holder;
    Singleton<Holder>::setInstance(first);
    Singleton<Holder>::setInstance(first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    Singleton<Holder>::setInstance(second);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_EQ(Holder::getInstance(), second);
    first->release();
    second->release();
    EXPECT_EQ(Holder::getInstance(), second) << "the holder keeps the last one alive";
    EXPECT_EQ(second->getReferenceCount(), 1u);
    Singleton<Holder>::setInstance(nullptr);
}

}  // namespace
