// The JSON the driver, the recordings and `chronotap store dump` write, and the store values
// they read back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <sstream>

#include "driver_json.h"
#include "driver_recording.h"

namespace chronotap {
namespace {

using Json = nlohmann::ordered_json;
using Type = ct::KeyValueStore::Type;

// appendValue() adds to the end of its string, so each value gets a new one.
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
        // parse() throws on malformed text. Asking accept() first turns that into a failure that
        // prints the text.
        ASSERT_TRUE(Json::accept(written)) << written;
        const Json read = Json::parse(written);
        // nlohmann compares numbers by value, so -7 and -7.0 would count as equal; the type check
        // tells them apart. It covers the outermost value only: inside a map, a parsed unsigned 3
        // still equals the int 3.
        EXPECT_EQ(read.type(), expected.type()) << written;
        EXPECT_EQ(read, expected) << written;
    }
}

TEST(DriverJsonTest, NumbersAreTheShortestTextThatReadsBackAsTheSameNumber) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        double value;
        bool isFloat;  // written as the float it holds
        // Expected from appendNumber(), which drops the fraction of a whole number: 2.0 becomes 2.
        const char* number;
        // Expected from appendReal(), which keeps a whole number recognisable as a real: 2.0 stays
        // 2.0. Exponent forms such as 1e+20 need no added .0.
        const char* real;
    };
    const Case cases[] = {
        {0.7f, true, "0.7", "0.7"},  // not 0.699999988079071
        {2.0, false, "2", "2.0"},
        {640.0f, true, "640", "640.0"},
        {-0.5f, true, "-0.5", "-0.5"},
        {0.0, false, "0", "0.0"},
        {1001.05, false, "1001.05", "1001.05"},
        {0.1, false, "0.1", "0.1"},
        {1700000000.0, false, "1700000000", "1700000000.0"},  // a clock, not 1.7e+09
        {1e20f, true, "1e+20", "1e+20"},
        {1e-5, false, "1e-05", "1e-05"},
        {0.0001, false, "0.0001", "0.0001"},
        {std::nan(""), false, "null", "null"},
        {kInf, true, "null", "null"},
        {-kInf, false, "null", "null"},
    };
    for (const Case& c : cases) {
        std::string number;
        std::string real;
        // The cast back selects the float overload. Through the double overload 0.7f would be
        // written with the digits of its widened value, 0.699999988079071.
        if (c.isFloat) {
            json_text::appendNumber(number, static_cast<float>(c.value));
            json_text::appendReal(real, static_cast<float>(c.value));
        } else {
            json_text::appendNumber(number, c.value);
            json_text::appendReal(real, c.value);
        }
        EXPECT_EQ(number, c.number) << c.value;
        EXPECT_EQ(real, c.real) << c.value;
        // NaN and the infinities are written as null, which holds no number to read back.
        if (std::isfinite(c.value)) {
            const double read = Json::parse(real).get<double>();
            // Reading 0.7 gives the double 0.7, which differs from the widened 0.7f in `value`.
            // Narrowing the parsed number to float first makes the two equal again.
            EXPECT_EQ(c.isFloat ? static_cast<float>(read) : read, c.value) << real;
            EXPECT_TRUE(Json::parse(real).is_number_float()) << real;
        }
    }
}

TEST(DriverJsonTest, TheWriterSeparatesValuesAtEveryDepth) {
    // Starts with text already in it: the writer must append after the "> " and put no comma
    // before its first brace.
    std::string out = "> ";
    json_text::Writer writer(out);
    writer.beginObject().key("ok").boolean(true).key("calls").beginArray();
    writer.beginObject().key("args").beginArray().endArray().key("frame").integer(3).endObject();
    writer.beginObject().endObject().null().beginArray().real(1.0f).string("a\"b").endArray();
    writer.endArray().key("raw");
    // raw() hands out the target string for text that is already JSON. The writer still counts it
    // as the value of "raw", so the next key gets its comma: [7],"x".
    writer.raw() += "[7]";
    writer.key("x").number(0.5f).endObject();
    EXPECT_EQ(out, R"(> {"ok":true,"calls":[{"args":[],"frame":3},{},null,[1.0,"a\"b"]],)"
                   R"("raw":[7],"x":0.5})");
}

// Type and value are passed separately and not matched here, so a case has to name the type that
// fits its value.
ct::KeyValueStore::Entry entry(const char* key, Type type, ct::Value value) {
    return {key, type, std::move(value)};
}

