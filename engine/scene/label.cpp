/*
 * Turns a string and a style into positioned lines of text and draws them. layoutText finds the
 * font, wraps each paragraph, measures the lines and places them in the box. TextLayout keeps the
 * text, the style and the resulting block for one owner node, and gives that node the block's size
 * after each layout. Colour plays no part in layout: it is combined with the owner's displayed
 * colour at draw time. When no font can be opened, sizes are estimated and nothing is drawn.
 */
#include "ct/scene/label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include "ct/base/log.h"
#include "ct/base/text.h"
#include "ct/scene/font_metrics.h"
#include "ct/storage/file_search.h"
#include "engine/scene/detail/text_layout.h"

namespace ct {
namespace {

// Rounds to whole pixels from 1 to 1024. The negated comparison also sends NaN to 1.
int pixelSizeOf(float fontSize) {
    // Bounded: a font opened at an absurd size costs memory for nothing.
    if (!(fontSize >= 1)) {
        return 1;
    }
    return static_cast<int>(std::lround(std::min(fontSize, 1024.0f)));
}

bool isFontFile(std::string_view name) {
    for (std::string_view extension : {".ttf", ".otf", ".ttc", ".TTF", ".OTF"}) {
        if (name.size() > extension.size() && name.ends_with(extension)) {
            return true;
        }
    }
    return false;
}

// The error_code overload makes an unreadable path count as missing instead of throwing.
bool exists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Tries the search paths, then the resource directory from the environment, then a fixed system
// path; returns an empty string when all fail.
std::string systemFontPath() {
    FileSearch* search = FileSearch::getInstance();
    if (search->isFileExist(SYSTEM_FONT_FILE)) {
        return search->fullPathForFilename(SYSTEM_FONT_FILE);
    }
    // Tests and tools that set no search paths still measure with the real font.
    if (const char* res = std::getenv("CHRONOTAP_RES")) {
        std::string path = std::string(res) + "/" + SYSTEM_FONT_FILE;
        if (exists(path)) {
            return path;
        }
    }
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        if (exists(path)) {
            return path;
        }
    }
    return {};
}

// Byte length of the character starting at text[i]; a byte that starts no well-formed sequence
// counts as one character of its own.
std::size_t charLength(const std::string& text, std::size_t i) {
    return std::max<std::size_t>(1, utf8SequenceLength(text, i));
}

// A face of the installed font source at a label's size; null when there is none.
const FontFace* openFace(const std::string& fontPath, float fontSize) {
    FontMetrics* metrics = getFontMetrics();
    if (metrics == nullptr || fontPath.empty()) {
        return nullptr;
    }
    return metrics->open(fontPath, pixelSizeOf(fontSize));
}

// Measures with the font face when there is one. Otherwise each character counts as 0.6 of the
// font size and a line as 1.2 of it, rounded up: at size 16, a line is 20 high.
struct Measurer {
    const FontFace* face = nullptr;
    float fontSize = 0;

