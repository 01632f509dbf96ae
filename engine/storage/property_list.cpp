/*
 * Reads XML property lists into ValueMap trees and writes such trees back as XML. Reading goes
 * from file to text to a pugixml document, which Reader then walks recursively, turning elements
 * into Values; an unopenable file, malformed XML or an unexpected element is logged and gives an
 * empty map rather than a partial one. The scalar parsers report bad input as nullopt and leave
 * the message to Reader, which knows the node and so the line. Writing runs the other way:
 * writeValue builds a pugixml tree, writeString serialises it and writeFile moves the result into
 * place.
 */
#include "ct/storage/property_list.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "ct/base/log.h"
#include "ct/base/text.h"

namespace ct {
namespace {

// Deeper nesting is refused: the reader and Value's destructor both recurse.
constexpr int kMaxDepth = 200;

// The same four characters XML counts as white space. Compared directly, so neither the locale nor
// a negative char value matters, as they would with std::isspace.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns a view into the same characters, so the result is valid only as long as the caller's
// buffer.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// True for empty text too, which is why <true></true> is accepted like <true/>.
bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isSpace);
}

// CDATA counts as text everywhere in the reader, so <string><![CDATA[a<b]]></string> reads as a<b.
bool isText(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Not "quoted": for a std::string argument, lookup would take std::quoted where <iomanip> is
// reached (libc++ reaches it).
std::string quote(std::string_view text) {
    // Counted in bytes: a text of 41 bytes shows its first 40 and then the dots. Keeps a huge
    // value from flooding a log line.
    constexpr size_t kShown = 40;
    std::string result = "'";
    result.append(text.substr(0, kShown));
    if (text.size() > kShown) {
        result.append("...");
    }
    return result.append("'");
}

// Decimal or 0x hexadecimal with one optional sign and surrounding white space: " -0x10 " gives
// -16. Anything left over after the digits, or a value outside int64_t, gives nullopt.
std::optional<int64_t> parseInteger(std::string_view text) {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The length must exceed 2 so that a bare "0x" stays decimal; it then stops at the x with
    // input left over and is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Parsed as unsigned so that the most negative value fits.
    uint64_t magnitude = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, magnitude, base);
    // from_chars stops quietly at the first character it can't use, so "12a" is caught only by
    // comparing ptr with the end. It takes no sign for an unsigned type, so "--5" fails here as
    // well.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(INT64_MAX);
    if (negative) {
        if (magnitude > kMaxPositive + 1) {
            return std::nullopt;
        }
        // 2^63 has no positive int64_t counterpart, so it can't be converted and then negated like
        // the others; "-9223372036854775808" takes the INT64_MIN branch.
        return magnitude == kMaxPositive + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive) {
        return std::nullopt;
    }
    return static_cast<int64_t>(magnitude);
}

std::optional<double> parseReal(std::string_view text) {
    text = trim(text);
    // The leading plus is removed by hand, and a minus right behind it is refused; otherwise "+-1"
    // would reach the number parser as "-1".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    return parseNumber<double>(text);
}

// YYYY-MM-DDTHH:MM:SSZ, the form property lists use.
bool isDate(std::string_view text) {
    constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kPattern.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // A 'd' in the pattern demands a digit; any other pattern character must match exactly.
        if (kPattern[i] == 'd' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != kPattern[i]) {
            return false;
        }
    }
    // Reads two digits at a fixed position. Only valid after the loop above has proved the length
    // and the digits. For "2024-03-09T08:05:00Z", number(5) is 3 and number(8) is 9.
    auto number = [text](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int month = number(5);
    const int day = number(8);
    // Second 60 is let through, as a leap second has it.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && number(11) < 24 &&
           number(14) < 60 && number(17) <= 60;
}

