/*
 * Shows a string as a widget by handing nearly all the work to one text layout member. Setters
 * forward to that layout and getters read back from it, so the widget keeps no second copy of
 * text, font, alignment or colour that could drift apart. Touch handling comes unchanged from the
 * widget base.
 */
#pragma once

#include <string>

#include "ct/scene/label.h"
#include "ct/ui/widget.h"

namespace ct::ui {

// A text widget: a label's text layout as a widget (so it can take touches). Its content size
// is the text's box.
class Text : public Widget {
  public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool init() override;
    bool init(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text) { _layout.setString(text); }
    [[nodiscard]] const std::string& getString() const { return _layout.getString(); }
    // The view points into the layout's own string, so use it before the text is next changed.
    [[nodiscard]] std::optional<std::string_view> getInspectorText() const override {
        return _layout.getString();
    }
    void setFontSize(float size) { _layout.setFontSize(size); }
    [[nodiscard]] float getFontSize() const { return _layout.getStyle().fontSize; }
    void setFontName(const std::string& name) { _layout.setFontName(name); }
    [[nodiscard]] const std::string& getFontName() const { return _layout.getStyle().fontName; }
    // Width > 0 wraps; height 0 follows the text.
    void setTextAreaSize(const Size& size) { _layout.setDimensions(size); }
    [[nodiscard]] const Size& getTextAreaSize() const { return _layout.getStyle().dimensions; }
    // The layout takes both alignments in one call, so the vertical one is read back and passed
    // along unchanged.
    void setTextHorizontalAlignment(TextAlignment alignment) {
        _layout.setAlignment(alignment, getTextVerticalAlignment());
    }
    [[nodiscard]] TextAlignment getTextHorizontalAlignment() const {
        return _layout.getStyle().horizontal;
    }
    void setTextVerticalAlignment(VerticalAlignment alignment) {
        _layout.setAlignment(getTextHorizontalAlignment(), alignment);
    }
    [[nodiscard]] VerticalAlignment getTextVerticalAlignment() const {
        return _layout.getStyle().vertical;
    }
    void setTextColor(const Color4B& color) { _layout.setColor(color); }
    // Text and style at once, laid out once (a layout file sets them together).
    void setText(const std::string& text, const TextStyle& style) { _layout.setText(text, style); }
    // To change several style fields together, edit a copy of this and pass it to setText.
    [[nodiscard]] const TextStyle& getTextStyle() const { return _layout.getStyle(); }
    [[nodiscard]] const Color4B& getTextColor() const { return _layout.getColor(); }

    [[nodiscard]] const TextBlock& getTextBlock() const { return _layout.getBlock(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  private:
    // Receives this widget by reference during construction, when the Widget base is already built
    // but init has not yet run.
    TextLayout _layout{*this, 20};
};

}  // namespace ct::ui
