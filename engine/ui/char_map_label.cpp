/*
 * Draws a string using a picture cut into a grid of equal cells, one cell per byte of text. The
 * setters store their input and recompute the content size, while draw turns each byte into a cell
 * number by its distance from the start character, counting cells row by row.
 */
#include "ct/ui/char_map_label.h"

#include <algorithm>

#include "ct/scene/picture.h"
#include "ct/scene/renderer.h"

namespace ct::ui {

CharMapLabel* CharMapLabel::create() {
    return createAutoreleased<CharMapLabel>();
}

CharMapLabel* CharMapLabel::create(const std::string& text, const std::string& charMapFile,
                                   int itemWidth, int itemHeight, const std::string& startChar) {
    return createAutoreleased<CharMapLabel>(text, charMapFile, itemWidth, itemHeight, startChar);
}

bool CharMapLabel::init() {
    return Widget::init();
}

bool CharMapLabel::init(const std::string& text, const std::string& charMapFile, int itemWidth,
                        int itemHeight, const std::string& startChar) {
    if (!init()) {
        return false;
    }
    setProperty(text, charMapFile, itemWidth, itemHeight, startChar);
    return true;
}

void CharMapLabel::setProperty(const std::string& text, const std::string& charMapFile,
                               int itemWidth, int itemHeight, const std::string& startChar) {
    _text = text;
    _file = charMapFile;
    _fullPath = findPicture(charMapFile);
    // Negative cell sizes become zero, which draw rejects before it divides by them.
    _itemWidth = std::max(0, itemWidth);
    _itemHeight = std::max(0, itemHeight);
    // Only the first byte counts; an empty string selects '0'.
    _startChar = startChar.empty() ? '0' : startChar[0];
    updateSize();
}

void CharMapLabel::setString(const std::string& text) {
    _text = text;
    updateSize();
}

void CharMapLabel::updateSize() {
    // Counts bytes, including those draw skips: five bytes in cells 16 wide give a width of 80.
    setContentSize({static_cast<float>(_itemWidth) * static_cast<float>(_text.size()),
                    static_cast<float>(_itemHeight)});
}

void CharMapLabel::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (_fullPath.empty() || _itemWidth == 0 || _itemHeight == 0 || _text.empty()) {
        return;
    }
    const Texture* texture = renderer.getTexture(_fullPath);
    const Size map = getPictureSize(_fullPath);
    const int columns = static_cast<int>(map.width) / _itemWidth;
    const int rows = static_cast<int>(map.height) / _itemHeight;
    // Also guards the divisions below, since a map of zero width or height has no columns or rows.
    if (texture == nullptr || columns == 0 || rows == 0) {
        return;
    }
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    const float cellU = static_cast<float>(_itemWidth) / map.width;
    const float cellV = static_cast<float>(_itemHeight) / map.height;
    for (std::size_t i = 0; i < _text.size(); ++i) {
        // Unsigned values keep bytes above 127 from turning negative. With start '0', 'A' gives 65
        // - 48 = 17, which in a map of 10 columns is column 7 of row 1.
        const int index =
            static_cast<unsigned char>(_text[i]) - static_cast<unsigned char>(_startChar);
        // A byte outside the grid draws nothing but still leaves a gap, because the position below
        // comes from i.
        if (index < 0 || index >= columns * rows) {
            continue;
        }
        const Rect uv(static_cast<float>(index % columns) * cellU,
                      static_cast<float>(index / columns) * cellV, cellU, cellV);
        const Rect cell(static_cast<float>(i) * static_cast<float>(_itemWidth), 0,
                        static_cast<float>(_itemWidth), static_cast<float>(_itemHeight));
        renderer.drawTexture(nodeToWorld, cell, texture, uv, color);
    }
}

}  // namespace ct::ui
