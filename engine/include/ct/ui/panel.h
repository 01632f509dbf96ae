#pragma once

#include <string>

#include "ct/ui/widget.h"

namespace ct::ui {

// A container widget with an optional solid background (colour and its own opacity) or
// background picture, optionally clipping its children to its content box. Placed by its
// bottom-left corner (anchor (0, 0)).
class Panel : public Widget {
  public:
    enum class BackGroundColorType { None, Solid };

    static Panel* create();
    bool init() override;

    void setBackGroundColorType(BackGroundColorType type) { _colorType = type; }
    [[nodiscard]] BackGroundColorType getBackGroundColorType() const { return _colorType; }
    // Setting a colour makes the background solid.
    void setBackGroundColor(const Color3B& color);
    [[nodiscard]] const Color3B& getBackGroundColor() const { return _backgroundColor; }
    void setBackGroundColorOpacity(uint8_t opacity) { _backgroundOpacity = opacity; }
    [[nodiscard]] uint8_t getBackGroundColorOpacity() const { return _backgroundOpacity; }
    void setBackGroundImage(const std::string& file);
    [[nodiscard]] const std::string& getBackGroundImageFile() const { return _imageFile; }

    void setClippingEnabled(bool enabled) { _clipping = enabled; }
    [[nodiscard]] bool isClippingEnabled() const { return _clipping; }
    [[nodiscard]] bool clipsChildren() const override { return _clipping; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  private:
    BackGroundColorType _colorType = BackGroundColorType::None;
    Color3B _backgroundColor;
    uint8_t _backgroundOpacity = 255;
    std::string _imageFile;
    std::string _imagePath;
    bool _clipping = false;
};

}  // namespace ct::ui
