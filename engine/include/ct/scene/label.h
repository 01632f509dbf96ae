#pragma once

#include <string>
#include <vector>

#include "ct/scene/node.h"
#include "ct/scene/renderer.h"

namespace ct {

// Any font name that is not a font file resolves to this one (the "system font").
inline constexpr const char* SYSTEM_FONT_FILE = "fonts/DejaVuSans.ttf";

// How a text block is set: font, size, the box it wraps in, alignment.
struct TextStyle {
    std::string fontName;  // a .ttf/.otf file, or any other name for the system font
    float fontSize = 12;
    // Width > 0 wraps lines at that width; height > 0 fixes the box height (the text is aligned
    // in it and may overflow), height 0 follows the text.
    Size dimensions;
    TextAlignment horizontal = TextAlignment::Left;
    VerticalAlignment vertical = VerticalAlignment::Top;
};

// A laid-out block of text, measured with the font's real metrics.
struct TextBlock {
    std::vector<TextLine> lines;
    Size size;
    std::string fontPath;  // empty when no font could be opened (sizes are then estimated)
    float lineHeight = 0;
};

// The text of a node that shows text (a label, a text widget): the string, its style and the
// laid-out block, and the text's own colour. Every change lays the text out again and gives the
// owner the block's box as its content size. A negative box size counts as 0.
class TextLayout {
  public:
    TextLayout(Node& owner, float fontSize);
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Lays out again only when the text changes.
    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return _text; }
    void setFontName(const std::string& name);
    void setFontSize(float size);
    void setDimensions(const Size& dimensions);
    void setAlignment(TextAlignment horizontal, VerticalAlignment vertical);
    // Text and style at once, laid out once.
    void setText(const std::string& text, const TextStyle& style);
    [[nodiscard]] const TextStyle& getStyle() const { return _style; }
    [[nodiscard]] const TextBlock& getBlock() const { return _block; }
    // Multiplied with the owner's displayed colour and opacity when drawn.
    void setColor(const Color4B& color) { _color = color; }
    [[nodiscard]] const Color4B& getColor() const { return _color; }

    void relayout();
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) const;

  private:
    Node& _owner;
    std::string _text;
    TextStyle _style;
    Color4B _color;
    TextBlock _block;
};

// A node showing text. Its content size is the laid-out text's box.
class Label : public Node {
  public:
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font,
                                       float fontSize, const Size& dimensions = Size(),
                                       TextAlignment horizontal = TextAlignment::Left,
                                       VerticalAlignment vertical = VerticalAlignment::Top);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size(),
                                TextAlignment horizontal = TextAlignment::Left,
                                VerticalAlignment vertical = VerticalAlignment::Top);
    bool init() override;

    void setString(const std::string& text) { _layout.setString(text); }
    [[nodiscard]] const std::string& getString() const { return _layout.getString(); }
    [[nodiscard]] std::optional<std::string_view> getInspectorText() const override {
        return _layout.getString();
    }
    void setSystemFontName(const std::string& font) { _layout.setFontName(font); }
    [[nodiscard]] const std::string& getSystemFontName() const {
        return _layout.getStyle().fontName;
    }
    void setSystemFontSize(float size) { _layout.setFontSize(size); }
    [[nodiscard]] float getSystemFontSize() const { return _layout.getStyle().fontSize; }
    void setDimensions(float width, float height) { _layout.setDimensions({width, height}); }
    [[nodiscard]] const Size& getDimensions() const { return _layout.getStyle().dimensions; }
    void setWidth(float width) { setDimensions(width, getDimensions().height); }
    void setHorizontalAlignment(TextAlignment alignment) {
        _layout.setAlignment(alignment, getVerticalAlignment());
    }
    [[nodiscard]] TextAlignment getHorizontalAlignment() const {
        return _layout.getStyle().horizontal;
    }
    void setVerticalAlignment(VerticalAlignment alignment) {
        _layout.setAlignment(getHorizontalAlignment(), alignment);
    }
    [[nodiscard]] VerticalAlignment getVerticalAlignment() const {
        return _layout.getStyle().vertical;
    }
    void setAlignment(TextAlignment horizontal, VerticalAlignment vertical) {
        _layout.setAlignment(horizontal, vertical);
    }
    // Text and style at once, laid out once (a layout file sets them together).
    void setText(const std::string& text, const TextStyle& style) { _layout.setText(text, style); }
    [[nodiscard]] const TextStyle& getTextStyle() const { return _layout.getStyle(); }
    // The text's own colour, multiplied with the node's colour and opacity.
    void setTextColor(const Color4B& color) { _layout.setColor(color); }
    [[nodiscard]] const Color4B& getTextColor() const { return _layout.getColor(); }

    [[nodiscard]] const TextBlock& getTextBlock() const { return _layout.getBlock(); }
    [[nodiscard]] std::size_t getLineCount() const { return getTextBlock().lines.size(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  private:
    TextLayout _layout{*this, 12};
};

}  // namespace ct
