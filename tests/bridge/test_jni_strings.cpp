// Texts crossing into Java: UTF-8 to UTF-16 and back, with malformed input made visible.
#include <gtest/gtest.h>

#include <string>

#include "ct/jni/jni_strings.h"

namespace {

using ct::jni::utf16ToUtf8;
using ct::jni::utf8ToUtf16;

TEST(JniStringsTest, WellFormedTextRoundTrips) {
    for (const char* text : {"", "Confirm", "Ä ß é", "時間旅行", "😀 🇯🇵 🕰️", "a\0b",
                             "\xF4\x8F\xBF\xBF"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
    }
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(utf8ToUtf16(withNul), std::u16string(u"a\0b", 3));
    EXPECT_EQ(utf8ToUtf16("😀"), u"\xD83D\xDE00") << "a 4-byte character is a surrogate pair";
    EXPECT_EQ(utf8ToUtf16("€"), u"\x20AC");
}

TEST(JniStringsTest, MalformedUtf8BecomesOneReplacementPerBadSequence) {
    struct Case {
        const char* input;
        std::u16string expected;
    };
    const Case cases[] = {
        {"\x80", u"\xFFFD"},    // a lone continuation byte
        {"a\xC3", u"a\xFFFD"},  // truncated at the end
        {"\xE2\x82"
         "A",
         u"\xFFFD"
         u"A"},                                             // truncated before an ASCII byte
        {"\xC0\x80", u"\xFFFD\xFFFD"},                      // overlong NUL
        {"\xE0\x80\x80", u"\xFFFD\xFFFD\xFFFD"},            // overlong 3-byte form
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
        {"\xF5"
         "b",
         u"\xFFFD"
         u"b"},
        {"\xF0\x9F\x98", u"\xFFFD"},  // an emoji cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(utf8ToUtf16(c.input), c.expected);
    }
}

TEST(JniStringsTest, LoneSurrogatesFromJavaBecomeReplacements) {
    EXPECT_EQ(utf16ToUtf8(u"a\xD83D"
                          u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf16ToUtf8(u"\xDE00"), "\xEF\xBF\xBD");
}

}  // namespace
