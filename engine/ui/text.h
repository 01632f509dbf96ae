#pragma once

#include <string>

#include "engine/scene/label.h"
#include "engine/ui/widget.h"

namespace ct::ui {

// A text widget: a label's text and layout as a widget (so it can take touches). Its content
// size is the text's box.
class Text : public Widget {
  public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool init() override;
    bool init(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return _text; }
    [[nodiscard]] std::optional<std::string_view> getInspectorText() const override {
        return _text;
    }
    void setFontSize(float size);
    [[nodiscard]] float getFontSize() const { return _style.fontSize; }
    void setFontName(const std::string& name);
    [[nodiscard]] const std::string& getFontName() const { return _style.fontName; }
    // Width > 0 wraps; height 0 follows the text.
    void setTextAreaSize(const Size& size);
    [[nodiscard]] const Size& getTextAreaSize() const { return _style.dimensions; }
    void setTextHorizontalAlignment(TextAlignment alignment);
    [[nodiscard]] TextAlignment getTextHorizontalAlignment() const { return _style.horizontal; }
    void setTextVerticalAlignment(VerticalAlignment alignment);
    [[nodiscard]] VerticalAlignment getTextVerticalAlignment() const { return _style.vertical; }
    void setTextColor(const Color4B& color) { _textColor = color; }
    // Text and style at once, laid out once (a layout file sets them together).
    void setText(const std::string& text, const TextStyle& style);
    [[nodiscard]] const TextStyle& getTextStyle() const { return _style; }
    [[nodiscard]] const Color4B& getTextColor() const { return _textColor; }

    [[nodiscard]] const TextBlock& getTextBlock() const { return _block; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  private:
    void relayout();

    std::string _text;
    TextStyle _style{"", 20, {}, TextAlignment::Left, VerticalAlignment::Top};
    Color4B _textColor;
    TextBlock _block;
};

}  // namespace ct::ui
