/*
 * Feeds property list text and files to the reader and compares the resulting dictionaries with
 * expected values, while a log capture counts what was reported. The contract checked throughout
 * is that a clean read logs nothing, and a failed one returns an empty dictionary with a log line
 * naming the source. Writing is tested by reading the result back, since the reader has been
 * checked on its own. A large generated corpus is compared through a canonical text form, which
 * keeps value types and exact bits apart.
 */
#include "ct/storage/property_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/engine_fixture.h"
#include "support/scratch_folder.h"

namespace ct {
namespace {

namespace fs = std::filesystem;

// The shapes real property lists come in: declaration, doctype, comments everywhere, CDATA,
// entities, nested containers, empty containers and every kind of value.
constexpr std::string_view kSample = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<!-- level table -->
<plist version="1.0">
<dict>
	<!-- a comment between entries -->
	<key>2012</key>
	<dict>
		<key>map</key>
		<string>world_2012.plist</string>
		<key>lock</key>
		<array/>
		<key>times</key>
		<array>
			<integer>10</integer>
			<integer> 20 </integer>
		</array>
		<key>LastLevelFlag</key>
		<false/>
	</dict>
	<key>speech</key>
	<string><![CDATA[Fish & <chips>]]>\nand &lt;more&gt; &amp; &#x263A;</string>
	<key>ratio</key>
	<real>-0.25</real>
	<key>big</key>
	<integer>-9223372036854775808</integer>
	<key>hex</key>
	<integer>0x1F</integer>
	<key>on</key>
	<true/>
	<key>when</key>
	<date>2015-10-21T07:28:00Z</date>
	<key>bytes</key>
	<data>
		SGVs
		bG8=
	</data>
	<key>empty</key>
	<dict/>
	<key>blank</key>
	<string> </string>
	<key>nested</key>
	<array><array><dict><key>deep</key><integer>3</integer></dict></array></array>
</dict>
</plist>
)";

// What the sample must read as. Spaces around the integer 20 are dropped, while the string of one
// space is kept. The \n in the sample is a backslash and an n, because the literal is raw, hence
// the doubled backslash here. The two lines of base64 join into "Hello", the date stays text, and
// hexadecimal 0x1F is 31.
ValueMap expectedSample() {
    return ValueMap{
        {"2012", Value(ValueMap{{"map", Value("world_2012.plist")},
                                {"lock", Value(ValueList{})},
                                {"times", Value(ValueList{Value(10), Value(20)})},
                                {"LastLevelFlag", Value(false)}})},
        {"speech", Value("Fish & <chips>\\nand <more> & \xe2\x98\xba")},
        {"ratio", Value(-0.25)},
        {"big", Value(INT64_MIN)},
        {"hex", Value(31)},
        {"on", Value(true)},
        {"when", Value("2015-10-21T07:28:00Z")},
        {"bytes", Value("Hello")},
        {"empty", Value(ValueMap{})},
        {"blank", Value(" ")},
        {"nested", Value(ValueList{Value(ValueList{Value(ValueMap{{"deep", Value(3)}})})})},
    };
}

TEST(PropertyList, ReadsRealWorldShapes) {
    test::LogCapture log;
    const ValueMap map = PropertyList::readString(kSample, "sample.plist");
    EXPECT_EQ(map, expectedSample());
    EXPECT_TRUE(log.lines().empty());
    // Pins the type as well as the value: the padded " 20 " must come back as an integer.
    EXPECT_EQ(map.at("2012").asValueMap().at("times").asValueList()[1].getType(),
              Value::Type::Integer);
}

TEST(PropertyList, ABareDictionaryIsAcceptedAsTheRoot) {
    const ValueMap map =
        PropertyList::readString("<dict><key>a</key><integer>1</integer></dict>", "bare.plist");
    EXPECT_EQ(map, (ValueMap{{"a", Value(1)}}));
    // An empty root dictionary is valid, so an empty result alone doesn't prove that a read
    // failed. The error tests look at the log too.
    EXPECT_TRUE(PropertyList::readString("<plist><dict/></plist>", "empty.plist").empty());
}

// One malformed list and the report it must cause.
struct BadCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* body;  // placed inside <plist>, on line 3
    // Text that must occur somewhere in the logged line, such as the offending value in quotes.
    const char* what;
    // Line of the whole document, counted from 1, that the log must name.
    int line;

    // GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class PropertyListErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(PropertyListErrors, GiveAnEmptyDictionaryAndOneLineWithFileLineAndWhat) {
    const BadCase& c = GetParam();
    const std::string xml =
        std::string("<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n") + c.body + "\n</plist>\n";
    test::LogCapture log;
    EXPECT_TRUE(PropertyList::readString(xml, "levels.plist").empty());
    // Stops the test here on a mismatch, since the lines below index the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0].text;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(line.find("levels.plist:" + std::to_string(c.line) + ":"), std::string::npos) << line;
    EXPECT_NE(line.find(c.what), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyListErrors,
    ::testing::Values(
        BadCase{"integerText", "<dict><key>a</key><integer>abc</integer></dict>", "'abc'", 3},
        BadCase{"integerFraction", "<dict><key>a</key><integer>1.5</integer></dict>", "'1.5'", 3},
        BadCase{"integerEmpty", "<dict><key>a</key><integer></integer></dict>", "<integer>", 3},
        BadCase{"integerOverflow",
                "<dict><key>a</key><integer>9223372036854775808</integer></dict>", "range", 3},
        BadCase{"integerDoubleSign", "<dict><key>a</key><integer>--1</integer></dict>", "'--1'", 3},
        BadCase{"realText", "<dict><key>a</key><real>fast</real></dict>", "'fast'", 3},
        BadCase{"trueWithText", "<dict><key>a</key><true>yes</true></dict>", "'yes'", 3},
        BadCase{"date", "<dict><key>a</key><date>2015-13-01T00:00:00Z</date></dict>", "<date>", 3},
        BadCase{"data", "<dict><key>a</key><data>SGVsbG8*</data></dict>", "base64", 3},
        BadCase{"dataPadding", "<dict><key>a</key><data>SGVsbG8==</data></dict>", "base64", 3},
        BadCase{"unknownElement", "<dict><key>a</key><number>1</number></dict>", "<number>", 3},
        BadCase{"keyWithoutValue", "<dict>\n<key>a</key>\n<key>b</key><true/></dict>", "no value",
                4},
        BadCase{"lastKeyWithoutValue", "<dict><key>a</key></dict>", "no value", 3},
        BadCase{"valueWithoutKey", "<dict><string>x</string></dict>", "<key>", 3},
        BadCase{"textInDict", "<dict>loose<key>a</key><true/></dict>", "'loose'", 3},
        BadCase{"textInArray", "<dict><key>a</key><array>1</array></dict>", "'1'", 3},
        BadCase{"elementInString", "<dict><key>a</key><string><b/></string></dict>", "<b>", 3},
        BadCase{"topLevelArray", "<array/>", "<array>", 3},
        BadCase{"twoValues", "<dict/>\n<dict/>", "more than one", 4},
        BadCase{"noValue", "", "no value", 2},
        BadCase{"unclosed", "<dict><key>a</key>\n<string>x</dict>", "malformed", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the whole document is wrong, so each text is passed as it is, without the wrapper the cases
// above use. Exactly one report must name the file.
TEST(PropertyList, AWrongRootAndAnEmptyTextAreErrors) {
    for (const char* xml : {"", "   \n", "<array/>", "<plist/>", "just text"}) {
        test::LogCapture log;
        EXPECT_TRUE(PropertyList::readString(xml, "odd.plist").empty()) << xml;
        EXPECT_EQ(log.count("odd.plist:"), 1) << xml;
    }
}

TEST(PropertyList, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    std::string xml = "<plist><dict><key>a</key>";
    // Deep enough that a reader recursing once per array without a limit would be likely to
    // overflow the stack. The tags are all balanced, so depth is the only thing to refuse.
    constexpr int kDepth = 100000;
    for (int i = 0; i < kDepth; ++i) {
        xml += "<array>";
    }
    for (int i = 0; i < kDepth; ++i) {
        xml += "</array>";
    }
    xml += "</dict></plist>";
    test::LogCapture log;
    EXPECT_TRUE(PropertyList::readString(xml, "deep.plist").empty());
    EXPECT_TRUE(log.contains("nested deeper"));
}

TEST(PropertyList, ADuplicateKeyKeepsTheLaterValueWithAWarning) {
    test::LogCapture log;
    const ValueMap map = PropertyList::readString(
        "<plist><dict><key>a</key><integer>1</integer>\n<key>a</key><integer>2</integer>"
        "</dict></plist>",
        "dup.plist");
    EXPECT_EQ(map, (ValueMap{{"a", Value(2)}}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.contains("dup.plist:2:"));
}

// Cut anywhere, a file either still reads completely (only trailing text was lost) or reads
// as empty with exactly one log line; it never crashes or reads half.
TEST(PropertyList, EveryTruncationOfASampleIsHandled) {
    const ValueMap full = expectedSample();
    // Size 0 gives an empty text, and the largest size drops only the final line break, which
    // still reads in full. Cuts inside a tag, an entity, a comment or a multi-byte sequence all
    // come up in between.
    for (size_t size = 0; size < kSample.size(); ++size) {
        test::LogCapture log;
        const ValueMap map = PropertyList::readString(kSample.substr(0, size), "cut.plist");
        // Emptiness can stand for failure here because the full sample has entries.
        if (map.empty()) {
            ASSERT_EQ(log.lines().size(), 1u) << size;
        } else {
            ASSERT_EQ(map, full) << size;
            ASSERT_TRUE(log.lines().empty()) << size;
        }
    }
}

// A failed read gives the same empty dictionary as an empty list, so the log line is what tells a
// caller which file was absent.
TEST(PropertyList, AMissingFileGivesAnEmptyDictionaryAndNamesTheFile) {
    test::LogCapture log;
    EXPECT_TRUE(PropertyList::readFile("/nonexistent/levelConfigration.plist").empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("/nonexistent/levelConfigration.plist"));
}

TEST(PropertyList, WrittenListsReadBackEqual) {
    // Picks values that are easily lost on the way: outer spaces, markup characters in a key, the
    // CDATA end mark, empty containers, and 0.1, which has no exact binary form. XML parsers turn
    // a carriage return and line feed into a line feed alone, and XML 1.0 has no way to write a
    // nul or most control characters. Since data elements read back as strings, those entries
    // still compare equal. The nul entry is given its length of 3, as a plain literal would end
    // after the a.
    const ValueMap map{
        {"text", Value(" <tag> & ]]> \"quotes\"\n\ttabbed ")},
        {"k<&>", Value(1)},
        {"negative", Value(-42)},
        {"real", Value(0.1)},
        {"whole real", Value(2.0)},
        {"flags", Value(ValueList{Value(true), Value(false)})},
        {"empty text", Value("")},
        {"empty list", Value(ValueList{})},
        {"empty dict", Value(ValueMap{})},
        {"nested", Value(ValueMap{{"inner", Value(ValueList{Value("a"), Value(3)})}})},
        {"unicode", Value("\xe5\xb9\xb4")},
        // Text that XML cannot carry as it is goes out as <data>.
        {"crlf", Value("one\r\ntwo")},
        {"nul", Value(std::string("a\0b", 3))},
        {"control", Value("\x01\x1f")},
        {"not utf-8", Value("\xff\xfe")},
        {"surrogate", Value("\xed\xa0\x80")},
    };
    const std::string text = PropertyList::writeString(map);
    test::LogCapture log;
    EXPECT_EQ(PropertyList::readString(text, "written.plist"), map) << text;
    EXPECT_TRUE(log.lines().empty());
}

TEST(PropertyList, WriteFileReplacesTheFileWhole) {
    const test::ScratchFolder dir("ct-plist");
    const std::string path = (dir / "saved.plist").string();
    // The temporary stream is closed at the end of this statement, so the old contents are on disk
    // before the write below.
    std::ofstream(path) << "old contents";

    const ValueMap map{{"a", Value(1)}, {"b", Value("two")}};
    ASSERT_TRUE(PropertyList::writeFile(path, map));
    EXPECT_EQ(PropertyList::readFile(path), map);
    // Exactly one entry may be left in the folder, so a write that goes through a temporary file
    // must not leave it behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    test::LogCapture log;
    // The parent folder doesn't exist. The write must fail with false and name the path in the
    // log, not create the folder.
    EXPECT_FALSE(PropertyList::writeFile((dir / "missing" / "x.plist").string(), map));
    EXPECT_TRUE(log.contains("missing/x.plist"));
}

// A value in the canonical text plist_corpus.py writes beside each list.
std::string canonical(const Value& value) {
    // Strings and keys are written as two lowercase digits per byte, so A becomes 41. Commas,
    // colons, brackets and line breaks inside them can't be mistaken for the format's own. Reading
    // each byte as unsigned keeps the shifted index within 0 to 15.
    auto hex = [](std::string_view bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string out;
        for (const unsigned char c : bytes) {
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
        return out;
    };
    switch (value.getType()) {
        case Value::Type::Bool:
            return value.asBool() ? "t" : "f";
        case Value::Type::Integer:
            return "i" + std::to_string(value.asInt64());
        // Reals are compared by their 64 bits, not by printed digits, so the smallest rounding
        // error and the sign of zero count. For example, -0.25 becomes rbfd0000000000000. The
        // buffer holds 16 digits and the terminating nul.
        case Value::Type::Real: {
            const double real = value.asDouble();
            uint64_t bits = 0;
            std::memcpy(&bits, &real, sizeof bits);
            char text[17];
            std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
            return std::string("r") + text;
        }
        case Value::Type::String:
            return "s" + hex(value.asString());
        case Value::Type::List: {
            std::string out = "[";
            for (const Value& item : value.asValueList()) {
                // A length above 1 means something already follows the opening bracket, so a comma
                // is due. A list of 1 and true gives [i1,t].
                out += (out.size() > 1 ? "," : "") + canonical(item);
            }
            return out + "]";
        }
        case Value::Type::Map: {
            std::string out = "{";
            for (const auto& [key, item] : value.asValueMap()) {
                // A key takes the same s prefix as a string value, so a map from a to 1 gives
                // {s61:i1}. Entries follow the map's own iteration order, which the expected text
                // has to match.
                out += (out.size() > 1 ? ",s" : "s") + hex(key) + ":" + canonical(item);
            }
            return out + "}";
        }
        case Value::Type::Null:
            break;
    }
    return "null";
}

// Lists written by another implementation (Python's plistlib, seeded, so every run reads the
// same 4,300), a fifth of them reshaped the way other tools write them, read back exactly.
TEST(PropertyList, ListsWrittenByAnotherWriterReadBackExactly) {
    const test::ScratchFolder dir("ct-plist-corpus");
    // Found beside this source file through the path the compiler was given, so the source folder
    // must be reachable when the test runs.
    const fs::path script = fs::path(__FILE__).parent_path() / "plist_corpus.py";
    constexpr int kCount = 4300;
    // The quotes keep paths with spaces in one piece for the shell. The script gets the target
    // folder and the number of lists to write there.
    const std::string command =
        "python3 '" + script.string() + "' '" + dir.string() + "' " + std::to_string(kCount);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int read = 0;
    for (int n = 0; n < kCount; ++n) {
        const fs::path path = dir / (std::to_string(n) + ".plist");
        // The expected text is one line, read by a single getline. A list without its expected
        // file fails the test.
        std::ifstream expectedFile(dir / (std::to_string(n) + ".expected"));
        std::string expected;
        ASSERT_TRUE(std::getline(expectedFile, expected)) << n;
        test::LogCapture log;
        const ValueMap map = PropertyList::readFile(path.string());
        ASSERT_EQ(canonical(Value(map)), expected) << path;
        // The first log line is read only when the assertion fails, which is when there is one.
        ASSERT_TRUE(log.lines().empty()) << path << ": " << log.lines()[0].text;
        ++read;
    }
    EXPECT_EQ(read, kCount);
}

TEST(PropertyList, ABinaryListIsRefusedAsNotSupported) {
    test::LogCapture log;
    static constexpr char kPacked[] = "bplist00\xd1\x01\x02Qa\x10\x01\x08\x0b\x0d";
    // The size of the array includes the literal's terminating nul, which isn't part of the list,
    // so one is taken off.
    const std::string binary(kPacked, sizeof(kPacked) - 1);
    EXPECT_TRUE(PropertyList::readString(binary, "packed.plist").empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("packed.plist"));
    EXPECT_TRUE(log.contains("binary property lists are not supported"));
}

}  // namespace
}  // namespace ct
