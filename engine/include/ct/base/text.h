#pragma once
// Small text helpers shared by the readers and writers of outside text (store, property lists,
// JSON answers): they must agree on what well-formed UTF-8 is.

#include <charconv>
#include <cstddef>
#include <optional>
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

// The whole of `text` as one number of type T in its plain decimal form (no surrounding space,
// no leading '+'); empty when it is not one or does not fit.
template <typename T>
[[nodiscard]] std::optional<T> parseNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace ct
