/*
 * Values are written by appendValue and read back with nlohmann::json, which must give the paired
 * JSON in both kind and content.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "driver_json.h"

namespace chronotap {
namespace {

using Json = nlohmann::json;

std::string text(const ct::Value& value) {
    std::string out;
    json_text::appendValue(out, value);
    return out;
}

TEST(DriverJsonTest, ValuesKeepTheirShapeMapsAsObjectsAndListsAsArrays) {
    const std::vector<std::pair<ct::Value, Json>> cases = {
        {ct::Value(), nullptr},
        {ct::Value(true), true},
        {ct::Value(-7), -7},
        {ct::Value(0.7f), 0.7},
        {ct::Value("two words"), "two words"},
        {ct::Value(ct::ValueMap{}), Json::object()},
        {ct::Value(ct::ValueList{}), Json::array()},
        {ct::Value(ct::ValueMap{{"count", 3}, {"name", "girl"}}), {{"count", 3}, {"name", "girl"}}},
        {ct::Value(ct::ValueList{1, "a", false}), Json::array({1, "a", false})},
        // Nested both ways: a list in a map in a list.
        {ct::Value(ct::ValueList{ct::ValueMap{{"times", ct::ValueList{0.5f, 2}}}}),
         Json::array({{{"times", Json::array({0.5, 2})}}})},
    };
    for (const auto& [value, expected] : cases) {
        const std::string written = text(value);
        ASSERT_TRUE(Json::accept(written)) << written;
        const Json read = Json::parse(written);
        // Equality alone treats 1 and 1.0 as the same, so the kind is compared too. The integer
        // case is negative because a parsed 7 would be unsigned while the expected int is signed.
        EXPECT_EQ(read.type(), expected.type()) << written;
        // For 0.7f the text must read back as the double 0.7; the float widened to about
        // 0.69999999 would fail.
        EXPECT_EQ(read, expected) << written;
    }
}

}  // namespace
}  // namespace chronotap
