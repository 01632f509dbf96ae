#pragma once

#include <string>
#include <string_view>

#include "engine/scene/node.h"

namespace ct {

// The pixel size of a picture file (PNG, JPEG, GIF or BMP), read from its header and cached by
// full path; (0, 0) when the file cannot be read. Pictures are at 1x of design points, so this is
// also their size in points, headless or not.
[[nodiscard]] Size getPictureSize(const std::string& fullPath);

// The full path of the picture `file` names, through the search paths; "" for no name (nothing
// looked up) or a file that is not found.
[[nodiscard]] std::string findPicture(const std::string& file);

// Draws `rect` (node space) filled with the picture at `fullPath`; nothing when the renderer has
// no such picture.
void drawPicture(Renderer& renderer, const AffineTransform& nodeToWorld,
                 const std::string& fullPath, const Rect& rect, const Color4B& color,
                 bool flippedX = false, bool flippedY = false);

// A node showing one picture file. Its content size is the picture's size.
class Sprite : public Node {
  public:
    static Sprite* create();
    // A missing file gives a sprite without picture (logged), never null.
    static Sprite* create(const std::string& file);
    bool init() override;
    bool init(const std::string& file);

    // Looks `file` up through the search paths; the content size becomes the picture's size.
    void setTexture(const std::string& file);
    [[nodiscard]] const std::string& getFile() const { return _file; }
    [[nodiscard]] std::optional<std::string_view> getInspectorImage() const override {
        return _file;
    }
    [[nodiscard]] const std::string& getFullPath() const { return _fullPath; }
    [[nodiscard]] bool hasPicture() const { return !_fullPath.empty(); }

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    [[nodiscard]] bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    [[nodiscard]] bool isFlippedY() const { return _flippedY; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  private:
    std::string _file;
    std::string _fullPath;
    bool _flippedX = false;
    bool _flippedY = false;
};

}  // namespace ct
