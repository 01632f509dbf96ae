/*
 * Checks the text helpers: UTF-8 decoding, ASCII lowercasing, and the fallback that turns
 * floating-point numbers into text and back. The UTF-8 and lowercase tests state their results
 * outright. The number tests run each input through the standard library as well as the fallback
 * and compare characters, end position and error code. They are compiled only where the library
 * announces its floating-point overloads.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "ct/base/text.h"

namespace ct {
namespace {

// One input with its expected result. The code point is compared only for well-formed input, so
// the rejected rows leave it at 0.
struct Sequence {
    const char* name;
    std::string bytes;
    std::size_t length;  // 0: not well-formed
    char32_t codePoint;
};

TEST(TextTest, Utf8SequenceLengthAcceptsOnlyWellFormedSequences) {
    // C3 A9 carries the bits 3 and 0x29, giving 3 * 64 + 41 = 0xE9. The overlong rows would both
    // decode to '/', which has a one-byte form, and the surrogate row to U+D800. A truncated
    // sequence must give 0, not the number of bytes present.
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
        if (c.length != 0) {
            EXPECT_EQ(codePoint, c.codePoint) << c.name;
        }
    }
}

TEST(TextTest, AsciiLowercaseLeavesOtherBytesAlone) {
    // The last two bytes are a capital letter outside ASCII. Its lowercase differs, but the bytes
    // must come back unchanged.
    EXPECT_EQ(asciiLowercase("TRUE Yes \xC3\x89"), "true yes \xC3\x89");
}

// The floating-point to_chars and from_chars of the web build's library are the fallback's; here
// it is held to the native library's in every layout (the reference needs its overloads).
#if defined(__cpp_lib_to_chars)
template <typename T>
void expectFallbackWritesAsToChars(T value) {
    using detail::FloatLayout;
    // The hexadecimal form shows the exact value, so neighbouring numbers get different labels
    // when a case fails.
    char label[64];
    std::snprintf(label, sizeof label, "%a", static_cast<double>(value));
    for (const FloatLayout layout :
         {FloatLayout::Shortest, FloatLayout::Fixed, FloatLayout::Scientific}) {
        // Large enough for the fixed layout of extreme doubles: the largest has 309 digits, and
        // 5e-324 takes 326 characters.
        char expected[512];
        // Without a format the library picks the shorter layout, such as "100" over "1e+02" but
        // "1e+10" over eleven digits. That choice cannot be asked for by a format, hence the
        // separate call.
        const auto wanted =
            layout == FloatLayout::Shortest
                ? std::to_chars(expected, expected + sizeof expected, value)
                : std::to_chars(expected, expected + sizeof expected, value,
                                layout == FloatLayout::Fixed ? std::chars_format::fixed
                                                             : std::chars_format::scientific);
        char actual[512];
        const auto got = detail::fallbackToChars(actual, actual + sizeof actual, value, layout);
        // Neither side writes a terminating zero, so the text ends at the returned pointer.
        EXPECT_EQ(std::string_view(actual, static_cast<std::size_t>(got.ptr - actual)),
                  std::string_view(expected, static_cast<std::size_t>(wanted.ptr - expected)))
            << label << ", layout " << static_cast<int>(layout);
        EXPECT_EQ(got.ec, wanted.ec) << label;
    }
}

TEST(TextTest, FloatToCharsFallbackWritesWhatToCharsWrites) {
    const float floats[] = {
        0.0f, -0.0f, 1.0f, -1.5f, 0.1f, 0.3f, 1.0f / 3, 4.35f, 720.5f, 100.0f, 1e10f, 1.5e-7f,
        1e-4f, 9.9999e-5f, 1e15f,
        123456789.0f,  // above 2^24: fixed writes the exact whole number, not ...790
        16777216.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        // Powers of two whose nearest decimal of the shortest length does not read back.
        0x1p-96f, 0x1p87f, 0x1p90f, std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN()};
    for (const float value : floats) {
        // The type matters: as a float 0.1f is written "0.1", but widened to double it would need
        // 0.10000000149011612.
        expectFallbackWritesAsToChars(value);
    }
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so that entry is really ...992.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              0.1,
                              0.3,
                              1.0 / 3,
                              2.0 / 3,
                              1e-4,
                              9.99999e-5,
                              1e15,
                              1e16,
                              1e21,
                              1e22,
                              1e23,  // its exact digits are one fewer: 99999999999999991611392
                              0x1p60,
                              123456789012345.67,
                              9007199254740993.0,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::denorm_min(),
                              0x1p-24,
                              0x1p-44,
                              0x1p89,
                              0x1p976,
                              0x1p-1017,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : doubles) {
        expectFallbackWritesAsToChars(value);
    }
    // Every power of two: the gap below is half the gap above there.
    for (int exponent = -149; exponent <= 127; ++exponent) {
        // Runs from the smallest subnormal float, 2^-149, to the largest power a float can hold,
        // 2^127. ldexp gives each one exactly.
        expectFallbackWritesAsToChars(std::ldexp(1.0f, exponent));
    }
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        expectFallbackWritesAsToChars(std::ldexp(1.0, exponent));
    }
}

TEST(TextTest, FloatToCharsFallbackReportsAShortBuffer) {
    char expected[4];
    // The text "1.5e-07" needs seven characters and the buffer has four. The library then reports
    // value_too_large and returns the end of the buffer. What it left inside is unspecified, so
    // only the error and the position are compared.
    const auto wanted = std::to_chars(expected, expected + sizeof expected, 1.5e-7);
    char actual[4];
    const auto got = detail::fallbackToChars(actual, actual + sizeof actual, 1.5e-7,
                                             detail::FloatLayout::Shortest);
    EXPECT_EQ(got.ec, wanted.ec);
    EXPECT_EQ(got.ptr - actual, wanted.ptr - expected);
}

template <typename T>
void expectFallbackReadsAsFromChars(std::string_view text) {
    // from_chars leaves its target alone when it fails. No input reads as -7, so this value shows
    // whether a failed call wrote anything.
    const T untouched = -7;
    T expected = untouched;
    const auto wanted = std::from_chars(text.data(), text.data() + text.size(), expected);
    T actual = untouched;
    const auto got = detail::fallbackFromChars(text.data(), text.data() + text.size(), actual);
    // The end position tells how much was read: "12abc" stops after 2 characters and "1,5" after
    // 1.
    EXPECT_EQ(got.ptr - text.data(), wanted.ptr - text.data()) << "'" << text << "'";
    EXPECT_EQ(got.ec, wanted.ec) << "'" << text << "'";
    // NaN never equals itself and its remaining bits may differ between libraries, so only being
    // NaN and the sign are compared.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << "'" << text << "'";
        EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << "'" << text << "'";
    } else {
        // Compares bytes because == would take -0 for 0.
        EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0)
            << "'" << text << "': " << actual << " for " << expected;
    }
}

// Every text is read in both widths, as their limits differ: 1e39 is too large for a float and
// ordinary for a double.
TEST(TextTest, FloatFromCharsFallbackReadsWhatFromCharsReads) {
    // 2e-324 and 3e-324 lie on either side of half the smallest double, about 2.47e-324. A leading
    // plus or space is not accepted, and "0x1p3" reads as 0 and stops at the x.
    const char* const texts[] = {
        "1.5",    "-0",       ".5",           "5.",      "1e",     "1e+",         "1.5E3",
        "00012",  "0.1",      "3.4028235e38", "1e400",   "-1e400", "1e-400",      "4e-320",
        "2e-324", "3e-324",   "1e39",         "1e-46",   "1e-45",  "0e999999999", "inf",
        "-inf",   "infinity", "Infinity",     "infinit", "nan",    "-nan",        "nan(123)",
        "nan(",   "0x1p3",    "-0x1p3",       "+1",      " 1",     ".",           "",
        "-",      "12abc",    "1,5"};
    for (const char* text : texts) {
        expectFallbackReadsAsFromChars<float>(text);
        expectFallbackReadsAsFromChars<double>(text);
    }
}
#endif

}  // namespace
}  // namespace ct