    float width(const std::string& text) const {
        if (text.empty()) {
            return 0;
        }
        if (face != nullptr) {
            if (const std::optional<float> measured = face->measureWidth(text)) {
                return *measured;
            }
        }
        // Counts characters, not bytes, so a multi-byte UTF-8 character is as wide as a plain
        // letter in the estimate.
        std::size_t chars = 0;
        for (std::size_t i = 0; i < text.size(); i += charLength(text, i)) {
            ++chars;
        }
        return 0.6f * fontSize * static_cast<float>(chars);
    }
    float lineHeight() const {
        return face != nullptr ? face->lineSkip() : std::ceil(1.2f * fontSize);
    }
};

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

// Greedy wrapping of one paragraph (no '\n' in it) at `width`.
void wrapParagraph(const std::string& paragraph, float width, const Measurer& measure,
                   std::vector<std::string>& out) {
    // An empty paragraph also leaves here, as an empty line, so blank lines in the text keep their
    // height.
    if (width <= 0 || measure.width(paragraph) <= width) {
        out.push_back(paragraph);
        return;
    }
    std::string line;
    std::size_t i = 0;
    while (i < paragraph.size()) {
        // The next word with the spaces before it.
        std::size_t end = i;
        while (end < paragraph.size() && paragraph[end] == ' ') {
            ++end;
        }
        while (end < paragraph.size() && paragraph[end] != ' ') {
            end += charLength(paragraph, end);
        }
        const std::string word = paragraph.substr(i, end - i);
        i = end;
        // The spaces before a word count towards the width. With 6 points per character and a
        // width of 32, "ab cd ef" keeps "ab cd" (30) on one line, and " ef" would make it 48, so
        // "ef" starts the next.
        if (measure.width(line + word) <= width) {
            line += word;
            continue;
        }
        std::string rest = word;
        if (!line.empty()) {
            // The spaces at the break are dropped; a run of spaces ending the paragraph leaves
            // nothing for the next line.
            const std::size_t first = word.find_first_not_of(' ');
            rest = first == std::string::npos ? std::string() : word.substr(first);
            out.push_back(trimRight(line));
            line.clear();
        }
        // A word wider than the box breaks between characters, at least one per line.
        while (measure.width(rest) > width) {
            // Taking one character without measuring it guarantees progress in a box narrower than
            // a character. In the end rest is empty, measures 0 and stops the loop.
            std::size_t fit = charLength(rest, 0);
            while (fit < rest.size()) {
                const std::size_t next = fit + charLength(rest, fit);
                if (measure.width(rest.substr(0, next)) > width) {
                    break;
                }
                fit = next;
            }
            out.push_back(rest.substr(0, fit));
            rest.erase(0, fit);
        }
        // The tail of a broken word opens the next line, and later words may still join it.
        line = rest;
    }
    if (!line.empty()) {
        out.push_back(trimRight(line));
    }
}

}  // namespace

// A name without a known font extension goes straight to the system font; a font file that cannot
// be found ends there too, after a warning.
std::string resolveFontPath(const std::string& fontName) {
    if (isFontFile(fontName)) {
        FileSearch* search = FileSearch::getInstance();
        if (search->isFileExist(fontName)) {
            return search->fullPathForFilename(fontName);
        }
        if (exists(fontName)) {
            return fontName;
        }
        logLevel(LogLevel::Warning, "font '%s' not found; using the system font", fontName.c_str());
    }
    // Once found, the path is kept for the rest of the run. A failed search leaves it empty, so
    // the next call searches again.
    static std::string system;
    if (system.empty()) {
        system = systemFontPath();
        if (system.empty()) {
            logLevel(LogLevel::Error, "system font '%s' not found; text sizes are estimated",
                     SYSTEM_FONT_FILE);
        }
    }
    return system;
}

float measureTextWidth(const std::string& fontPath, float fontSize, const std::string& text) {
    return Measurer{openFace(fontPath, fontSize), fontSize}.width(text);
}

TextBlock layoutText(const std::string& text, const TextStyle& style) {
    TextBlock block;
    block.fontPath = resolveFontPath(style.fontName);
    const Measurer measure{openFace(block.fontPath, style.fontSize), style.fontSize};
    // Clearing the path is what makes drawTextBlock skip this block, while its estimated size
    // still serves the owner's layout.
    if (measure.face == nullptr) {
        block.fontPath.clear();
    }
    block.lineHeight = measure.lineHeight();

    std::vector<std::string> texts;
    if (!text.empty()) {
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find('\n', start);
            // A '\n' at the very end yields one more, empty line: "a\n" gives two.
            wrapParagraph(text.substr(start, end == std::string::npos ? end : end - start),
                          style.dimensions.width, measure, texts);
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }

    float widest = 0;
    block.lines.reserve(texts.size());
    for (std::string& line : texts) {
        TextLine laid;
        // Measured before the string is moved out of line on the next step.
        laid.width = measure.width(line);
        laid.text = std::move(line);
        widest = std::max(widest, laid.width);
        block.lines.push_back(std::move(laid));
    }
    const float textHeight = block.lineHeight * static_cast<float>(block.lines.size());
    // A positive dimension fixes the box on that axis; zero lets the box fit the text. Lines
    // taller in total than a fixed box are all kept and run past it.
    block.size.width = style.dimensions.width > 0 ? style.dimensions.width : widest;
    block.size.height = style.dimensions.height > 0 ? style.dimensions.height : textHeight;

    // The upper edge of the first line, with y pointing up. In a box 100 high with two lines of
    // 20, it is 100 for top, 70 for centre and 40 for bottom alignment.
    float top = block.size.height;
    if (style.vertical == VerticalAlignment::Center) {
        top = block.size.height - (block.size.height - textHeight) / 2;
    } else if (style.vertical == VerticalAlignment::Bottom) {
        top = textHeight;
    }
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        TextLine& line = block.lines[i];
        float x = 0;
        if (style.horizontal == TextAlignment::Center) {
            x = (block.size.width - line.width) / 2;
        } else if (style.horizontal == TextAlignment::Right) {
            x = block.size.width - line.width;
        }
        // Each origin is the lower left corner of its line; in that centred case the lines sit at
        // y = 50 and 30.
        line.origin = {x, top - block.lineHeight * static_cast<float>(i + 1)};
    }
    return block;
}