// Gives the 6-bit value of a digit, or -1 for any other character. White space and '=' also give
// -1, so decodeBase64 has to deal with them before calling.
int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Base64 with whitespace anywhere and optional padding.
std::optional<std::string> decodeBase64(std::string_view text) {
    // Digits are shifted into `bits` six at a time; four of them make 24 bits, written out as
    // three bytes. `count` is the number of digits in the unfinished group, from 0 to 3 between
    // characters.
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (const char c : text) {
        if (isSpace(c)) {
            continue;
        }
        if (c == '=') {
            ++padding;
            continue;
        }
        const int digit = base64Digit(c);
        // Once a '=' has been seen, only more padding or white space may follow, so two padded
        // texts joined together, such as "TQ==TQ==", are refused.
        if (digit < 0 || padding > 0) {
            return std::nullopt;
        }
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        if (++count == 4) {
            bytes.push_back(static_cast<char>(bits >> 16));
            bytes.push_back(static_cast<char>(bits >> 8));
            bytes.push_back(static_cast<char>(bits));
            bits = 0;
            count = 0;
        }
    }
    // One leftover digit carries just 6 bits, less than a byte. Padding may be absent, but if
    // present it must complete the group: "TWE" and "TWE=" pass, "TWFu=" does not. The separate
    // limit of 2 is needed for "TWFu====", where 0 digits and 4 signs would also add up to 4.
    if (count == 1 || padding > 2 || (padding > 0 && count + padding != 4)) {
        return std::nullopt;
    }
    // Two digits hold 12 bits, one byte and 4 spare; three hold 18 bits, two bytes and 2 spare.
    // The spare bits are dropped. "TWE" has the digits 19, 22 and 4, so bits is 79236: shifted by
    // 10 it gives 77 ('M'), by 2 the low byte 97 ('a').
    if (count == 2) {
        bytes.push_back(static_cast<char>(bits >> 4));
    } else if (count == 3) {
        bytes.push_back(static_cast<char>(bits >> 10));
        bytes.push_back(static_cast<char>(bits >> 2));
    }
    return bytes;
}

// Always pads, so the length is a multiple of four: "M" becomes "TQ==" and empty input stays
// empty.
std::string encodeBase64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t comes before the shift; a negative char would otherwise be
        // sign-extended and overwrite the neighbouring bits.
        uint32_t bits = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            bits |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            bits |= static_cast<uint8_t>(bytes[i + 2]);
        }
        text.push_back(kDigits[(bits >> 18) & 63]);
        text.push_back(kDigits[(bits >> 12) & 63]);
        text.push_back(i + 1 < bytes.size() ? kDigits[(bits >> 6) & 63] : '=');
        text.push_back(i + 2 < bytes.size() ? kDigits[bits & 63] : '=');
    }
    return text;
}

// Whether `text` survives as XML character data: well-formed UTF-8 without the control
// characters XML 1.0 forbids, and without carriage returns, which readers turn into line feeds.
bool isXmlText(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const size_t length = utf8SequenceLength(text, i, &codePoint);
        // Length 0 is taken as malformed and must end the loop here, since `i` would never
        // advance. Carriage return is caught by the test for values below 0x20, having no
        // exception as tab and line feed do.
        if (length == 0 || (codePoint < 0x20 && codePoint != '\t' && codePoint != '\n') ||
            codePoint == 0xfffe || codePoint == 0xffff) {
            return false;
        }
        i += length;
    }
    return true;
}

int lineAt(std::string_view text, ptrdiff_t offset) {
    if (offset < 0) {
        return 1;
    }
    const size_t end = std::min(static_cast<size_t>(offset), text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + end, '\n'));
}

// Maps a parsed document onto values; stops at the first error, keeping its offset.
class Reader {
  public:
    // The source is kept as a view and must outlive the reader; the name is copied. The source is
    // used only to work out line numbers.
    Reader(std::string_view source, std::string_view name) : _source(source), _name(name) {}

    std::string error;
    // Stays -1 until fail() sets it.
    ptrdiff_t errorOffset = -1;

