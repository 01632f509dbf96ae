/*
 * Checks the loosely typed Value: how it converts, how maps are read and how it copies. A table of
 * kinds goes through the lenient conversions, which give a default where nothing fits. The lookup
 * tests set the forgiving lookup(), which gives an empty value for an absent key, against
 * require(), which returns null and logs an error.
 */
#include <gtest/gtest.h>

#include "ct/base/value.h"
#include "support/engine_fixture.h"

namespace ct {
namespace {

struct ConversionCase {
    const char* name;
    Value value;
    int asInt;
    double asDouble;
    bool asBool;
    std::string asString;

    // Makes gtest print the case's name in a failure message instead of the struct's raw bytes.
    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
};

class ValueConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ValueConversion, IsLenient) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(c.value.asInt(), c.asInt);
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
    EXPECT_EQ(c.value.asBool(), c.asBool);
    EXPECT_EQ(c.value.asString(), c.asString);
}

// Reals are cut towards zero (-2.75 gives -2) and a huge one stops at INT32_MAX. The text "true"
// is true as a bool but 0 as a number. The names become part of the test names, so they hold
// letters alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueConversion,
    ::testing::Values(ConversionCase{"null", Value(), 0, 0, false, ""},
                      ConversionCase{"integer", Value(-7), -7, -7, true, "-7"},
                      ConversionCase{"real", Value(2.75), 2, 2.75, true, "2.75"},
                      ConversionCase{"negativeReal", Value(-2.75), -2, -2.75, true, "-2.75"},
                      ConversionCase{"boolTrue", Value(true), 1, 1, true, "true"},
                      ConversionCase{"numericText", Value("12"), 12, 12, true, "12"},
                      ConversionCase{"plainText", Value("abc"), 0, 0, false, "abc"},
                      ConversionCase{"trueText", Value("true"), 0, 0, true, "true"},
                      ConversionCase{"hugeReal", Value(1e30), INT32_MAX, 1e30, true, "1e+30"},
                      ConversionCase{"map", Value(ValueMap{{"a", Value(1)}}), 0, 0, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueLookup, AbsentKeyReadsAsEmptyValue) {
    const ValueMap map{{"present", Value(3)}};
    EXPECT_EQ(lookup(map, "present").asInt(), 3);
    const Value& absent = lookup(map, "absent");
    EXPECT_TRUE(absent.isNull());
    EXPECT_EQ(absent.asInt(), 0);
    EXPECT_FALSE(absent.asBool());
    EXPECT_EQ(absent.asString(), "");
    EXPECT_TRUE(absent.asValueMap().empty());
    EXPECT_TRUE(absent.asValueList().empty());
}

TEST(ValueLookup, StrictLookupReportsMissingAndMistypedKeysWithFileAndKey) {
    test::LogCapture log;
    const ValueMap map{{"count", Value(3)}, {"title", Value("2012")}, {"speed", Value(2)}};

    ASSERT_NE(require(map, "count", "world.plist", Value::Type::Integer), nullptr);
    EXPECT_NE(require(map, "speed", "world.plist", Value::Type::Real), nullptr)
        << "an integer is a fine real";
    // Nothing has been logged so far, so the two lines read below come from the two failures that
    // follow.
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(require(map, "bgm", "world.plist", Value::Type::String), nullptr);
    // asInt() would turn this text into 2012, but the strict lookup goes by the stored type and
    // refuses it.
    EXPECT_EQ(require(map, "title", "world.plist", Value::Type::Integer), nullptr);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("world.plist"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("'bgm'"), std::string::npos);
    EXPECT_NE(log.lines()[1].text.find("expected an integer, found a string"), std::string::npos);
}

TEST(Value, CopiesAreDeepAndIndependent) {
    Value original(ValueMap{{"list", Value(ValueList{Value(1), Value(2)})}});
    Value copy = original;
    // The change is made two levels down, where a copy sharing its nested list would alter the
    // original too.
    copy.asValueMap()["list"].asValueList().push_back(Value(3));
    EXPECT_EQ(lookup(original.asValueMap(), "list").asValueList().size(), 2u);
    EXPECT_EQ(lookup(copy.asValueMap(), "list").asValueList().size(), 3u);
    EXPECT_FALSE(original == copy);
}

}  // namespace
}  // namespace ct
