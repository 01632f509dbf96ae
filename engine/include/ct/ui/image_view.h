#pragma once

#include <string>

#include "ct/scene/picture.h"
#include "ct/ui/widget.h"

namespace ct::ui {

// A picture as a widget; its content size follows the picture (a layout may set another, which
// stretches it).
class ImageView : public Widget {
  public:
    static ImageView* create();
    static ImageView* create(const std::string& file);
    bool init() override;
    bool init(const std::string& file);

    // A local picture file, found through the search paths.
    void loadTexture(const std::string& file);
    [[nodiscard]] const std::string& getFile() const { return _picture.getFile(); }
    [[nodiscard]] std::optional<std::string_view> getInspectorImage() const override {
        return _picture.getFile();
    }
    [[nodiscard]] const std::string& getFullPath() const { return _picture.getFullPath(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  private:
    Picture _picture;
};

}  // namespace ct::ui
