#pragma once

#include <string>

#include "ct/ui/widget.h"

namespace ct::ui {

// Text drawn from a character map: a picture of equal cells, row by row from its top left, the
// first cell showing `startChar` and each next cell the next character code. Characters outside
// the map leave their cell empty.
class CharMapLabel : public Widget {
  public:
    static CharMapLabel* create();
    static CharMapLabel* create(const std::string& text, const std::string& charMapFile,
                                int itemWidth, int itemHeight, const std::string& startChar);
    bool init() override;
    bool init(const std::string& text, const std::string& charMapFile, int itemWidth,
              int itemHeight, const std::string& startChar);

    void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                     int itemHeight, const std::string& startChar);
    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return _text; }
    [[nodiscard]] std::optional<std::string_view> getInspectorText() const override {
        return _text;
    }
    [[nodiscard]] const std::string& getCharMapFile() const { return _file; }
    [[nodiscard]] int getItemWidth() const { return _itemWidth; }
    [[nodiscard]] int getItemHeight() const { return _itemHeight; }
    [[nodiscard]] char getStartChar() const { return _startChar; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  private:
    void updateSize();

    std::string _text;
    std::string _file;
    std::string _fullPath;
    int _itemWidth = 0;
    int _itemHeight = 0;
    char _startChar = '0';
};

}  // namespace ct::ui
