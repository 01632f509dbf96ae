#include "ct/base/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ct {

// `at` must lie inside the text, because the lead byte is read before any length check. On a 0
// result codePoint is left untouched.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at, char32_t* codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        if (codePoint != nullptr) {
            *codePoint = lead;
        }
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    // These bounds apply to the second byte only; later bytes just need the 10xxxxxx pattern.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, so they end in the 0 branch like stray
    // continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(at + k);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    if (codePoint != nullptr) {
        *codePoint = value;
    }
    return length;
}

std::string asciiLowercase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

namespace detail {
namespace {

float readBack(const char* text, char** end, float) {
    return std::strtof(text, end);
}

double readBack(const char* text, char** end, double) {
    return std::strtod(text, end);
}

// The next or previous decimal of the same number of digits as `scientific` ("d.ddde+x", with
// one digit before the point), laid out again the same way.
std::string stepLastDigit(const std::string& scientific, bool up) {
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (scientific[i] != '.') {
            digits += scientific[i];
        }
    }
    int exponent = std::atoi(scientific.c_str() + e + 1);
    std::size_t i = digits.size();
    while (i-- > 0) {
        if (up ? digits[i] != '9' : digits[i] != '0') {
            digits[i] = static_cast<char>(digits[i] + (up ? 1 : -1));
            break;
        }
        digits[i] = up ? '0' : '9';
    }
    if (up && digits[0] == '0') {
        // 9.99 up is 10.0: one more place before the point, the digit count kept.
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
    } else if (!up && digits[0] == '0') {
        // 1.00 down is 0.999: the same, a place lower.
        digits.erase(digits.begin());
        digits += '9';
        --exponent;
    }
    std::string text(1, digits[0]);
    if (digits.size() > 1) {
        text += '.';
        text.append(digits, 1);
    }
    return text + 'e' + std::to_string(exponent);
}

// The fewest significant digits that read back as `magnitude` (finite, not negative) and their
// decimal exponent: the digits d1 d2 ... stand for d1.d2... x 10^exponent. Of two candidates of as
// many digits the nearer wins; printf rounds the nearest, and the one on the other side of the
// value reads back where the gap below is the narrower one (at a power of two).
template <typename T>
std::string shortestDigits(T magnitude, int& exponent) {
    char text[40];
    std::string scientific;
    for (int digits = 1; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(magnitude));
        scientific = text;
        const T nearest = readBack(text, nullptr, T());
        if (nearest == magnitude) {
            break;
        }
        const std::string other = stepLastDigit(scientific, nearest < magnitude);
        if (readBack(other.c_str(), nullptr, T()) == magnitude) {
            scientific = other;
            break;
        }
    }
    const std::size_t e = scientific.find('e');
    exponent = std::atoi(scientific.c_str() + e + 1);
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (scientific[i] != '.') {
            digits += scientific[i];
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    return digits;
}

template <typename T>
std::to_chars_result fallbackToCharsOf(char* first, char* last, T value, FloatLayout layout) {
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += "inf";
    } else {
        const T magnitude = std::abs(value);
        int exponent = 0;
        const std::string digits = shortestDigits(magnitude, exponent);
        const int count = static_cast<int>(digits.size());
        std::string scientific(1, digits[0]);
        if (count > 1) {
            scientific += '.';
            scientific.append(digits, 1);
        }
        char exponentText[16];
        std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        scientific += exponentText;
        std::string fixed;
        if (exponent >= count - 1) {
            // A whole number: to_chars writes its exact digits, the nearest of the texts that long.
            char whole[400];
            std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
            fixed = whole;
        } else if (exponent >= 0) {
            fixed = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + '.' +
                    digits.substr(static_cast<std::size_t>(exponent) + 1);
        } else {
            fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        switch (layout) {
            case FloatLayout::Fixed:
                text += fixed;
                break;
            case FloatLayout::Scientific:
                text += scientific;
                break;
            case FloatLayout::Shortest:
                text += fixed.size() <= scientific.size() ? fixed : scientific;
                break;
        }
    }
    if (text.size() > static_cast<std::size_t>(last - first)) {
        return {last, std::errc::value_too_large};
    }
    return {std::copy(text.begin(), text.end(), first), std::errc()};
}

template <typename T>
std::from_chars_result fallbackFromCharsOf(const char* first, const char* last, T& value) {
    // from_chars takes no leading space or '+' and no hexadecimal form, which strtod would.
    const char* start = first + (first != last && *first == '-' ? 1 : 0);
    if (start == last ||
        std::string_view("0123456789.iInN").find(*start) == std::string_view::npos) {
        return {first, std::errc::invalid_argument};
    }
    std::string text(first, last);
    if (last - start >= 2 && start[0] == '0' && (start[1] == 'x' || start[1] == 'X')) {
        text.resize(static_cast<std::size_t>(start - first) + 1);
    }
    char* end = nullptr;
    const T result = readBack(text.c_str(), &end, T());
    const char* ptr = first + (end - text.c_str());
    if (ptr == first) {
        return {first, std::errc::invalid_argument};
    }
    const bool word = *start == 'i' || *start == 'I' || *start == 'n' || *start == 'N';
    if (!word) {
        // Out of range: a number too large for T, or one too small that is not zero.
        const char* mantissaEnd =
            std::find_if(start, ptr, [](char c) { return c == 'e' || c == 'E'; });
        const bool nonzero =
            std::any_of(start, mantissaEnd, [](char c) { return c >= '1' && c <= '9'; });
        if (std::isinf(result) || (result == 0 && nonzero)) {
            return {ptr, std::errc::result_out_of_range};
        }
    }
    value = result;
    return {ptr, std::errc()};
}

}  // namespace

std::to_chars_result fallbackToChars(char* first, char* last, float value, FloatLayout layout) {
    return fallbackToCharsOf(first, last, value, layout);
}

std::to_chars_result fallbackToChars(char* first, char* last, double value, FloatLayout layout) {
    return fallbackToCharsOf(first, last, value, layout);
}

std::from_chars_result fallbackFromChars(const char* first, const char* last, float& value) {
    return fallbackFromCharsOf(first, last, value);
}

std::from_chars_result fallbackFromChars(const char* first, const char* last, double& value) {
    return fallbackFromCharsOf(first, last, value);
}

}  // namespace detail
}  // namespace ct