    // Accepts <plist> around a single <dict>, or a bare <dict> as the root. On false, `result` may
    // already hold some entries, so the caller must discard it.
    bool readDocument(const pugi::xml_document& document, ValueMap& result) {
        pugi::xml_node root;
        for (const pugi::xml_node& child : document.children()) {
            if (isText(child) && !isBlank(child.value())) {
                return fail(child, "text outside the root element");
            }
            if (child.type() == pugi::node_element) {
                if (root) {
                    return fail(child, "more than one root element");
                }
                root = child;
            }
        }
        if (!root) {
            return fail(document, "no root element");
        }
        if (std::strcmp(root.name(), "dict") == 0) {
            return readDict(root, result, 1);
        }
        if (std::strcmp(root.name(), "plist") != 0) {
            return fail(root,
                        "the root element is <" + std::string(root.name()) + ">, expected <plist>");
        }
        pugi::xml_node top;
        for (const pugi::xml_node& child : root.children()) {
            // Line breaks and indentation between tags arrive as text nodes, because readString
            // asks pugixml to keep them. Blank ones are therefore passed over and only real text
            // is an error.
            if (isText(child) && !isBlank(child.value())) {
                return fail(child, "text " + quote(child.value()) + " in <plist>");
            }
            if (child.type() == pugi::node_element) {
                if (top) {
                    return fail(child, "more than one value in <plist>");
                }
                top = child;
            }
        }
        if (!top) {
            return fail(root, "<plist> holds no value");
        }
        if (std::strcmp(top.name(), "dict") != 0) {
            return fail(
                top, "the top-level value is <" + std::string(top.name()) + ">, expected <dict>");
        }
        return readDict(top, result, 1);
    }

  private:
    std::string_view _source;
    std::string _name;

    // Returns false so that callers can write "return fail(...)". Each caller passes that false
    // straight up, so no later error overwrites the first.
    bool fail(const pugi::xml_node& node, std::string what) {
        error = std::move(what);
        errorOffset = node.offset_debug();
        return false;
    }

    // The element's text (text and CDATA joined, entities decoded); no child elements.
    bool textOf(const pugi::xml_node& node, std::string& text) {
        // Appends to `text`, which must come in empty. The content can be in several nodes, for
        // example when a comment or a CDATA section splits it.
        for (const pugi::xml_node& child : node.children()) {
            if (isText(child)) {
                text.append(child.value());
            } else if (child.type() == pugi::node_element) {
                return fail(child,
                            "<" + std::string(child.name()) + "> inside <" + node.name() + ">");
            }
        }
        return true;
    }

    // Moves `node` to the first element at or after it among its siblings (null when there is
    // none); text on the way is an error.
    bool skipToElement(pugi::xml_node& node, const char* container) {
        for (; node; node = node.next_sibling()) {
            if (node.type() == pugi::node_element) {
                return true;
            }
            if (isText(node) && !isBlank(node.value())) {
                return fail(node, "text " + quote(node.value()) + " in <" + container + ">");
            }
        }
        return true;
    }

    bool nextElement(pugi::xml_node& node, const char* container) {
        // Steps off the current node first; skipToElement alone would stay on an element it
        // already stands on.
        node = node.next_sibling();
        return skipToElement(node, container);
    }

    // Reads alternating <key> and value elements. At the top of the loop `child` is the next
    // element, expected to be a key, or null at the end; an empty <dict> never enters the loop.
    bool readDict(const pugi::xml_node& node, ValueMap& map, int depth) {
        // Checked before any child is read, so recursion ends here: the top-level dict has depth
        // 1, depth 200 is still read and 201 is refused.
        if (depth > kMaxDepth) {
            return fail(node, "containers nested deeper than " + std::to_string(kMaxDepth));
        }
        pugi::xml_node child = node.first_child();
        if (!skipToElement(child, "dict")) {
            return false;
        }
        while (child) {
            if (std::strcmp(child.name(), "key") != 0) {
                return fail(child, "<" + std::string(child.name()) + "> where <key> was expected");
            }
            std::string key;
            if (!textOf(child, key)) {
                return false;
            }
            // `child` moves on to the value next, while the messages below must point at the key.
            const pugi::xml_node keyNode = child;
            if (!nextElement(child, "dict")) {
                return false;
            }
            // A <key> can't serve as a value, so in <key>a</key><key>b</key> the error names a
            // rather than pairing the two.
            if (!child || std::strcmp(child.name(), "key") == 0) {
                return fail(keyNode, "key " + quote(key) + " has no value");
            }
            Value value;
            if (!readValue(child, value, depth)) {
                return false;
            }
            // Tested before the insertion, which replaces the earlier value without a sign and
            // moves `key` away, leaving nothing to print.
            if (map.count(key) != 0) {
                logLevel(LogLevel::Warning,
                         "%s:%d: property list: duplicate key %s; the later "
                         "value is used",
                         _name.c_str(), lineAt(_source, keyNode.offset_debug()),
                         quote(key).c_str());
            }
            map.insert_or_assign(std::move(key), std::move(value));
            if (!nextElement(child, "dict")) {
                return false;
            }
        }
        return true;
    }

