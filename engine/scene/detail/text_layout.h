#pragma once

#include <cstdint>
#include <string>

#include "ct/base/geometry.h"
#include "ct/scene/label.h"
#include "ct/scene/renderer.h"

// Laying text out and drawing it, shared by labels, text widgets and panels (defined with the
// label). In namespace ct like the types they work on; private to the engine and its tests.
namespace ct {

// Breaks `text` into lines ('\n' always breaks; with a width, words wrap and a word wider than
// the box breaks between characters) and places them in the box.
[[nodiscard]] TextBlock layoutText(const std::string& text, const TextStyle& style);
// The font file a font name stands for ("" when neither it nor the system font is found).
[[nodiscard]] std::string resolveFontPath(const std::string& fontName);
// Width of one line of text in points.
[[nodiscard]] float measureTextWidth(const std::string& fontPath, float fontSize,
                                     const std::string& text);
// Draws a laid-out block with `color` (already multiplied with what the node displays).
void drawTextBlock(Renderer& renderer, const AffineTransform& nodeToWorld, const TextBlock& block,
                   float fontSize, const Color4B& color);
// A colour of a node's own (its text, a panel's background) times the node's displayed colour and
// opacity.
[[nodiscard]] Color4B multiplyColor(const Color4B& own, const Color3B& displayed,
                                    uint8_t displayedOpacity);

}  // namespace ct
