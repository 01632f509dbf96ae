#pragma once

#include <string>

#include "ct/scene/picture.h"
#include "ct/ui/widget.h"

namespace ct {
class Label;
}

namespace ct::ui {

// A pressable picture: the normal picture, the pressed one while a press is on it, the disabled
// one when disabled (each falls back to the normal picture). Touch-enabled from the start; its
// content size follows the normal picture. An optional title label sits in its middle.
class Button : public Widget {
  public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);

    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled);
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    [[nodiscard]] const std::string& getNormalFile() const { return _normal.getFile(); }
    // What tools read: the picture drawn now, and the title when there is one.
    [[nodiscard]] std::optional<std::string_view> getInspectorImage() const override {
        return getShownFile();
    }
    [[nodiscard]] std::optional<std::string_view> getInspectorText() const override;
    // Its own colour ("#rrggbb") and opacity: a greyed-out look is told apart by them.
    void describeProps(ValueMap& props) const override;
    [[nodiscard]] const std::string& getPressedFile() const { return _pressed.getFile(); }
    [[nodiscard]] const std::string& getDisabledFile() const { return _disabled.getFile(); }
    // The file drawn in the present state.
    [[nodiscard]] const std::string& getShownFile() const;

    void setTitleText(const std::string& text);
    [[nodiscard]] std::string getTitleText() const;
    void setTitleFontSize(float size);
    [[nodiscard]] float getTitleFontSize() const;
    void setTitleFontName(const std::string& name);
    void setTitleColor(const Color3B& color);
    [[nodiscard]] Color3B getTitleColor() const;
    // Created on first use.
    Label* getTitleRenderer();

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  private:
    // The picture for the present state: disabled, pressed, else normal.
    [[nodiscard]] const Picture& shownPicture() const;

    Picture _normal;
    Picture _pressed;
    Picture _disabled;
    Label* _title = nullptr;  // a child
};

}  // namespace ct::ui
