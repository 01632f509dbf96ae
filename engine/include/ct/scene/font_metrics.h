#pragma once

#include <optional>
#include <string>

namespace ct {

// One font file opened at one pixel size.
class FontFace {
  public:
    virtual ~FontFace() = default;
    // Width of one line of text in pixels; empty when the font library cannot measure it.
    [[nodiscard]] virtual std::optional<float> measureWidth(const std::string& text) const = 0;
    // Distance from one line's baseline to the next.
    [[nodiscard]] virtual float lineSkip() const = 0;
};

// Where text is measured: a font library behind one cache of open faces, shared by layout and
// drawing. A face is used only while one text is measured or drawn: the next open may close it.
class FontMetrics {
  public:
    virtual ~FontMetrics() = default;
    // Null when the file cannot be opened (reported by the source).
    virtual const FontFace* open(const std::string& fontPath, int pixelSize) = 0;
};

// The font source text is measured with; null while none is installed (sizes are then
// estimated from the font size).
[[nodiscard]] FontMetrics* getFontMetrics();
// Answers the source it replaces.
FontMetrics* setFontMetrics(FontMetrics* metrics);

}  // namespace ct
