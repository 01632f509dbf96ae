#include "engine/layout/layout_loader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/base/log.h"
#include "engine/scene/color_layer.h"
#include "engine/scene/label.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "engine/storage/file_search.h"
#include "engine/ui.h"

namespace ct {
namespace {

using json = nlohmann::json;

// One line per content error: file, node path, key, what is wrong.
void contentError(const std::string& file, const std::string& path, std::string_view key,
                  std::string_view what) {
    std::string text = "content error: ";
    text.append(file).append(": ");
    if (!path.empty()) {
        text.append("node '").append(path).append("': ");
    }
    if (!key.empty()) {
        text.append("key '").append(key).append("': ");
    }
    text.append(what);
    logMessage(LogLevel::Error, text);
}

const char* kindOf(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "text";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// How messages name a node: its "name" when it has a non-empty one, else `fallback`.
std::string nodeLabel(const json& node, std::string fallback) {
    if (node.is_object()) {
        if (auto name = node.find("name"); name != node.end() && name->is_string()) {
            if (const auto& text = name->get_ref<const std::string&>(); !text.empty()) {
                return text;
            }
        }
    }
    return fallback;
}

bool finite(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

// Readers of one value; each answers false (and leaves `out`) when the value is of another kind,
// with what was expected in `expected`.
struct ValueReader {
    const char* expected = "";

    // The message for a value that is not what the last read expected.
    [[nodiscard]] std::string mismatch(const json& v) const {
        return std::string("expected ") + expected + ", got " + kindOf(v);
    }

    bool number(const json& v, float& out) {
        expected = "a number";
        if (!finite(v)) {
            return false;
        }
        out = v.get<float>();
        return true;
    }
    bool integer(const json& v, int& out) {
        expected = "an integer";
        if (!v.is_number_integer()) {
            return false;
        }
        const auto value = v.get<int64_t>();
        if (value < INT32_MIN || value > INT32_MAX) {
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }
    bool byte(const json& v, uint8_t& out) {
        int value = 0;
        const bool ok = integer(v, value) && value >= 0 && value <= 255;
        expected = "an integer from 0 to 255";
        if (ok) {
            out = static_cast<uint8_t>(value);
        }
        return ok;
    }
    bool boolean(const json& v, bool& out) {
        expected = "true or false";
        if (!v.is_boolean()) {
            return false;
        }
        out = v.get<bool>();
        return true;
    }
    bool text(const json& v, std::string& out) {
        expected = "text";
        if (!v.is_string()) {
            return false;
        }
        out = v.get<std::string>();
        return true;
    }
    bool pair(const json& v, Vec2& out) {
        expected = "a list of two numbers";
        if (!v.is_array() || v.size() != 2 || !finite(v[0]) || !finite(v[1])) {
            return false;
        }
        out = {v[0].get<float>(), v[1].get<float>()};
        return true;
    }
    bool size(const json& v, Size& out) {
        Vec2 p;
        const bool ok = pair(v, p) && p.x >= 0 && p.y >= 0;
        expected = "a list of two numbers, neither negative";
        if (ok) {
            out = {p.x, p.y};
        }
        return ok;
    }
    bool scale(const json& v, Vec2& out) {
        float s = 0;
        if (number(v, s)) {
            out = {s, s};
            return true;
        }
        const bool ok = pair(v, out);
        expected = "a number or a list of two numbers";
        return ok;
    }
    bool color(const json& v, Color4B& out, bool alpha) {
        expected = alpha ? "a list of 3 or 4 integers from 0 to 255"
                         : "a list of 3 integers from 0 to 255";
        if (!v.is_array() || v.size() < 3 || v.size() > (alpha ? 4u : 3u)) {
            return false;
        }
        uint8_t c[4] = {255, 255, 255, 255};
        for (std::size_t i = 0; i < v.size(); ++i) {
            const char* keep = expected;
            if (!byte(v[i], c[i])) {
                expected = keep;
                return false;
            }
            expected = keep;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    bool color3(const json& v, Color3B& out) {
        Color4B c;
        if (!color(v, c, false)) {
            return false;
        }
        out = {c.r, c.g, c.b};
        return true;
    }
    bool choice(const json& v, std::initializer_list<const char*> names, int& out) {
        std::string word;
        if (text(v, word)) {
            int i = 0;
            for (const char* name : names) {
                if (word == name) {
                    out = i;
                    return true;
                }
                ++i;
            }
        }
        static thread_local std::string message;
        message = "one of";
        for (const char* name : names) {
            message.append(" \"").append(name).append("\"");
        }
        expected = message.c_str();
        return false;
    }
};

enum KindBits : unsigned {
    kWidget = 1u << 0,
    kPicture = 1u << 1,
    kText = 1u << 2,
    kButton = 1u << 3,
    kCharMap = 1u << 4,
    kBar = 1u << 5,
    kPanel = 1u << 6,
    kPages = 1u << 7,
    kFlip = 1u << 8,
    kTextBox = 1u << 9,  // content size follows the text: "size" is not theirs
};

struct TypeInfo {
    const char* name;
    unsigned kinds;
    Node* (*create)();
};

template <class T>
Node* createNodeOf() {
    return T::create();
}

constexpr TypeInfo kTypes[] = {
    {"Node", 0, createNodeOf<Node>},
    {"Sprite", kPicture | kFlip, createNodeOf<Sprite>},
    {"Label", kText | kTextBox, createNodeOf<Label>},
    {"ColorLayer", 0, createNodeOf<ColorLayer>},
    {"Widget", kWidget, createNodeOf<ui::Widget>},
    {"Button", kWidget | kPicture | kButton, createNodeOf<ui::Button>},
    {"Text", kWidget | kText | kTextBox, createNodeOf<ui::Text>},
    {"CharMapLabel", kWidget | kCharMap, createNodeOf<ui::CharMapLabel>},
    {"ImageView", kWidget | kPicture, createNodeOf<ui::ImageView>},
    {"LoadingBar", kWidget | kPicture | kBar, createNodeOf<ui::LoadingBar>},
    {"Panel", kWidget | kPicture | kPanel, createNodeOf<ui::Panel>},
    {"PageView", kWidget | kPicture | kPanel | kPages, createNodeOf<ui::PageView>},
};

const TypeInfo* findType(std::string_view name) {
    for (const TypeInfo& type : kTypes) {
        if (name == type.name) {
            return &type;
        }
    }
    return nullptr;
}

class Parser {
  public:
    explicit Parser(const std::string& file) : _file(file) {}

    std::optional<NodeOptions> node(const json& object, const std::string& path, bool isRoot) {
        if (!object.is_object()) {
            contentError(_file, path, "",
                         std::string("a node must be an object, not ") + kindOf(object));
            return std::nullopt;
        }
        NodeOptions o;
        o.file = _file;
        o.path = path;
        o.type = "Node";
        if (auto type = object.find("type"); type != object.end()) {
            if (!type->is_string()) {
                contentError(_file, path, "type",
                             std::string("expected text, got ") + kindOf(*type));
                return std::nullopt;
            }
            o.type = type->get<std::string>();
        }
        const TypeInfo* info = findType(o.type);
        if (info == nullptr) {
            contentError(_file, path, "type",
                         "unknown node type \"" + o.type + "\"" +
                             (isRoot ? "; built as a plain node" : "; the node is left out"));
            if (!isRoot) {
                return std::nullopt;
            }
            o.type = "Node";
            info = findType("Node");
        }
        const unsigned k = info->kinds;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            if (key == "type") {
                continue;
            }
            if (key == "children") {
                children(v, o);
                continue;
            }
            ValueReader r;
            const int known = property(o, k, key, v, r);
            if (known == 0) {
                contentError(_file, path, key,
                             std::string("not a property of ") + o.type + "; ignored");
            } else if (known < 0) {
                contentError(_file, path, key, r.mismatch(v));
            }
        }
        return o;
    }

    std::shared_ptr<TimelineData> timeline(const json& object, const NodeOptions* root) {
        auto data = std::make_shared<TimelineData>();
        data->file = _file;
        const std::string path = "timeline";
        if (!object.is_object()) {
            contentError(_file, path, "", "the timeline must be an object");
            return data;
        }
        ValueReader r;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            bool ok = true;
            if (key == "duration") {
                ok = r.integer(v, data->duration) && data->duration >= 0 &&
                     data->duration <= Timeline::kMaxDuration;
                if (!ok) {
                    data->duration = 0;
                    static const std::string expected =
                        "an integer from 0 to " + std::to_string(Timeline::kMaxDuration);
                    r.expected = expected.c_str();
                }
            } else if (key == "speed") {
                float speed = 1;
                ok = r.number(v, speed) && speed > 0;
                r.expected = "a number above 0";
                if (ok) {
                    data->speed = speed;
                }
            } else if (key != "animations" && key != "tracks" && key != "events") {
                contentError(_file, path, key, "not a timeline entry; ignored");
                continue;
            }
            if (!ok) {
                contentError(_file, path, key, r.mismatch(v));
            }
        }
        // The entries need the duration, so they come after it whatever the key order.
        if (auto it = object.find("animations"); it != object.end()) {
            animations(*it, *data);
        }
        if (auto it = object.find("tracks"); it != object.end()) {
            tracks(*it, *data, root);
        }
        if (auto it = object.find("events"); it != object.end()) {
            events(*it, *data, root);
        }
        return data;
    }

  private:
    // 1: set; 0: not a property of this type; -1: wrong kind of value.
    int property(NodeOptions& o, unsigned k, const std::string& key, const json& v,
                 ValueReader& r) {
        const auto set = [](auto& field, bool ok, const auto& value) {
            if (ok) {
                field = value;
            }
            return ok ? 1 : -1;
        };
        float f = 0;
        int i = 0;
        bool b = false;
        uint8_t u = 0;
        std::string s;
        Vec2 p;
        Size z;
        Color3B c3;
        Color4B c4;
        if (key == "name") {
            return set(o.name, r.text(v, s), s);
        }
        if (key == "reader") {
            return set(o.reader, r.text(v, s), s);
        }
        if (key == "tag") {
            return set(o.tag, r.integer(v, i), i);
        }
        if (key == "position") {
            return set(o.position, r.pair(v, p), p);
        }
        if (key == "anchor") {
            return set(o.anchor, r.pair(v, p), p);
        }
        if (key == "size" && !(k & kTextBox)) {
            return set(o.size, r.size(v, z), z);
        }
        if (key == "scale") {
            return set(o.scale, r.scale(v, p), p);
        }
        if (key == "rotation") {
            return set(o.rotation, r.number(v, f), f);
        }
        if (key == "visible") {
            return set(o.visible, r.boolean(v, b), b);
        }
        if (key == "opacity") {
            return set(o.opacity, r.byte(v, u), u);
        }
        if (key == "color") {
            return set(o.color, r.color3(v, c3), c3);
        }
        if (key == "z") {
            return set(o.zOrder, r.integer(v, i), i);
        }
        if (key == "cascadeColor") {
            return set(o.cascadeColor, r.boolean(v, b), b);
        }
        if (key == "cascadeOpacity") {
            return set(o.cascadeOpacity, r.boolean(v, b), b);
        }
        if (k & kWidget) {
            if (key == "touchEnabled") {
                return set(o.touchEnabled, r.boolean(v, b), b);
            }
            if (key == "enabled") {
                return set(o.enabled, r.boolean(v, b), b);
            }
            if (key == "swallowTouches") {
                return set(o.swallowTouches, r.boolean(v, b), b);
            }
        }
        if ((k & kPicture) && key == "picture") {
            return set(o.picture, r.text(v, s), s);
        }
        if ((k & kFlip) && key == "flipX") {
            return set(o.flipX, r.boolean(v, b), b);
        }
        if ((k & kFlip) && key == "flipY") {
            return set(o.flipY, r.boolean(v, b), b);
        }
        if (k & kButton) {
            if (key == "pressed") {
                return set(o.pressed, r.text(v, s), s);
            }
            if (key == "disabled") {
                return set(o.disabled, r.text(v, s), s);
            }
        }
        if (k & (kText | kButton | kCharMap)) {
            if (key == "text") {
                return set(o.text, r.text(v, s), s);
            }
        }
        if (k & (kText | kButton)) {
            if (key == "fontName") {
                return set(o.fontName, r.text(v, s), s);
            }
            if (key == "fontSize") {
                const bool ok = r.number(v, f) && f > 0;
                r.expected = "a number above 0";
                return set(o.fontSize, ok, f);
            }
            if (key == "textColor") {
                return set(o.textColor, r.color(v, c4, true), c4);
            }
        }
        if (k & kText) {
            if (key == "dimensions") {
                return set(o.dimensions, r.size(v, z), z);
            }
            if (key == "hAlign") {
                return set(o.hAlign, r.choice(v, {"left", "center", "right"}, i), i);
            }
            if (key == "vAlign") {
                return set(o.vAlign, r.choice(v, {"top", "center", "bottom"}, i), i);
            }
        }
        if (k & kCharMap) {
            if (key == "charMap") {
                return set(o.charMap, r.text(v, s), s);
            }
            if (key == "itemWidth" || key == "itemHeight") {
                const bool ok = r.integer(v, i) && i > 0;
                r.expected = "an integer above 0";
                return set(key == "itemWidth" ? o.itemWidth : o.itemHeight, ok, i);
            }
            if (key == "startChar") {
                const bool ok = r.text(v, s) && s.size() == 1;
                r.expected = "text of one character";
                return set(o.startChar, ok, s);
            }
        }
        if (k & kBar) {
            if (key == "percent") {
                const bool ok = r.number(v, f) && f >= 0 && f <= 100;
                r.expected = "a number from 0 to 100";
                return set(o.percent, ok, f);
            }
            if (key == "direction") {
                const bool ok = r.choice(v, {"left", "right"}, i);
                return set(o.fromRight, ok, i == 1);
            }
        }
        if (k & kPanel) {
            if (key == "backgroundColor") {
                return set(o.backgroundColor, r.color3(v, c3), c3);
            }
            if (key == "backgroundOpacity") {
                return set(o.backgroundOpacity, r.byte(v, u), u);
            }
            if (key == "clipping") {
                return set(o.clipping, r.boolean(v, b), b);
            }
        }
        if ((k & kPages) && key == "scrollThreshold") {
            const bool ok = r.number(v, f) && f >= 0;
            r.expected = "a number of at least 0";
            return set(o.scrollThreshold, ok, f);
        }
        return 0;
    }

    void children(const json& list, NodeOptions& parent) {
        if (!list.is_array()) {
            contentError(_file, parent.path, "children",
                         std::string("expected a list of nodes, got ") + kindOf(list));
            return;
        }
        // Bounded depth: a hostile file must not exhaust the stack.
        if (++_depth > kMaxDepth) {
            contentError(_file, parent.path, "children", "nodes nested too deep; left out");
            --_depth;
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& child = list[i];
            const std::string label = nodeLabel(child, "[" + std::to_string(i) + "]");
            if (auto built = node(child, parent.path + "/" + label, false)) {
                parent.children.push_back(std::move(*built));
            }
        }
        --_depth;
    }

    bool frameInRange(const json& v, int duration, int& out, ValueReader& r) {
        const bool ok = r.integer(v, out) && out >= 0 && out <= duration;
        if (!ok) {
            static thread_local std::string message;
            message = "a frame from 0 to " + std::to_string(duration);
            r.expected = message.c_str();
        }
        return ok;
    }

    void animations(const json& list, TimelineData& data) {
        if (!list.is_array()) {
            contentError(_file, "timeline", "animations", "expected a list");
            return;
        }
        std::set<std::string> names;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = "timeline/animations[" + std::to_string(i) + "]";
            const json& entry = list[i];
            AnimationInfo info;
            ValueReader r;
            if (!entry.is_object()) {
                contentError(_file, path, "", "expected an object");
                continue;
            }
            bool ok = true;
            for (const char* key : {"name", "start", "end"}) {
                auto it = entry.find(key);
                if (it == entry.end()) {
                    contentError(_file, path, key, "missing");
                    ok = false;
                    continue;
                }
                const bool good = std::string_view(key) == "name"
                                      ? r.text(*it, info.name) && !info.name.empty()
                                  : std::string_view(key) == "start"
                                      ? frameInRange(*it, data.duration, info.startIndex, r)
                                      : frameInRange(*it, data.duration, info.endIndex, r);
                if (!good) {
                    contentError(_file, path, key, r.mismatch(*it));
                    ok = false;
                }
            }
            if (ok && info.endIndex < info.startIndex) {
                contentError(_file, path, "end", "ends before its start");
                ok = false;
            }
            if (ok && !names.insert(info.name).second) {
                contentError(_file, path, "name", "a second animation \"" + info.name + "\"");
                ok = false;
            }
            if (ok) {
                data.animations.push_back(std::move(info));
            }
        }
    }

    static bool findPath(const NodeOptions* root, const std::string& path) {
        if (root == nullptr) {
            return false;
        }
        const NodeOptions* node = root;
        std::size_t start = 0;
        while (start < path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string_view name = std::string_view(path).substr(start, end - start);
            const NodeOptions* next = nullptr;
            for (const NodeOptions& child : node->children) {
                if (child.name == name) {
                    next = &child;
                    break;
                }
            }
            if (next == nullptr) {
                return false;
            }
            node = next;
            start = end + 1;
        }
        return true;
    }

    bool keyValue(TimelineProperty property, const json& v, KeyFrame& key, ValueReader& r) {
        Vec2 p;
        Color3B c;
        uint8_t u = 0;
        switch (property) {
            case TimelineProperty::Position:
                if (!r.pair(v, p)) {
                    return false;
                }
                key.x = p.x, key.y = p.y;
                return true;
            case TimelineProperty::Scale:
                if (!r.scale(v, p)) {
                    return false;
                }
                key.x = p.x, key.y = p.y;
                return true;
            case TimelineProperty::Rotation:
                return r.number(v, key.x);
            case TimelineProperty::Opacity:
                if (!r.byte(v, u)) {
                    return false;
                }
                key.x = u;
                return true;
            case TimelineProperty::Color:
                if (!r.color3(v, c)) {
                    return false;
                }
                key.x = c.r, key.y = c.g, key.z = c.b;
                return true;
            case TimelineProperty::Visible:
                key.tween = false;
                return r.boolean(v, key.flag);
            case TimelineProperty::Picture:
                key.tween = false;
                return r.text(v, key.text);
        }
        return false;
    }

    void tracks(const json& list, TimelineData& data, const NodeOptions* root) {
        if (!list.is_array()) {
            contentError(_file, "timeline", "tracks", "expected a list");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = "timeline/tracks[" + std::to_string(i) + "]";
            const json& entry = list[i];
            if (!entry.is_object()) {
                contentError(_file, path, "", "expected an object");
                continue;
            }
            TimelineTrack track;
            ValueReader r;
            auto node = entry.find("node");
            if (node != entry.end() && !r.text(*node, track.nodePath)) {
                contentError(_file, path, "node", "expected a node path (text)");
                continue;
            }
            if (!findPath(root, track.nodePath)) {
                contentError(_file, path, "node",
                             "no node \"" + track.nodePath + "\" in the tree; track left out");
                continue;
            }
            auto property = entry.find("property");
            int which = 0;
            if (property == entry.end() || !r.choice(*property,
                                                     {"position", "scale", "rotation", "opacity",
                                                      "visible", "color", "picture"},
                                                     which)) {
                contentError(_file, path, "property",
                             std::string("expected ") + r.expected + "; track left out");
                continue;
            }
            track.property = static_cast<TimelineProperty>(which);
            auto frames = entry.find("frames");
            if (frames == entry.end() || !frames->is_array()) {
                contentError(_file, path, "frames", "expected a list of key frames");
                continue;
            }
            for (std::size_t j = 0; j < frames->size(); ++j) {
                const json& f = (*frames)[j];
                const std::string framePath = path + "/frames[" + std::to_string(j) + "]";
                KeyFrame key;
                if (!f.is_object()) {
                    contentError(_file, framePath, "", "expected an object");
                    continue;
                }
                auto frame = f.find("frame");
                if (frame == f.end() || !frameInRange(*frame, data.duration, key.frame, r)) {
                    contentError(
                        _file, framePath, "frame",
                        std::string("expected ") + (frame == f.end() ? "a frame" : r.expected));
                    continue;
                }
                auto value = f.find("value");
                if (value == f.end() || !keyValue(track.property, *value, key, r)) {
                    contentError(_file, framePath, "value",
                                 std::string("expected ") + r.expected + " for " +
                                     property->get<std::string>());
                    continue;
                }
                if (auto tween = f.find("tween"); tween != f.end()) {
                    bool b = true;
                    if (!r.boolean(*tween, b)) {
                        contentError(_file, framePath, "tween", "expected true or false");
                    } else if (!b) {
                        key.tween = false;
                    }
                }
                for (auto other = f.begin(); other != f.end(); ++other) {
                    if (other.key() != "frame" && other.key() != "value" &&
                        other.key() != "tween") {
                        contentError(_file, framePath, other.key(), "not a key-frame entry");
                    }
                }
                track.frames.push_back(std::move(key));
            }
            std::stable_sort(
                track.frames.begin(), track.frames.end(),
                [](const KeyFrame& a, const KeyFrame& b) { return a.frame < b.frame; });
            for (std::size_t j = 1; j < track.frames.size();) {
                if (track.frames[j].frame == track.frames[j - 1].frame) {
                    contentError(_file, path, "frames",
                                 "two key frames on frame " +
                                     std::to_string(track.frames[j].frame) + "; the later dropped");
                    track.frames.erase(track.frames.begin() + static_cast<std::ptrdiff_t>(j));
                } else {
                    ++j;
                }
            }
            if (!track.frames.empty()) {
                data.tracks.push_back(std::move(track));
            }
        }
    }

    void events(const json& list, TimelineData& data, const NodeOptions* root) {
        if (!list.is_array()) {
            contentError(_file, "timeline", "events", "expected a list");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = "timeline/events[" + std::to_string(i) + "]";
            const json& entry = list[i];
            ValueReader r;
            TimelineEvent event;
            if (!entry.is_object()) {
                contentError(_file, path, "", "expected an object");
                continue;
            }
            auto frame = entry.find("frame");
            if (frame == entry.end() || !frameInRange(*frame, data.duration, event.frame, r)) {
                contentError(
                    _file, path, "frame",
                    std::string("expected ") + (frame == entry.end() ? "a frame" : r.expected));
                continue;
            }
            auto name = entry.find("name");
            if (name == entry.end() || !r.text(*name, event.name) || event.name.empty()) {
                contentError(_file, path, "name", "expected the event's name (text)");
                continue;
            }
            if (auto node = entry.find("node"); node != entry.end()) {
                if (!r.text(*node, event.nodePath) || !findPath(root, event.nodePath)) {
                    contentError(_file, path, "node", "no such node; the timeline's node is used");
                    event.nodePath.clear();
                }
            }
            data.events.push_back(std::move(event));
        }
        std::stable_sort(
            data.events.begin(), data.events.end(),
            [](const TimelineEvent& a, const TimelineEvent& b) { return a.frame < b.frame; });
    }

    static constexpr int kMaxDepth = 64;
    const std::string& _file;
    int _depth = 0;
};

// Options built outside the parser may name no known type: a plain node then.
Node* createOfType(std::string_view type) {
    const TypeInfo* info = findType(type);
    return info != nullptr ? info->create() : Node::create();
}

bool setsText(const NodeOptions& o) {
    return o.text || o.fontName || o.fontSize || o.dimensions || o.hAlign || o.vAlign;
}

// `style` with what the options set of it.
TextStyle textStyleOf(const NodeOptions& o, TextStyle style) {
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

LayoutLoader* gLoader = nullptr;

}  // namespace

NodeReader* NodeReader::getInstance() {
    static NodeReader reader;
    return &reader;
}

Node* NodeReader::createNodeWithFlatBuffers(const NodeOptions& options) {
    Node* node = createOfType(options.type);
    setPropsWithFlatBuffers(node, options);
    return node;
}

void NodeReader::setPropsWithFlatBuffers(Node* node, const NodeOptions& o) {
    if (node == nullptr) {
        return;
    }
    // What sets the content size comes first, so a given size can override it.
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        if (o.picture) {
            sprite->setTexture(*o.picture);
        }
        sprite->setFlippedX(o.flipX.value_or(sprite->isFlippedX()));
        sprite->setFlippedY(o.flipY.value_or(sprite->isFlippedY()));
    }
    if (auto* label = dynamic_cast<Label*>(node)) {
        if (o.textColor) {
            label->setTextColor(*o.textColor);
        }
        if (setsText(o)) {
            label->setText(o.text.value_or(label->getString()),
                           textStyleOf(o, label->getTextStyle()));
        }
    }
    if (auto* text = dynamic_cast<ui::Text*>(node)) {
        if (o.textColor) {
            text->setTextColor(*o.textColor);
        }
        if (setsText(o)) {
            text->setText(o.text.value_or(text->getString()), textStyleOf(o, text->getTextStyle()));
        }
    }
    if (auto* map = dynamic_cast<ui::CharMapLabel*>(node)) {
        if (o.charMap || o.itemWidth || o.itemHeight || o.startChar || o.text) {
            map->setProperty(o.text.value_or(map->getString()),
                             o.charMap.value_or(map->getCharMapFile()),
                             o.itemWidth.value_or(map->getItemWidth()),
                             o.itemHeight.value_or(map->getItemHeight()),
                             o.startChar.value_or(std::string(1, map->getStartChar())));
        }
    }
    if (auto* image = dynamic_cast<ui::ImageView*>(node); image && o.picture) {
        image->loadTexture(*o.picture);
    }
    if (auto* bar = dynamic_cast<ui::LoadingBar*>(node)) {
        if (o.picture) {
            bar->loadTexture(*o.picture);
        }
        if (o.percent) {
            bar->setPercent(*o.percent);
        }
        if (o.fromRight) {
            bar->setDirection(*o.fromRight ? ui::LoadingBar::Direction::Right
                                           : ui::LoadingBar::Direction::Left);
        }
    }
    if (auto* button = dynamic_cast<ui::Button*>(node)) {
        if (o.picture) {
            button->loadTextureNormal(*o.picture);
        }
        if (o.pressed) {
            button->loadTexturePressed(*o.pressed);
        }
        if (o.disabled) {
            button->loadTextureDisabled(*o.disabled);
        }
        if (o.fontName) {
            button->setTitleFontName(*o.fontName);
        }
        if (o.fontSize) {
            button->setTitleFontSize(*o.fontSize);
        }
        if (o.textColor) {
            button->setTitleColor({o.textColor->r, o.textColor->g, o.textColor->b});
        }
        if (o.text) {
            button->setTitleText(*o.text);
        }
    }
    if (auto* panel = dynamic_cast<ui::Panel*>(node)) {
        if (o.picture) {
            panel->setBackGroundImage(*o.picture);
        }
        if (o.backgroundColor) {
            panel->setBackGroundColor(*o.backgroundColor);
        }
        if (o.backgroundOpacity) {
            panel->setBackGroundColorOpacity(*o.backgroundOpacity);
        }
        if (o.clipping) {
            panel->setClippingEnabled(*o.clipping);
        }
    }
    if (auto* pages = dynamic_cast<ui::PageView*>(node); pages && o.scrollThreshold) {
        pages->setCustomScrollThreshold(*o.scrollThreshold);
    }

    node->setName(o.name);
    if (o.tag) {
        node->setTag(*o.tag);
    }
    if (o.anchor) {
        node->setAnchorPoint(*o.anchor);
    }
    if (o.size) {
        node->setContentSize(*o.size);
    }
    if (o.position) {
        node->setPosition(*o.position);
    }
    if (o.scale) {
        node->setScaleX(o.scale->x);
        node->setScaleY(o.scale->y);
    }
    if (o.rotation) {
        node->setRotation(*o.rotation);
    }
    if (o.visible) {
        node->setVisible(*o.visible);
    }
    if (o.opacity) {
        node->setOpacity(*o.opacity);
    }
    if (o.color) {
        node->setColor(*o.color);
    }
    if (o.cascadeColor) {
        node->setCascadeColorEnabled(*o.cascadeColor);
    }
    if (o.cascadeOpacity) {
        node->setCascadeOpacityEnabled(*o.cascadeOpacity);
    }
    if (auto* widget = dynamic_cast<ui::Widget*>(node)) {
        if (o.swallowTouches) {
            widget->setSwallowTouches(*o.swallowTouches);
        }
        if (o.touchEnabled) {
            widget->setTouchEnabled(*o.touchEnabled);
        }
        if (o.enabled) {
            widget->setEnabled(*o.enabled);
        }
    }
}

LayoutLoader* LayoutLoader::getInstance() {
    if (gLoader == nullptr) {
        gLoader = new LayoutLoader();
    }
    return gLoader;
}

void LayoutLoader::destroyInstance() {
    delete gLoader;
    gLoader = nullptr;
}

void LayoutLoader::registerReader(const std::string& name, ReaderGetter getter) {
    if (getter) {
        _readers[name] = std::move(getter);
    } else {
        _readers.erase(name);
    }
}

bool LayoutLoader::isReaderRegistered(const std::string& name) const {
    return _readers.find(name) != _readers.end();
}

std::string LayoutLoader::searchKey(const std::string& file) {
    // Another resource folder or search path is another search, and may find another file.
    FileSearch* search = FileSearch::getInstance();
    std::string key = search->getResourceDirectory();
    for (const std::string& path : search->getSearchPaths()) {
        key.append("\n").append(path);
    }
    return key.append("\n").append(file);
}

Node* LayoutLoader::createNode(const std::string& file) {
    LayoutLoader* loader = getInstance();
    return loader->build(*loader->load(file));
}

Timeline* LayoutLoader::createTimeline(const std::string& file) {
    LayoutLoader* loader = getInstance();
    std::shared_ptr<const TimelineData> data = loader->load(file)->timeline;
    if (!data) {
        // No timeline in the file: an empty one that names the file in its messages, the same
        // for every timeline of the file so that each message is given once.
        std::shared_ptr<const TimelineData>& empty = loader->_emptyTimelines[searchKey(file)];
        if (!empty) {
            auto made = std::make_shared<TimelineData>();
            made->file = file;
            empty = std::move(made);
        }
        data = empty;
    }
    return Timeline::create(std::move(data));
}

std::shared_ptr<const LayoutDocument> LayoutLoader::load(const std::string& file) {
    // Asked quietly first, so a missing layout is one line: ours, naming what stands in.
    FileSearch* search = FileSearch::getInstance();
    const std::string fullPath =
        search->isFileExist(file) ? search->fullPathForFilename(file) : std::string();
    if (fullPath.empty()) {
        // Not cached: the file may be there on the next try. Reported once per search, though.
        if (_missing.insert(searchKey(file)).second) {
            contentError(file, "", "", "layout file not found; an empty node stands in");
        }
        auto empty = std::make_shared<LayoutDocument>();
        empty->file = file;
        return empty;
    }
    if (auto hit = _cache.find(fullPath); hit != _cache.end()) {
        return hit->second;
    }
    auto document = parse(FileSearch::getInstance()->getStringFromFile(fullPath), file);
    _cache.emplace(fullPath, document);
    return document;
}

std::shared_ptr<const LayoutDocument> LayoutLoader::parse(std::string_view text,
                                                          const std::string& file) {
    auto document = std::make_shared<LayoutDocument>();
    document->file = file;
    json tree;
    try {
        tree = json::parse(text.begin(), text.end());
    } catch (const json::exception& error) {
        contentError(file, "", "", std::string("not a valid layout document: ") + error.what());
        return document;
    }
    if (!tree.is_object()) {
        contentError(file, "", "", "a layout document must be a JSON object");
        return document;
    }
    Parser parser(file);
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const std::string& key = it.key();
        if (key == "version") {
            if (!it->is_number_integer() || it->get<int64_t>() != 1) {
                contentError(file, "", key, "only version 1 is known; read as version 1");
            }
        } else if (key != "root" && key != "timeline") {
            contentError(file, "", key, "not a layout document entry; ignored");
        }
    }
    if (auto root = tree.find("root"); root != tree.end()) {
        document->root = parser.node(*root, nodeLabel(*root, "(root)"), true);
    } else {
        contentError(file, "", "root", "missing; an empty node stands in");
    }
    if (auto timeline = tree.find("timeline"); timeline != tree.end()) {
        document->timeline =
            parser.timeline(*timeline, document->root ? &*document->root : nullptr);
    }
    return document;
}

Node* LayoutLoader::build(const LayoutDocument& document) {
    Node* root = document.root ? buildNode(*document.root) : nullptr;
    return root != nullptr ? root : Node::create();
}

Node* LayoutLoader::buildNode(const NodeOptions& options) {
    Node* node = nullptr;
    if (!options.reader.empty()) {
        auto it = _readers.find(options.reader);
        NodeReader* reader = it != _readers.end() ? it->second() : nullptr;
        if (reader == nullptr) {
            contentError(
                options.file, options.path, "reader",
                "no reader \"" + options.reader + "\" is registered; built as " + options.type);
        } else {
            node = reader->createNodeWithFlatBuffers(options);
            if (node == nullptr) {
                contentError(
                    options.file, options.path, "reader",
                    "reader \"" + options.reader + "\" built nothing; built as " + options.type);
            }
        }
    }
    if (node == nullptr) {
        node = NodeReader::getInstance()->createNodeWithFlatBuffers(options);
    }
    auto* pages = dynamic_cast<ui::PageView*>(node);
    for (const NodeOptions& childOptions : options.children) {
        Node* child = buildNode(childOptions);
        auto* page = dynamic_cast<ui::Widget*>(child);
        if (pages != nullptr && page != nullptr) {
            pages->addPage(page);
        } else {
            node->addChild(child, childOptions.zOrder.value_or(0));
        }
    }
    return node;
}

}  // namespace ct