TEST(StoreJsonTest, EntriesOfEveryTypeReadBackAsWritten) {
    const std::pair<ct::KeyValueStore::Entry, const char*> cases[] = {
        {entry("on", Type::Bool, true), R"({"key":"on","type":"bool","value":true})"},
        {entry("off", Type::Bool, false), R"({"key":"off","type":"bool","value":false})"},
        {entry("zz", Type::Integer, 3), R"({"key":"zz","type":"int","value":3})"},
        {entry("low", Type::Integer, std::numeric_limits<int>::min()),
         R"({"key":"low","type":"int","value":-2147483648})"},
        {entry("high", Type::Integer, std::numeric_limits<int>::max()),
         R"({"key":"high","type":"int","value":2147483647})"},
        {entry("volume", Type::Float, 0.7f), R"({"key":"volume","type":"float","value":0.7})"},
        {entry("whole", Type::Float, 2.0f), R"({"key":"whole","type":"float","value":2})"},
        {entry("tiny", Type::Float, 1e-7f), R"({"key":"tiny","type":"float","value":1e-07})"},
        {entry("say \"hi\"", Type::String, "a\\b\n\x01\xC3\xA9"),
         R"({"key":"say \"hi\"","type":"string","value":"a\\b\n\u0001é"})"},
        {entry("", Type::String, ""), R"({"key":"","type":"string","value":""})"},
    };
    // Takes an entry the whole way round: entry to text, text to JSON, the type name back to a
    // Type, and the JSON value back to a Value of that type.
    for (const auto& [stored, expected] : cases) {
        std::string out;
        json_text::Writer writer(out);
        writeStoreEntry(writer, stored);
        EXPECT_EQ(out, expected);

        const Json json = Json::parse(out);
        const auto type = ct::parseStoreType(json["type"].get<std::string>());
        // An empty optional is unequal to any Type, so an unknown name stops here, before `*type`
        // is read below.
        ASSERT_EQ(type, stored.type) << out;
        const auto value = storeValueOf(*type, json["value"]);
        ASSERT_TRUE(value.has_value()) << out;
        EXPECT_EQ(*value, stored.value) << out;
        // The whole float 2.0f is written as 2, which looks like an integer. The stored type must
        // bring it back as a float, so the type is checked as well as the value.
        EXPECT_EQ(value->getType(), stored.value.getType()) << out;
    }
}

TEST(StoreJsonTest, ValuesThatDoNotFitTheirTypeAreRefused) {
    const std::pair<Type, const char*> cases[] = {
        {Type::Integer, "2147483648"},
        {Type::Integer, "-2147483649"},
        {Type::Integer, "18446744073709551615"},  // not -1
        {Type::Integer, "1.5"},
        {Type::Integer, "\"1\""},
        {Type::Bool, "1"},
        {Type::Bool, "\"true\""},
        {Type::Float, "null"},  // how a NaN or an infinity was written
        {Type::Float, "\"0.5\""},
        {Type::Float, "1e300"},  // beyond a float: it would be stored as an infinity
        {Type::Float, "-3.5e38"},
        {Type::String, "3"},
        {Type::String, "[]"},
    };
    // The integer rows lie one step outside the int range, whose ends read back in the test above.
    // -3.5e38 is an ordinary double but just past the largest float, about 3.4e38.
    for (const auto& [type, text] : cases) {
        EXPECT_FALSE(storeValueOf(type, Json::parse(text)).has_value())
            << text << " as " << ct::toString(type);
    }
    // Writing a NaN succeeds and gives null, and the table above shows null refused as a float:
    // such a value can be dumped but not read back.
    std::string written;
    appendStoreValue(written, entry("nan", Type::Float, std::nanf("")));
    EXPECT_EQ(written, "null");
}

TEST(StoreJsonTest, AnUntypedValueIsStoredAsItsJsonKind) {
    // Goes by how the JSON is written, not by whether it fits. 4294967296 is an Integer although
    // it exceeds an int, and 3.0 and 1e3 are Floats although they are whole.
    const std::pair<const char*, std::optional<Type>> cases[] = {
        {"false", Type::Bool},  {"-3", Type::Integer}, {"4294967296", Type::Integer},
        {"3.0", Type::Float},   {"1e3", Type::Float},  {"\"3\"", Type::String},
        {"null", std::nullopt}, {"[1]", std::nullopt}, {"{}", std::nullopt},
    };
    for (const auto& [text, type] : cases) {
        EXPECT_EQ(storeTypeOf(Json::parse(text)), type) << text;
    }
}

TEST(StoreJsonTest, ARecordingsStoreIsCheckedEntryByEntry) {
    // Wraps a store array in an otherwise complete one-line header that carries this build's own
    // id, so the store is the part that varies between calls.
    auto parse = [](const std::string& store, std::string& error) {
        std::istringstream in(R"({"chronotap_recording":1,"build":")" + std::string(buildId()) +
                              R"(","clock":1000.0,"frame_size":[720,1280],"start":"launch",)"
                              R"("store":)" +
                              store + R"(,"java":"driver"})");
        return parseRecording(in, "r.jsonl", error);
    };
    std::string error;
    const auto read =
        parse(R"([{"key":"b","type":"bool","value":true},{"key":"f","type":"float","value":2},)"
              R"({"key":"i","type":"int","value":-4},{"key":"s","type":"string","value":"x"}])",
              error);
    ASSERT_TRUE(read.has_value()) << error;
    // In the order of the entries above. The float entry was given as 2 without a fraction and has
    // to come back as 2.0f.
    const std::vector<ct::Value> values = {true, 2.0f, -4, "x"};
    ASSERT_EQ(read->header.store.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(read->header.store[i].value, values[i]) << i;
    }

    // Type names must match exactly: "integer" is refused where "int" is meant. The first row also
    // pins the place in the message, file and line; the others pin the offending value as it was
    // written.
    const std::pair<const char*, const char*> refused[] = {
        {R"([{"key":"k","type":"integer","value":1}])", "r.jsonl:1: store key 'k': unknown type"},
        {R"([{"key":"k","type":"int","value":2147483648}])", "2147483648 is not a int"},
        {R"([{"key":"k","type":"bool","value":"yes"}])", "\"yes\" is not a bool"},
        {R"([{"key":"k","type":"float","value":null}])", "null is not a float"},
        {R"([{"key":"k","type":"float","value":1e39}])", "is not a float"},
    };
    for (const auto& [store, part] : refused) {
        EXPECT_FALSE(parse(store, error).has_value()) << store;
        EXPECT_NE(error.find(part), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace chronotap
