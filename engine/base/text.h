#pragma once
// Small text helpers shared by the readers and writers of outside text (store, property lists,
// JSON answers): they must agree on what well-formed UTF-8 is.

#include <cstddef>
#include <string>
#include <string_view>

namespace ct {

// The length of the well-formed UTF-8 sequence that starts at `at` (1 for ASCII), or 0 when the
// bytes there are not one: overlong forms, surrogates, code points above U+10FFFF, truncation.
// When `codePoint` is given it receives the decoded value.
[[nodiscard]] std::size_t utf8SequenceLength(std::string_view text, std::size_t at,
                                             char32_t* codePoint = nullptr);

// ASCII letters lowered, every other byte as it is (keys and words are ASCII; locales stay out).
[[nodiscard]] std::string asciiLowercase(std::string_view text);

}  // namespace ct
