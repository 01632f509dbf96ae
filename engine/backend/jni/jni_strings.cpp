/*
 * Converts between UTF-8 and UTF-16 one code point at a time, and builds the JNI string functions
 * on those conversions. Lengths are passed explicitly throughout, so zero characters inside a text
 * survive.
 */
#include "ct/jni/jni_strings.h"

#include "ct/base/text.h"

namespace ct::jni {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // For example U+1F600 leaves 0xF600; its top ten bits, 0x3D, give 0xD83D and its low ten
        // bits, 0x200, give 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // For example U+20AC becomes E2 82 AC: the top four bits, then two groups of six.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: one to three bytes yield one unit, four bytes yield two, and a
    // replacement uses up at least one byte.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        const size_t length = utf8SequenceLength(utf8, i, &c);
        if (length != 0) {
            appendUtf16(out, c);
            i += length;
            continue;
        }
        // One replacement for the longest start of a sequence that some bytes could still
        // complete. Every byte after the second may be any continuation, so padding with 0x80
        // tells whether a start is one.
        size_t bad = 1;
        // For E2 82 41, the probe E2 82 80 80 is valid, so bad becomes 2; the probe E2 82 41 80 is
        // not, so the loop stops. One replacement stands for E2 82 and decoding resumes at 41.
        while (bad < 3 && i + bad < utf8.size()) {
            char probe[4] = {'\x80', '\x80', '\x80', '\x80'};
            utf8.copy(probe, bad + 1, i);
            if (utf8SequenceLength(std::string_view(probe, 4), 0) == 0) {
                break;
            }
            ++bad;
        }
        appendUtf16(out, kReplacement);
        i += bad;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // Reverses the split in appendUtf16: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra increment then skips the low half, which would otherwise count as
            // a lone surrogate.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

jstring newJavaString(JNIEnv* env, std::string_view utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                          static_cast<jsize>(units.size()));
}

// The text must not be null. GetStringRegion copies into our buffer, so nothing has to be released
// afterwards.
std::string javaStringText(JNIEnv* env, jstring text) {
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return utf16ToUtf8(units);
}

}  // namespace ct::jni
