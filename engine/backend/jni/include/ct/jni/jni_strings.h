#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace ct::jni {

// Java strings are UTF-16. NewStringUTF expects modified UTF-8, which standard UTF-8 with
// 4-byte sequences (emoji) is not: some JVMs truncate such text, CheckJNI aborts on it. So texts
// cross as UTF-16 through NewString/GetStringRegion.

// Malformed input (a bad or truncated sequence, an overlong form, a surrogate code point, a value
// above U+10FFFF) becomes U+FFFD per maximal bad subsequence; nothing is dropped silently.
[[nodiscard]] std::u16string utf8ToUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
[[nodiscard]] std::string utf16ToUtf8(std::u16string_view utf16);

// The same crossings on a JNI environment: a new local reference for `utf8` (null when the JVM
// is out of memory, with its exception pending), and the text of a Java string.
[[nodiscard]] jstring newJavaString(JNIEnv* env, std::string_view utf8);
[[nodiscard]] std::string javaStringText(JNIEnv* env, jstring text);

}  // namespace ct::jni