    // Keeps document order. Unlike readDict it needs no pairing, so it can simply walk the
    // children; an empty <array> gives an empty list.
    bool readArray(const pugi::xml_node& node, ValueList& list, int depth) {
        if (depth > kMaxDepth) {
            return fail(node, "containers nested deeper than " + std::to_string(kMaxDepth));
        }
        for (const pugi::xml_node& child : node.children()) {
            if (isText(child)) {
                if (!isBlank(child.value())) {
                    return fail(child, "text " + quote(child.value()) + " in <array>");
                }
                continue;
            }
            if (child.type() != pugi::node_element) {
                continue;
            }
            Value value;
            if (!readValue(child, value, depth)) {
                return false;
            }
            list.push_back(std::move(value));
        }
        return true;
    }

    // `depth` is that of the enclosing container, so a nested dict or array is read at depth + 1.
    // Together with readDict and readArray this forms the recursion that kMaxDepth bounds.
    bool readValue(const pugi::xml_node& node, Value& value, int depth) {
        const std::string_view name = node.name();
        if (name == "dict") {
            ValueMap map;
            if (!readDict(node, map, depth + 1)) {
                return false;
            }
            value = Value(std::move(map));
            return true;
        }
        if (name == "array") {
            ValueList list;
            if (!readArray(node, list, depth + 1)) {
                return false;
            }
            value = Value(std::move(list));
            return true;
        }
        // The remaining elements hold only text. Containers had to be handled above, since textOf
        // refuses child elements.
        std::string text;
        if (!textOf(node, text)) {
            return false;
        }
        if (name == "string") {
            // Not trimmed, unlike numbers and dates: white space in a string is part of its value.
            value = Value(std::move(text));
        } else if (name == "integer") {
            const auto integer = parseInteger(text);
            if (!integer) {
                return fail(node, "<integer> " + quote(text) + " is not an integer in range");
            }
            value = Value(*integer);
        } else if (name == "real") {
            const auto real = parseReal(text);
            if (!real) {
                return fail(node, "<real> " + quote(text) + " is not a number");
            }
            value = Value(*real);
        } else if (name == "true" || name == "false") {
            if (!isBlank(text)) {
                return fail(node, "<" + std::string(name) + "> holds text " + quote(text));
            }
            value = Value(name == "true");
        } else if (name == "date") {
            const std::string_view date = trim(text);
            if (!isDate(date)) {
                return fail(node, "<date> " + quote(text) + " is not YYYY-MM-DDTHH:MM:SSZ");
            }
            // Kept as trimmed text. writeValue has no date case, so a date that is read and saved
            // again does not come back as <date>.
            value = Value(date);
        } else if (name == "data") {
            auto bytes = decodeBase64(text);
            if (!bytes) {
                return fail(node, "<data> " + quote(trim(text)) + " is not base64");
            }
            // The decoded bytes may include zeros or invalid UTF-8. When saved, they become <data>
            // again only if isXmlText refuses them; bytes that happen to be plain text go out as
            // <string>.
            value = Value(std::move(*bytes));
        } else {
            return fail(node, "unknown element <" + std::string(name) + ">");
        }
        return true;
    }
};

