#pragma once
// How the SDL renderer rasterises a text, shared with what finds a frame's text ahead of it so
// that both see the same lines at the same sizes.

#include <string>

#include "ct/base/geometry.h"
#include "ct/scene/renderer.h"

struct _TTF_Font;
struct SDL_Surface;

namespace ct::sdl {

// A text's font at the size it is shown at. Glyphs are rasterised at the pixel size they are
// shown at (before node scaling), so text is sharp on any window and not redrawn while a
// label scales.
struct TextFont {
    _TTF_Font* font = nullptr;  // the font cache's; null when the font cannot be opened
    int pixels = 0;
    float pointsPerPixel = 1;
    float lineSkip = 0;    // points
    float fontHeight = 0;  // points
};

// From the one font cache labels are measured with (it reports what cannot be opened), so on
// the thread that uses the fonts at the time.
[[nodiscard]] TextFont openTextFont(const std::string& fontPath, float fontSize, float scale);

// Where the glyphs of `line` may reach, in its node's points: its box widened by a font height
// for glyphs that overhang. A line whose reach is wholly outside the output is not rasterised.
[[nodiscard]] Rect textLineReach(const TextLine& line, const TextFont& font);

// The glyphs of `text` in white, to be coloured when drawn; null (SDL_ttf's error set) where
// they cannot be.
[[nodiscard]] SDL_Surface* rasteriseLine(_TTF_Font* font, const std::string& text);

// The size `rasteriseLine` gives `text`, in pixels; false (SDL_ttf's error set) where it has
// none.
[[nodiscard]] bool measureLine(_TTF_Font* font, const std::string& text, int& width, int& height);

// What a rasterised line is known by: its font file, pixel size and text, into `key`.
void makeTextKey(std::string& key, const std::string& fontPath, int pixels,
                 const std::string& text);

}  // namespace ct::sdl
