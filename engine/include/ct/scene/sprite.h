#pragma once

#include <string>
#include <string_view>

#include "ct/scene/node.h"
#include "ct/scene/picture.h"

namespace ct {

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
    [[nodiscard]] const std::string& getFile() const { return _picture.getFile(); }
    [[nodiscard]] std::optional<std::string_view> getInspectorImage() const override {
        return _picture.getFile();
    }
    [[nodiscard]] const std::string& getFullPath() const { return _picture.getFullPath(); }
    [[nodiscard]] bool hasPicture() const { return _picture.hasPicture(); }

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    [[nodiscard]] bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    [[nodiscard]] bool isFlippedY() const { return _flippedY; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  private:
    // What a draw reads, together in the line after the node's own.
    bool _flippedX = false;
    bool _flippedY = false;
    Picture _picture;
};

}  // namespace ct