// Appends exactly one element to `parent` for any value, null included. The Map case relies on
// this: readDict needs one value element after each key.
void writeValue(pugi::xml_node parent, const Value& value) {
    switch (value.getType()) {
        case Value::Type::Map: {
            pugi::xml_node dict = parent.append_child("dict");
            for (const auto& [key, item] : value.asValueMap()) {
                dict.append_child("key")
                    .append_child(pugi::node_pcdata)
                    .set_value(key.data(), key.size());
                writeValue(dict, item);
            }
            break;
        }
        case Value::Type::List: {
            pugi::xml_node array = parent.append_child("array");
            for (const Value& item : value.asValueList()) {
                writeValue(array, item);
            }
            break;
        }
        case Value::Type::Bool:
            parent.append_child(value.asBool() ? "true" : "false");
            break;
        case Value::Type::Integer:
            parent.append_child("integer")
                .append_child(pugi::node_pcdata)
                .set_value(std::to_string(value.asInt64()).c_str());
            break;
        case Value::Type::Real: {
            char buffer[32];
            // One byte is held back for the terminator written next, which set_value needs because
            // it is given no length here.
            const auto result = floatToChars(buffer, buffer + sizeof buffer - 1, value.asDouble());
            *result.ptr = '\0';
            parent.append_child("real").append_child(pugi::node_pcdata).set_value(buffer);
            break;
        }
        case Value::Type::String: {
            const std::string text = value.asString();
            if (!isXmlText(text)) {
                // Bytes XML text cannot carry; <data> reads back as the same string.
                parent.append_child("data")
                    .append_child(pugi::node_pcdata)
                    .set_value(encodeBase64(text).c_str());
                break;
            }
            pugi::xml_node string = parent.append_child("string");
            // An empty string gets no text node; textOf finds no children on reading and yields ""
            // again.
            if (!text.empty()) {
                string.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
            }
            break;
        }
        case Value::Type::Null:
            // NOTE: null values have no form in a property list; they are written as "".
            parent.append_child("string");
            break;
    }
}

}  // namespace

// An empty result can mean a failure or an empty <dict>; only the log tells them apart.
ValueMap PropertyList::readFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in.is_open()) {
        logLevel(LogLevel::Error, "%s: cannot read property list: %s", fullPath.c_str(),
                 std::strerror(errno));
        return {};
    }
    // The extra parentheses around the first argument stop the line from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        logLevel(LogLevel::Error, "%s: cannot read property list: read error", fullPath.c_str());
        return {};
    }
    return readString(text, fullPath);
}

// `nameForErrors` only labels log messages and is not opened as a file. An empty map is returned
// on any error, as in readFile.
ValueMap PropertyList::readString(std::string_view xml, std::string_view nameForErrors) {
    const std::string name(nameForErrors);
    // substr stops at the end of the text, so input shorter than six bytes just compares unequal.
    if (xml.substr(0, 6) == "bplist") {
        logLevel(LogLevel::Error,
                 "%s: a binary property list; binary property lists are not supported (convert "
                 "it to XML, e.g. plutil -convert xml1)",
                 name.c_str());
        return {};
    }
    pugi::xml_document document;
    // Whitespace-only text is kept so that <string> </string> reads as " ".
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        logLevel(LogLevel::Error, "%s:%d: malformed property list: %s", name.c_str(),
                 lineAt(xml, parsed.offset), parsed.description());
        return {};
    }
    Reader reader(xml, name);
    ValueMap result;
    // Entries read before the error are dropped with `result`, so callers never see half a
    // property list.
    if (!reader.readDocument(document, result)) {
        logLevel(LogLevel::Error, "%s:%d: bad property list: %s", name.c_str(),
                 lineAt(xml, reader.errorOffset), reader.error.c_str());
        return {};
    }
    return result;
}

std::string PropertyList::writeString(const ValueMap& map) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    document.append_child(pugi::node_doctype)
        .set_value(
            "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = document.append_child("plist");
    plist.append_attribute("version") = "1.0";
    // Wrapping the map in a Value makes writeValue start in its Map case, which gives the
    // top-level <dict> that readDocument requires.
    writeValue(plist, Value(map));
    std::ostringstream out;
    // The indentation comes back as blank text nodes, which the reader passes over.
    document.save(out, "\t", pugi::format_indent);
    return out.str();
}

// On failure the temporary file is removed and the target keeps its former content. The process id
// in the temporary name keeps two processes saving the same target from writing into one file.
bool PropertyList::writeFile(const std::string& fullPath, const ValueMap& map) {
    // Written beside the target and renamed over it, so that a reader never sees half a file.
    const std::string temporary = fullPath + ".tmp-" + std::to_string(::getpid());
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << writeString(map);
        // Pushes buffered bytes out now, so that a full disk shows in the test below; left to the
        // destructor, the error would go unnoticed.
        out.flush();
        if (!out) {
            logLevel(LogLevel::Error, "%s: cannot write property list", fullPath.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        // Logged before the cleanup, since std::remove may change errno.
        logLevel(LogLevel::Error, "%s: cannot write property list: %s", fullPath.c_str(),
                 std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace ct
