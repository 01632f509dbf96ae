/*
 * Runs the UTF-8 decoder over a table of well-formed and malformed byte sequences, and checks that
 * lowercasing changes ASCII letters and nothing else.
 */
#include <gtest/gtest.h>

#include <string>

#include "ct/base/text.h"

namespace ct {
namespace {

struct Sequence {
    const char* name;
    std::string bytes;
    std::size_t length;  // 0: not well-formed
    char32_t codePoint;
};

TEST(TextTest, Utf8SequenceLengthAcceptsOnlyWellFormedSequences) {
    const Sequence cases[] = {
        {"ascii", "a", 1, U'a'},
        {"two bytes", "\xC3\xA9", 2, U'\u00E9'},
        {"three bytes", "\xE6\x97\xA5", 3, U'\u65E5'},
        {"four bytes (emoji)", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"overlong two", "\xC0\xAF", 0, 0},
        {"overlong three", "\xE0\x80\xAF", 0, 0},
        {"surrogate", "\xED\xA0\x80", 0, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"truncated", "\xE6\x97", 0, 0},
        {"lone continuation", "\x80", 0, 0},
    };
    for (const Sequence& c : cases) {
        char32_t codePoint = 0;
        EXPECT_EQ(utf8SequenceLength(c.bytes, 0, &codePoint), c.length) << c.name;
        // For a malformed sequence just the length 0 is checked, so nothing is promised about the
        // code point then.
        if (c.length != 0) {
            EXPECT_EQ(codePoint, c.codePoint) << c.name;
        }
    }
}

TEST(TextTest, AsciiLowercaseLeavesOtherBytesAlone) {
    // C3 89 is a capital E with acute, which has a lowercase form, yet its bytes must come back
    // unchanged.
    EXPECT_EQ(asciiLowercase("TRUE Yes \xC3\x89"), "true yes \xC3\x89");
}

}  // namespace
}  // namespace ct
