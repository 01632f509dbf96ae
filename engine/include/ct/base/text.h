#pragma once
// Small text helpers shared by the readers and writers of outside text (store, property lists,
// JSON answers): they must agree on what well-formed UTF-8 is.

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace ct {

// The length of the well-formed UTF-8 sequence that starts at `at` (1 for ASCII), or 0 when the
// bytes there are not one: overlong forms, surrogates, code points above U+10FFFF, truncation.
// When `codePoint` is given it receives the decoded value.
[[nodiscard]] std::size_t utf8SequenceLength(std::string_view text, std::size_t at,
                                             char32_t* codePoint = nullptr);

// ASCII letters lowered, every other byte as it is (keys and words are ASCII; locales stay out).
[[nodiscard]] std::string asciiLowercase(std::string_view text);

namespace detail {

// The floating-point std::to_chars and std::from_chars for a standard library without them (the
// web build's libc++ 13), from snprintf and strtod in the "C" locale: the same text and answers.
// Built everywhere, so that the native tests hold them to the library's.
enum class FloatLayout { Shortest, Fixed, Scientific };
std::to_chars_result fallbackToChars(char* first, char* last, float value, FloatLayout layout);
std::to_chars_result fallbackToChars(char* first, char* last, double value, FloatLayout layout);
std::from_chars_result fallbackFromChars(const char* first, const char* last, float& value);
std::from_chars_result fallbackFromChars(const char* first, const char* last, double& value);

}  // namespace detail

// std::to_chars of a float or double: the shortest text that reads back as the same value, in
// the shorter of fixed and scientific (fixed on a tie).
template <typename T>
[[nodiscard]] std::to_chars_result floatToChars(char* first, char* last, T value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return detail::fallbackToChars(first, last, value, detail::FloatLayout::Shortest);
#endif
}

// The same in the format given: fixed or scientific.
template <typename T>
[[nodiscard]] std::to_chars_result floatToChars(char* first, char* last, T value,
                                                std::chars_format format) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, format);
#else
    return detail::fallbackToChars(first, last, value,
                                   format == std::chars_format::fixed
                                       ? detail::FloatLayout::Fixed
                                       : detail::FloatLayout::Scientific);
#endif
}

// std::from_chars of a float or double (the general format).
template <typename T>
std::from_chars_result floatFromChars(const char* first, const char* last, T& value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return detail::fallbackFromChars(first, last, value);
#endif
}

// The whole of `text` as one number of type T in its plain decimal form (no surrounding space,
// no leading '+'); empty when it is not one or does not fit.
template <typename T>
[[nodiscard]] std::optional<T> parseNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = [&] {
        if constexpr (std::is_floating_point_v<T>) {
            return floatFromChars(text.data(), end, value);
        } else {
            return std::from_chars(text.data(), end, value);
        }
    }();
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace ct
