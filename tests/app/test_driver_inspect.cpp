/*
 * Checks that a type name loses its leading namespaces but keeps those inside template arguments;
 * cutting ct::Holder<ct::Node> at its last :: would leave Node> instead of Holder<ct::Node>.
 */
#include <gtest/gtest.h>

#include "driver_inspect.h"

namespace chronotap {
namespace {

TEST(DriverInspectTest, TypeNamesDropNamespacesButKeepTemplateArguments) {
    const std::pair<const char*, const char*> cases[] = {
        {"ct::Sprite", "Sprite"},
        {"ZuWorld", "ZuWorld"},
        {"chronotap::(anonymous namespace)::Probe", "Probe"},
        {"ct::Holder<ct::Node>", "Holder<ct::Node>"},
        {"a::b::Pair<c::D, e::F<g::H> >", "Pair<c::D, e::F<g::H> >"},
    };
    for (const auto& [demangled, expected] : cases) {
        EXPECT_EQ(unqualifiedTypeName(demangled), expected) << demangled;
    }
}

}  // namespace
}  // namespace chronotap
