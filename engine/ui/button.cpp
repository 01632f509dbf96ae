/*
 * Draws one of three pictures chosen by the widget's enabled and highlighted state, with an
 * optional title held as a child label. The normal picture sets the content size, and whichever
 * picture is shown is stretched over that box. Title setters go through getTitleRenderer, which
 * creates the label on first use; the title getters never create it and return fallback values
 * while there is none.
 */
#include "ct/ui/button.h"

#include <cstdio>

#include "ct/scene/label.h"
#include "ct/scene/renderer.h"

namespace ct::ui {

Button* Button::create() {
    return createAutoreleased<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    return createAutoreleased<Button>(normal, pressed, disabled);
}

bool Button::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled) {
    if (!init()) {
        return false;
    }
    loadTextures(normal, pressed, disabled);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& file) {
    _normal.load(file);
    // Loading a normal picture replaces any size set earlier and, through setContentSize,
    // recentres an existing title. The pressed and disabled pictures leave the size alone.
    setContentSize(_normal.getSize());
}

void Button::loadTexturePressed(const std::string& file) {
    _pressed.load(file);
}

void Button::loadTextureDisabled(const std::string& file) {
    _disabled.load(file);
}

// Disabled is tested before highlighted, and a state without a picture falls through. A disabled
// button lacking a disabled picture can therefore still show the pressed one while highlighted,
// and otherwise shows the normal one.
const Picture& Button::shownPicture() const {
    if (!isEnabled() && _disabled.hasPicture()) {
        return _disabled;
    }
    if (isHighlighted() && _pressed.hasPicture()) {
        return _pressed;
    }
    return _normal;
}

const std::string& Button::getShownFile() const {
    return shownPicture().getFile();
}

std::optional<std::string_view> Button::getInspectorText() const {
    if (_title == nullptr) {
        return {};
    }
    return _title->getInspectorText();
}

void Button::describeProps(ValueMap& props) const {
    const Color3B& color = getColor();
    // Holds '#', six hex digits and the terminator exactly: red 255, green 128, blue 0 gives
    // "#ff8000".
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", color.r, color.g, color.b);
    props["color"] = std::string(hex);
    props["opacity"] = static_cast<int>(getOpacity());
}

Label* Button::getTitleRenderer() {
    if (_title == nullptr) {
        _title = Label::create();
        _title->setAlignment(TextAlignment::Center, VerticalAlignment::Center);
        // Centres the new label in the present size; setContentSize repeats this whenever the size
        // changes later.
        const Size& size = getContentSize();
        _title->setPosition(size.width / 2, size.height / 2);
        addChild(_title);
    }
    return _title;
}

void Button::setTitleText(const std::string& text) {
    getTitleRenderer()->setString(text);
}

std::string Button::getTitleText() const {
    return _title != nullptr ? _title->getString() : std::string();
}

void Button::setTitleFontSize(float size) {
    getTitleRenderer()->setSystemFontSize(size);
}

float Button::getTitleFontSize() const {
    return _title != nullptr ? _title->getSystemFontSize() : 12.0f;
}

void Button::setTitleFontName(const std::string& name) {
    getTitleRenderer()->setSystemFontName(name);
}

void Button::setTitleColor(const Color3B& color) {
    getTitleRenderer()->setColor(color);
}

Color3B Button::getTitleColor() const {
    return _title != nullptr ? _title->getColor() : Color3B::WHITE;
}

// Keeps the title in the middle, so a size of 200 by 80 puts it at (100, 40).
void Button::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (_title != nullptr) {
        _title->setPosition(size.width / 2, size.height / 2);
    }
}

void Button::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Size& size = getContentSize();
    shownPicture().draw(renderer, nodeToWorld, Rect(0, 0, size.width, size.height),
                        Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace ct::ui
