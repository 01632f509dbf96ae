#pragma once

#include <string>

#include "ct/scene/picture.h"
#include "ct/ui/widget.h"

namespace ct::ui {

// A picture shown in part: `percent` of its width, from the left edge (or the right).
class LoadingBar : public Widget {
  public:
    enum class Direction { Left, Right };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& file, float percent = 0);
    bool init() override;
    bool init(const std::string& file, float percent);

    void loadTexture(const std::string& file);
    [[nodiscard]] const std::string& getFile() const { return _picture.getFile(); }
    [[nodiscard]] std::optional<std::string_view> getInspectorImage() const override {
        return _picture.getFile();
    }
    // Clamped to 0..100; not-a-number reads as 0 (a ratio over a zero total).
    void setPercent(float percent);
    [[nodiscard]] float getPercent() const { return _percent; }
    void setDirection(Direction direction) { _direction = direction; }
    [[nodiscard]] Direction getDirection() const { return _direction; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    // For inspection: percent.
    void describeProps(ValueMap& props) const override { props["percent"] = _percent; }

  private:
    Picture _picture;
    float _percent = 0;
    Direction _direction = Direction::Left;
};

}  // namespace ct::ui
