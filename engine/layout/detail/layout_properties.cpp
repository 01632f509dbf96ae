/*
 * Holds the two tables that define what a layout can contain: node types with their kinds, and
 * properties with the kinds that have them. A property passes through its row twice. The parser
 * finds it by key and has `read` store the value in the options; later applyProperties has `apply`
 * put the stored value on a node. Optional fields that were not given are skipped, so the node
 * keeps what it had. Text of labels and char-map labels goes first and in one call, then the rows
 * follow in table order.
 */
#include "engine/layout/detail/layout_properties.h"

#include <optional>
#include <string>
#include <type_traits>

#include "ct/scene/color_layer.h"
#include "ct/scene/label.h"
#include "ct/scene/node.h"
#include "ct/scene/sprite.h"
#include "ct/ui.h"

namespace ct::detail {
namespace {

// Gives the create() of each class one common signature returning Node*, so that one table can
// hold them all.
template <class T>
Node* createNodeOf() {
    return T::create();
}

// The kind bits are what the property rows are matched against: ImageView has kPicture and so
// takes "picture", but lacks kFlip and so has no "flipX". A new type needs its bits here and, for
// its own properties, setters that know its class. The "Node" entry must stay, because the parser
// falls back to it and uses the result without a null check.
constexpr NodeType kTypes[] = {
    {"Node", kNode, createNodeOf<Node>},
    {"Sprite", kNode | kPicture | kFlip, createNodeOf<Sprite>},
    {"Label", kNode | kText | kTextBox, createNodeOf<Label>},
    {"ColorLayer", kNode, createNodeOf<ColorLayer>},
    {"Widget", kNode | kWidget, createNodeOf<ui::Widget>},
    {"Button", kNode | kWidget | kPicture | kButton, createNodeOf<ui::Button>},
    {"Text", kNode | kWidget | kText | kTextBox, createNodeOf<ui::Text>},
    {"CharMapLabel", kNode | kWidget | kCharMap, createNodeOf<ui::CharMapLabel>},
    {"ImageView", kNode | kWidget | kPicture, createNodeOf<ui::ImageView>},
    {"LoadingBar", kNode | kWidget | kPicture | kBar, createNodeOf<ui::LoadingBar>},
    {"Panel", kNode | kWidget | kPicture | kPanel, createNodeOf<ui::Panel>},
    {"PageView", kNode | kWidget | kPicture | kPanel | kPages, createNodeOf<ui::PageView>},
};

// Readers of a property's value: the value readers, with the ranges of the properties that have
// one (a range names itself in `expected` whether or not the kind was right).
bool readText(const json& v, std::string& out, ValueReader& r) {
    // Wrapped in a free function so that row() can take it as a template argument, as are the
    // plain forwards below.
    return r.text(v, out);
}
bool readInteger(const json& v, int& out, ValueReader& r) {
    return r.integer(v, out);
}
bool readNumber(const json& v, float& out, ValueReader& r) {
    return r.number(v, out);
}
bool readBoolean(const json& v, bool& out, ValueReader& r) {
    return r.boolean(v, out);
}
bool readByte(const json& v, uint8_t& out, ValueReader& r) {
    return r.byte(v, out);
}
bool readPair(const json& v, Vec2& out, ValueReader& r) {
    return r.pair(v, out);
}
bool readSize(const json& v, Size& out, ValueReader& r) {
    return r.size(v, out);
}
bool readScale(const json& v, Vec2& out, ValueReader& r) {
    return r.scale(v, out);
}
bool readColor3(const json& v, Color3B& out, ValueReader& r) {
    return r.color3(v, out);
}
bool readColor4(const json& v, Color4B& out, ValueReader& r) {
    return r.color(v, out, true);
}
// The number goes into a local first and is handed on only when it is above 0, so `out` is
// untouched on failure. 0 itself is refused.
bool readFontSize(const json& v, float& out, ValueReader& r) {
    float f = 0;
    const bool ok = r.number(v, f) && f > 0;
    r.expected = "a number above 0";
    if (ok) {
        out = f;
    }
    return ok;
}
// Works like the font size but for whole numbers, so 0 and 12.5 are both refused.
bool readItemSize(const json& v, int& out, ValueReader& r) {
    int i = 0;
    const bool ok = r.integer(v, i) && i > 0;
    r.expected = "an integer above 0";
    if (ok) {
        out = i;
    }
    return ok;
}
// size() counts bytes, so a character that takes two bytes in UTF-8, such as "é", is refused; "0"
// passes.
bool readOneCharacter(const json& v, std::string& out, ValueReader& r) {
    std::string s;
    const bool ok = r.text(v, s) && s.size() == 1;
    r.expected = "text of one character";
    if (ok) {
        out = std::move(s);
    }
    return ok;
}
// Both ends are allowed: 0 and 100 pass, 100.5 does not.
bool readPercent(const json& v, float& out, ValueReader& r) {
    float f = 0;
    const bool ok = r.number(v, f) && f >= 0 && f <= 100;
    r.expected = "a number from 0 to 100";
    if (ok) {
        out = f;
    }
    return ok;
}
// 0 is allowed here, unlike for sizes, and there is no upper limit.
bool readThreshold(const json& v, float& out, ValueReader& r) {
    float f = 0;
    const bool ok = r.number(v, f) && f >= 0;
    r.expected = "a number of at least 0";
    if (ok) {
        out = f;
    }
    return ok;
}
// Stores the place in the list, so "center" is 1. textStyleOf casts it to TextAlignment, so the
// names must follow the order of that enum.
bool readHAlign(const json& v, int& out, ValueReader& r) {
    return r.choice(v, {"left", "center", "right"}, out);
}
// The same for VerticalAlignment: "bottom" is stored as 2, and a change of order here would change
// what existing files mean.
bool readVAlign(const json& v, int& out, ValueReader& r) {
    return r.choice(v, {"top", "center", "bottom"}, out);
}
bool readFromRight(const json& v, bool& out, ValueReader& r) {
    int i = 0;
    if (!r.choice(v, {"left", "right"}, i)) {
        return false;
    }
    // Place 1 in the list is "right", so "left" gives false.
    out = i == 1;
    return true;
}

// Null when the node is neither a C nor derived from it. The setters ask the node itself because a
// named reader may build another class than the type in the options suggests; a setter that finds
// no match does nothing.
template <class C>
C* as(Node& node) {
    return dynamic_cast<C*>(&node);
}

// The value type of a field of the options, and the value when the options carry it.
template <class M>
struct FieldOf;
// The closer match for optional fields: `type` is the value inside, and a field that was not given
// yields null, which tells the setter to leave the node alone.
template <class T>
struct FieldOf<std::optional<T> NodeOptions::*> {
    using type = T;
    static const T* carried(const std::optional<T>& field) { return field ? &*field : nullptr; }
};
// A plain field has no unset state, so its address is given and a setter on such a field would run
// for every node.
template <class T>
struct FieldOf<T NodeOptions::*> {
    using type = T;
    static const T* carried(const T& field) { return &field; }
};

// A property: its key, the kinds of node that have it, the reader of its value, its field in
// the options and how it is set on a node (Apply(node, value)), when a row sets it.
template <auto Field, auto Read, auto Apply = nullptr>
constexpr Property row(std::string_view key, unsigned accepts, unsigned refuses = 0) {
    using Of = FieldOf<decltype(Field)>;
    // Field, Read and Apply are template arguments, so the two lambdas capture nothing. That lets
    // them be stored in a table built at compile time.
    Property property{key, accepts, refuses, nullptr, nullptr};
    property.read = [](const json& value, NodeOptions& options, ValueReader& r) {
        // Read into a fresh value and moved to the field only on success, so a refused value can't
        // leave a half-read one in the options.
        typename Of::type read{};
        if (!Read(value, read, r)) {
            return false;
        }
        options.*Field = std::move(read);
        return true;
    };
    // Without an Apply the pointer stays null, and applyProperties passes over the row.
    if constexpr (!std::is_null_pointer_v<decltype(Apply)>) {
        property.apply = [](Node& node, const NodeOptions& options) {
            if (const auto* value = Of::carried(options.*Field)) {
                Apply(node, *value);
            }
        };
    }
    return property;
}

using O = NodeOptions;

// In the order they are set: what sets the content size (pictures, text) comes first, so that a
// given size can override it. Rows without a setter: the text of labels and char-map labels
// (applyTextBlocks), the reader and z (the builder).
constexpr Property kProperties[] = {
    row<&O::picture, readText,
        [](Node& node, const std::string& file) {
            // The setter depends on the class that was built. The first cast that holds wins, so a
            // class derived from another one in this chain would have to be asked before it.
            if (auto* sprite = as<Sprite>(node)) {
                sprite->setTexture(file);
            } else if (auto* image = as<ui::ImageView>(node)) {
                image->loadTexture(file);
            } else if (auto* bar = as<ui::LoadingBar>(node)) {
                bar->loadTexture(file);
            } else if (auto* button = as<ui::Button>(node)) {
                button->loadTextureNormal(file);
            } else if (auto* panel = as<ui::Panel>(node)) {
                panel->setBackGroundImage(file);
            }
        }>("picture", kPicture),
    row<&O::flipX, readBoolean,
        [](Node& node, bool flip) {
            if (auto* sprite = as<Sprite>(node)) {
                sprite->setFlippedX(flip);
            }
        }>("flipX", kFlip),
    row<&O::flipY, readBoolean,
        [](Node& node, bool flip) {
            if (auto* sprite = as<Sprite>(node)) {
                sprite->setFlippedY(flip);
            }
        }>("flipY", kFlip),
    row<&O::pressed, readText,
        [](Node& node, const std::string& file) {
            if (auto* button = as<ui::Button>(node)) {
                button->loadTexturePressed(file);
            }
        }>("pressed", kButton),
    row<&O::disabled, readText,
        [](Node& node, const std::string& file) {
            if (auto* button = as<ui::Button>(node)) {
                button->loadTextureDisabled(file);
            }
        }>("disabled", kButton),
    row<&O::fontName, readText,
        [](Node& node, const std::string& font) {
            // Only buttons are served here, although labels and texts have the property too:
            // applyTextBlocks has already given them their font.
            if (auto* button = as<ui::Button>(node)) {
                button->setTitleFontName(font);
            }
        }>("fontName", kText | kButton),
    row<&O::fontSize, readFontSize,
        [](Node& node, float size) {
            // Buttons only, for the same reason as the font name.
            if (auto* button = as<ui::Button>(node)) {
                button->setTitleFontSize(size);
            }
        }>("fontSize", kText | kButton),
    row<&O::textColor, readColor4,
        [](Node& node, const Color4B& color) {
            // The colour is not part of the text style, so labels and texts are served here and
            // not in applyTextBlocks.
            if (auto* label = as<Label>(node)) {
                label->setTextColor(color);
            } else if (auto* text = as<ui::Text>(node)) {
                text->setTextColor(color);
            } else if (auto* button = as<ui::Button>(node)) {
                // The title takes three channels, so the alpha is not passed on: 255, 0, 0, 128
                // sets 255, 0, 0.
                button->setTitleColor({color.r, color.g, color.b});
            }
        }>("textColor", kText | kButton),
    row<&O::text, readText,
        [](Node& node, const std::string& text) {
            // Buttons have a setter of their own for the title; the other classes with text got it
            // before the rows ran.
            if (auto* button = as<ui::Button>(node)) {
                button->setTitleText(text);
            }
        }>("text", kText | kButton | kCharMap),
    row<&O::dimensions, readSize>("dimensions", kText),
    row<&O::hAlign, readHAlign>("hAlign", kText),
    row<&O::vAlign, readVAlign>("vAlign", kText),
    row<&O::charMap, readText>("charMap", kCharMap),
    row<&O::itemWidth, readItemSize>("itemWidth", kCharMap),
    row<&O::itemHeight, readItemSize>("itemHeight", kCharMap),
    row<&O::startChar, readOneCharacter>("startChar", kCharMap),
    row<&O::percent, readPercent,
        [](Node& node, float percent) {
            if (auto* bar = as<ui::LoadingBar>(node)) {
                bar->setPercent(percent);
            }
        }>("percent", kBar),
    row<&O::fromRight, readFromRight,
        [](Node& node, bool fromRight) {
            if (auto* bar = as<ui::LoadingBar>(node)) {
                // The file says "direction" with "left" or "right", and the options keep it as a
                // flag that is true for "right".
                bar->setDirection(fromRight ? ui::LoadingBar::Direction::Right
                                            : ui::LoadingBar::Direction::Left);
            }
        }>("direction", kBar),
    row<&O::backgroundColor, readColor3,
        [](Node& node, const Color3B& color) {
            if (auto* panel = as<ui::Panel>(node)) {
                panel->setBackGroundColor(color);
            }
        }>("backgroundColor", kPanel),
    row<&O::backgroundOpacity, readByte,
        [](Node& node, uint8_t opacity) {
            if (auto* panel = as<ui::Panel>(node)) {
                panel->setBackGroundColorOpacity(opacity);
            }
        }>("backgroundOpacity", kPanel),
    row<&O::clipping, readBoolean,
        [](Node& node, bool clipping) {
            if (auto* panel = as<ui::Panel>(node)) {
                panel->setClippingEnabled(clipping);
            }
        }>("clipping", kPanel),
    row<&O::scrollThreshold, readThreshold,
        [](Node& node, float threshold) {
            if (auto* pages = as<ui::PageView>(node)) {
                pages->setCustomScrollThreshold(threshold);
            }
        }>("scrollThreshold", kPages),

    row<&O::name, readText, [](Node& node, const std::string& name) { node.setName(name); }>("name",
                                                                                             kNode),
    row<&O::reader, readText>("reader", kNode),
    row<&O::tag, readInteger, [](Node& node, int tag) { node.setTag(tag); }>("tag", kNode),
    row<&O::anchor, readPair, [](Node& node, const Vec2& anchor) { node.setAnchorPoint(anchor); }>(
        "anchor", kNode),
    row<&O::size, readSize, [](Node& node, const Size& size) { node.setContentSize(size); }>(
        "size", kNode, kTextBox),
    row<&O::position, readPair,
        [](Node& node, const Vec2& position) { node.setPosition(position); }>("position", kNode),
    row<&O::scale, readScale,
        [](Node& node, const Vec2& scale) {
            node.setScaleX(scale.x);
            node.setScaleY(scale.y);
        }>("scale", kNode),
    row<&O::rotation, readNumber, [](Node& node, float rotation) { node.setRotation(rotation); }>(
        "rotation", kNode),
    row<&O::visible, readBoolean, [](Node& node, bool visible) { node.setVisible(visible); }>(
        "visible", kNode),
    row<&O::opacity, readByte, [](Node& node, uint8_t opacity) { node.setOpacity(opacity); }>(
        "opacity", kNode),
    row<&O::color, readColor3, [](Node& node, const Color3B& color) { node.setColor(color); }>(
        "color", kNode),
    row<&O::zOrder, readInteger>("z", kNode),
    row<&O::cascadeColor, readBoolean,
        [](Node& node, bool cascade) { node.setCascadeColorEnabled(cascade); }>("cascadeColor",
                                                                                kNode),
    row<&O::cascadeOpacity, readBoolean,
        [](Node& node, bool cascade) { node.setCascadeOpacityEnabled(cascade); }>("cascadeOpacity",
                                                                                  kNode),

    row<&O::swallowTouches, readBoolean,
        [](Node& node, bool swallow) {
            if (auto* widget = as<ui::Widget>(node)) {
                widget->setSwallowTouches(swallow);
            }
        }>("swallowTouches", kWidget),
    row<&O::touchEnabled, readBoolean,
        [](Node& node, bool enabled) {
            if (auto* widget = as<ui::Widget>(node)) {
                widget->setTouchEnabled(enabled);
            }
        }>("touchEnabled", kWidget),
    row<&O::enabled, readBoolean,
        [](Node& node, bool enabled) {
            if (auto* widget = as<ui::Widget>(node)) {
                widget->setEnabled(enabled);
            }
        }>("enabled", kWidget),
};

// True as soon as one of the fields is given, so a label whose options have none of them is not
// laid out again. textColor is left out, as it has its own row.
bool setsText(const NodeOptions& o) {
    return o.text || o.fontName || o.fontSize || o.dimensions || o.hAlign || o.vAlign;
}

// `text` counts here and in setsText; the class of the node decides which of the two blocks uses
// it.
bool setsCharMap(const NodeOptions& o) {
    return o.charMap || o.itemWidth || o.itemHeight || o.startChar || o.text;
}

// `style` with what the options set of it.
TextStyle textStyleOf(const NodeOptions& o, TextStyle style) {
    // A field that was not given keeps the value of the style passed in. With only a font size of
    // 30, the font name, dimensions and alignments stay those of the node.
    style.fontName = o.fontName.value_or(style.fontName);
    style.fontSize = o.fontSize.value_or(style.fontSize);
    style.dimensions = o.dimensions.value_or(style.dimensions);
    if (o.hAlign) {
        style.horizontal = static_cast<TextAlignment>(*o.hAlign);
    }
    if (o.vAlign) {
        style.vertical = static_cast<VerticalAlignment>(*o.vAlign);
    }
    return style;
}

// Labels and char-map labels take their text with its style in one call (each setter of its
// own would lay the text out again), so their text properties are set together here.
void applyTextBlocks(Node& node, const NodeOptions& o) {
    if (setsText(o)) {
        if (auto* label = as<Label>(node)) {
            // Without a given text the current string is set again, so a change of font alone does
            // not clear the label.
            label->setText(o.text.value_or(label->getString()),
                           textStyleOf(o, label->getTextStyle()));
            return;
        }
        if (auto* text = as<ui::Text>(node)) {
            text->setText(o.text.value_or(text->getString()), textStyleOf(o, text->getTextStyle()));
            return;
        }
    }
    // Also reached when setsText was true but the node is neither a Label nor a Text, which is the
    // way a char-map label with a text gets here. A button falls through both blocks and is served
    // by its rows.
    if (setsCharMap(o)) {
        if (auto* map = as<ui::CharMapLabel>(node)) {
            // The call takes the five values together, so those not given are first read back from
            // the node. The start character comes back as a single char and is made into text of
            // length 1.
            map->setProperty(o.text.value_or(map->getString()),
                             o.charMap.value_or(map->getCharMapFile()),
                             o.itemWidth.value_or(map->getItemWidth()),
                             o.itemHeight.value_or(map->getItemHeight()),
                             o.startChar.value_or(std::string(1, map->getStartChar())));
        }
    }
}

}  // namespace

// Compares the exact name, so "sprite" does not find "Sprite". The result points into the constant
// table, stays valid and must not be freed; it is null for an unknown name.
const NodeType* findNodeType(std::string_view name) {
    for (const NodeType& type : kTypes) {
        if (name == type.name) {
            return &type;
        }
    }
    return nullptr;
}

// A view of the table itself, in the order of setting; nothing is copied.
std::span<const Property> properties() {
    return kProperties;
}

// The search ends at the first row with the key, even if its kinds do not fit. A key can therefore
// have just one row: a second one for other kinds would never be found, so widen the kinds of the
// first instead.
const Property* findProperty(std::string_view key, unsigned kinds) {
    for (const Property& property : kProperties) {
        if (property.key == key) {
            return property.isOf(kinds) ? &property : nullptr;
        }
    }
    return nullptr;
}

// Sets on the node what the options carry and can be called on a node that already exists, since
// missing values leave it as it is. The text goes before the rows for the reason pictures lead the
// table: the size row runs later and has the last word.
void applyProperties(Node& node, const NodeOptions& options) {
    applyTextBlocks(node, options);
    for (const Property& property : kProperties) {
        if (property.apply != nullptr) {
            property.apply(node, options);
        }
    }
}

}  // namespace ct::detail
