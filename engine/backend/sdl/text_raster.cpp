/*
 * Turns lines of text into white SDL surfaces, using fonts opened at a whole pixel size for the
 * output scale, with their metrics converted back to the units of the requested size.
 */
#include "ct/sdl/text_raster.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "ct/ttf/ttf_fonts.h"

namespace ct::sdl {

TextFont openTextFont(const std::string& fontPath, float fontSize, float scale) {
    TextFont opened;
    // Size 10 at scale 1.25 gives lround(12.5) = 13 pixels, so pointsPerPixel is 10/13. The floor
    // of 1 keeps that division from a zero divisor.
    opened.pixels = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    opened.pointsPerPixel = fontSize / static_cast<float>(opened.pixels);
    opened.font = ttf::TtfFonts::instance().openFont(fontPath, opened.pixels);
    if (opened.font != nullptr) {
        opened.lineSkip = static_cast<float>(TTF_FontLineSkip(opened.font)) * opened.pointsPerPixel;
        opened.fontHeight = static_cast<float>(TTF_FontHeight(opened.font)) * opened.pointsPerPixel;
    }
    return opened;
}

Rect textLineReach(const TextLine& line, const TextFont& font) {
    return {line.origin.x - font.fontHeight, line.origin.y + font.lineSkip - 1.5f * font.fontHeight,
            line.width + 2 * font.fontHeight, 2 * font.fontHeight};
}

SDL_Surface* rasteriseLine(TTF_Font* font, const std::string& text) {
    return TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255});
}

bool measureLine(TTF_Font* font, const std::string& text, int& width, int& height) {
    return TTF_SizeUTF8(font, text.c_str(), &width, &height) == 0 && width > 0 && height > 0;
}

// The separators keep the fields apart, so size 1 with text "2a" and size 12 with text "a" get
// different keys.
void makeTextKey(std::string& key, const std::string& fontPath, int pixels,
                 const std::string& text) {
    key.assign(fontPath).append(1, '\x1f').append(std::to_string(pixels));
    key.append(1, '\x1f').append(text);
}

}  // namespace ct::sdl