// Integer division rounds down, and a displayed value of 255 leaves the node's own channel
// unchanged.
Color4B multiplyColor(const Color4B& own, const Color3B& displayed, uint8_t displayedOpacity) {
    return {static_cast<uint8_t>(own.r * displayed.r / 255),
            static_cast<uint8_t>(own.g * displayed.g / 255),
            static_cast<uint8_t>(own.b * displayed.b / 255),
            static_cast<uint8_t>(own.a * displayedOpacity / 255)};
}

void drawTextBlock(Renderer& renderer, const AffineTransform& nodeToWorld, const TextBlock& block,
                   float fontSize, const Color4B& color) {
    if (block.lines.empty() || block.fontPath.empty() || color.a == 0) {
        return;
    }
    renderer.drawText(nodeToWorld, block.lines, block.fontPath, fontSize, color);
}

// Nothing is laid out yet: the block stays at its defaults until a setter or relayout runs, as
// Label::init does.
TextLayout::TextLayout(Node& owner, float fontSize) : _owner(owner) {
    _style.fontSize = fontSize;
}

void TextLayout::setString(const std::string& text) {
    // Setting an unchanged text each frame costs only this comparison, not a new layout.
    if (text == _text) {
        return;
    }
    _text = text;
    relayout();
}

void TextLayout::setFontName(const std::string& name) {
    _style.fontName = name;
    relayout();
}

void TextLayout::setFontSize(float size) {
    _style.fontSize = size;
    relayout();
}

void TextLayout::setDimensions(const Size& dimensions) {
    // Negative dimensions become 0, which means unlimited.
    _style.dimensions = {std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height)};
    relayout();
}

void TextLayout::setAlignment(TextAlignment horizontal, VerticalAlignment vertical) {
    _style.horizontal = horizontal;
    _style.vertical = vertical;
    relayout();
}

// Replaces text and style together with a single layout, where separate setters would each run
// their own.
void TextLayout::setText(const std::string& text, const TextStyle& style) {
    _text = text;
    _style = style;
    _style.dimensions = {std::max(0.0f, style.dimensions.width),
                         std::max(0.0f, style.dimensions.height)};
    relayout();
}

// Has to run after any change to the text or the style, or the drawn lines go stale. It overwrites
// the owner's content size, so a size set by hand lasts only until the next layout.
void TextLayout::relayout() {
    _block = layoutText(_text, _style);
    _owner.setContentSize(_block.size);
}

void TextLayout::draw(Renderer& renderer, const AffineTransform& nodeToWorld) const {
    drawTextBlock(renderer, nodeToWorld, _block, _style.fontSize,
                  multiplyColor(_color, _owner.getDisplayedColor(), _owner.getDisplayedOpacity()));
}

Label* Label::create() {
    return createAutoreleased<Label>();
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextAlignment horizontal,
                                   VerticalAlignment vertical) {
    Label* label = create();
    label->setText(text, TextStyle{font, fontSize, dimensions, horizontal, vertical});
    return label;
}

// Needs no path of its own, since resolveFontPath tells font files from other names by their
// extension.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextAlignment horizontal,
                            VerticalAlignment vertical) {
    return createWithSystemFont(text, fontFile, fontSize, dimensions, horizontal, vertical);
}

bool Label::init() {
    if (!Node::init()) {
        return false;
    }
    // The label's position marks the middle of its text, so a text that grows spreads evenly to
    // all sides.
    setAnchorPoint({0.5f, 0.5f});
    _layout.relayout();
    return true;
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    _layout.draw(renderer, nodeToWorld);
}

}  // namespace ct
