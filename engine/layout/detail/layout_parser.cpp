/*
 * Turns the JSON text of a layout file into a LayoutDocument: a tree of node options and, when
 * there is one, a timeline. parseLayout checks the top level, then has one Parser read the root
 * and after it the timeline, because tracks and events name nodes by their path in the finished
 * tree. node and children call each other down the tree. In the timeline the duration is settled
 * first, since frame numbers are checked against it. Problems go to contentError with the file and
 * the path of the faulty piece, and reading goes on with what is still usable. ValueReader
 * converts single values and keeps, in its expected text, what a message says was wanted.
 */
#include "engine/layout/detail/layout_parser.h"

#include <algorithm>
#include <set>

#include "engine/layout/detail/layout_properties.h"
#include "engine/layout/detail/layout_values.h"

namespace ct::detail {
namespace {

// How messages name a node: its "name" when it has a non-empty one, else `fallback`.
std::string nodeLabel(const json& node, std::string fallback) {
    // Callers ask for the label before node() has checked the value, so it can be of any JSON type
    // here, and a "name" that is not text must fall through to the fallback.
    if (node.is_object()) {
        if (auto name = node.find("name"); name != node.end() && name->is_string()) {
            if (const auto& text = name->get_ref<const std::string&>(); !text.empty()) {
                return text;
            }
        }
    }
    return fallback;
}

// Reads one document, carrying what its methods share: the file name for messages and the present
// nesting depth. A rejected piece is reported and left out by the method that meets it, so one
// mistake seldom costs more than its own entry.
class Parser {
  public:
    explicit Parser(const std::string& file) : _file(file) {}

    // Reads one node and, through children(), everything below it. Nothing is returned when the
    // value is no object, when its "type" is not text, or when a node other than the root has an
    // unknown type; the whole subtree then goes with it. `path` is only for messages and is stored
    // in the options.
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
        // The type is settled before the other keys because it decides which of them are valid
        // properties. A node without a type stays a plain "Node". A type that is not text rejects
        // even the root, unlike an unknown type name.
        if (auto type = object.find("type"); type != object.end()) {
            if (!type->is_string()) {
                contentError(_file, path, "type",
                             std::string("expected text, got ") + kindOf(*type));
                return std::nullopt;
            }
            o.type = type->get<std::string>();
        }
        const NodeType* info = findNodeType(o.type);
        if (info == nullptr) {
            contentError(_file, path, "type",
                         "unknown node type \"" + o.type + "\"" +
                             (isRoot ? "; built as a plain node" : "; the node is left out"));
            // An unknown type below the root drops the node before its children are looked at. The
            // root is kept as a plain node instead, since the whole tree hangs from it.
            if (!isRoot) {
                return std::nullopt;
            }
            o.type = "Node";
            // The lookup must succeed: info is used below without another check, so the node type
            // table has to hold "Node".
            info = findNodeType("Node");
        }
        for (auto it = object.begin(); it != object.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            if (key == "type") {
                continue;
            }
            // Recursion happens in the middle of the key loop, so `o` may still lack properties
            // whose keys come later. Children use only its path, which is already set.
            if (key == "children") {
                children(v, o);
                continue;
            }
            const Property* property = findProperty(key, info->kinds);
            // A fresh reader for each key, so that the expected text in a message belongs to this
            // value and not to an earlier one.
            ValueReader r;
            if (property == nullptr) {
                contentError(_file, path, key,
                             std::string("not a property of ") + o.type + "; ignored");
            } else if (!property->read(v, o, r)) {
                // A bad value costs only its own property; the loop goes on and the node is still
                // returned.
                contentError(_file, path, key, r.mismatch(v));
            }
        }
        return o;
    }

    // Reads the timeline and never returns null: a value that is no object gives data holding just
    // the file name. `root` is borrowed for the length of the call to check node paths, and is
    // null when the document has no usable root, in which case no track can be kept.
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
            // Stays true for "animations", "tracks" and "events", which this loop only recognises;
            // they are read after it.
            bool ok = true;
            if (key == "duration") {
                ok = r.integer(v, data->duration) && data->duration >= 0 &&
                     data->duration <= Timeline::kMaxDuration;
                if (!ok) {
                    // A rejected number may already have been stored, so it is reset. With a
                    // duration of 0 only frame 0 is in range, and entries on later frames are
                    // reported as well.
                    data->duration = 0;
                    // Static because the reader keeps a bare pointer to the text, which mismatch()
                    // uses after this block has ended.
                    static const std::string expected =
                        "an integer from 0 to " + std::to_string(Timeline::kMaxDuration);
                    r.expected = expected.c_str();
                }
            } else if (key == "speed") {
                // Read into a local first, so that a rejected speed never reaches the data.
                float speed = 1;
                ok = r.number(v, speed);
                if (ok && !(speed > 0 && speed <= Timeline::kMaxTimeSpeed)) {
                    contentError(_file, path, key,
                                 "time speed " + v.dump() + " is not above 0 and at most " +
                                     std::to_string(static_cast<int>(Timeline::kMaxTimeSpeed)) +
                                     "; the timeline plays at 1");
                    // The range message has been given, so the general mismatch message below is
                    // skipped.
                    continue;
                }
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
    // Adds the usable entries of a "children" list to the parent in file order. An entry that
    // node() rejects leaves no gap and does not stop its siblings.
    void children(const json& list, NodeOptions& parent) {
        if (!list.is_array()) {
            contentError(_file, parent.path, "children",
                         std::string("expected a list of nodes, got ") + kindOf(list));
            return;
        }
        // Bounded depth: a hostile file must not exhaust the stack.
        if (++_depth > kMaxDepth) {
            contentError(_file, parent.path, "children", "nodes nested too deep; left out");
            // The depth was raised in the test above, so this early return must lower it again, or
            // later siblings would count as nested deeper than they are.
            --_depth;
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& child = list[i];
            // The index is the place in the file, counting rejected entries too: the second child,
            // when unnamed, of a node at "menu" is reported as "menu/[1]".
            const std::string label = nodeLabel(child, "[" + std::to_string(i) + "]");
            if (auto built = node(child, parent.path + "/" + label, false)) {
                parent.children.push_back(std::move(*built));
            }
        }
        --_depth;
    }

    // Accepts whole frames from 0 to `duration`, both ends included: with 60, frame 60 passes and
    // 61 fails. On failure `out` may still hold the rejected number, so the caller must drop the
    // entry.
    bool frameInRange(const json& v, int duration, int& out, ValueReader& r) {
        const bool ok = r.integer(v, out) && out >= 0 && out <= duration;
        if (!ok) {
            // The reader holds only a pointer, so the text has to outlive this call. The next
            // failure on the same thread overwrites it, which is why callers build their message
            // at once.
            static thread_local std::string message;
            message = "a frame from 0 to " + std::to_string(duration);
            r.expected = message.c_str();
        }
        return ok;
    }

    // Keeps the named frame ranges that are complete. An entry needs all of name, start and end;
    // one that fails any check is left out whole.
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
            // Goes through all three keys even after a failure, so that one run reports everything
            // wrong with the entry.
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
            // Equal start and end pass: an animation may cover a single frame.
            if (ok && info.endIndex < info.startIndex) {
                contentError(_file, path, "end", "ends before its start");
                ok = false;
            }
            // Names are recorded only for entries that passed the checks so far, so a rejected
            // entry does not reserve its name. Among good entries the first keeps the name and
            // later ones are dropped.
            if (ok && !names.insert(info.name).second) {
                contentError(_file, path, "name", "a second animation \"" + info.name + "\"");
                ok = false;
            }
            if (ok) {
                data.animations.push_back(std::move(info));
            }
        }
    }

    // Walks down from the root by child names separated by "/". The root's own name is not part of
    // the path, and an empty path means the root itself. Where siblings share a name only the
    // first is followed, so a node below the second is not found.
    static bool findPath(const NodeOptions* root, const std::string& path) {
        if (root == nullptr) {
            return false;
        }
        const NodeOptions* node = root;
        std::size_t start = 0;
        while (start < path.size()) {
            // Without a further slash find() gives npos, and min() cuts that to the end of the
            // text. For "menu/play" the names are 0 to 4 and 5 to 9; start then becomes 10, past
            // the size of 9, and the loop ends.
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

    // Stores a value in the key-frame fields its property uses: x and y for position and scale, x
    // alone for rotation and opacity, x, y and z for red, green and blue, flag for visible, text
    // for picture. A colour of 255, 128, 0 becomes x 255, y 128, z 0. False means the value did
    // not fit and the key must be dropped.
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
                // There is nothing between shown and hidden, or between two pictures, so these
                // keys never tween.
                key.tween = false;
                return r.boolean(v, key.flag);
            case TimelineProperty::Picture:
                key.tween = false;
                return r.text(v, key.text);
        }
        return false;
    }

    // Reads the tracks, each one property of one node over time. A bad node, property or frames
    // list drops the track, while a bad key frame drops only itself. Tracks that are kept have at
    // least one key, in strictly rising frame order.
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
            // "node" may be left out: the path then stays empty and findPath takes it as the root.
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
            // The position in the list of names is cast straight to the enum, so the names must
            // stand in the order of TimelineProperty; a new property has to be added in the same
            // place in both.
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
                // The entry can only switch tweening off. "tween": true changes nothing, so it
                // cannot make a visible or picture key tween after keyValue has cleared the flag.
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
            // Key frames may come in any order in the file. The sort is stable so that keys on the
            // same frame keep their file order, which decides the one kept below.
            std::stable_sort(
                track.frames.begin(), track.frames.end(),
                [](const KeyFrame& a, const KeyFrame& b) { return a.frame < b.frame; });
            // The index moves on only when nothing was erased, so a run of equal frames shrinks to
            // its first key: 0, 10, 10, 10 erases twice at index 2 and leaves 0, 10.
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
            // A track whose keys were all rejected is left out, so whoever plays the data need not
            // expect an empty one.
            if (!track.frames.empty()) {
                data.tracks.push_back(std::move(track));
            }
        }
    }

    // Reads the events, each needing a frame in range and a non-empty name. Unlike keys of a
    // track, several events may share a frame.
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
                    // The text may have been read before the lookup failed, so it is cleared. The
                    // event itself is kept, where a track with a bad node would be dropped.
                    event.nodePath.clear();
                }
            }
            data.events.push_back(std::move(event));
        }
        // Stable, so that events on the same frame stay in the order the file gives them.
        std::stable_sort(
            data.events.begin(), data.events.end(),
            [](const TimelineEvent& a, const TimelineEvent& b) { return a.frame < b.frame; });
    }

    // Counts nested "children" lists, the root's own being the first: 64 levels are read and a
    // list on the 65th is reported and left out.
    static constexpr int kMaxDepth = 64;
    // A reference, not a copy: the string given to the constructor must outlive the parser.
    const std::string& _file;
    // The number of "children" lists being read at present; it is back to 0 once the root is done.
    int _depth = 0;
};

}  // namespace

// Never returns null and does not pass JSON syntax errors on as exceptions: unusable text gives a
// document with only its file name set. `file` serves for naming the source, not for reading it.
std::shared_ptr<const LayoutDocument> parseLayout(std::string_view text, const std::string& file) {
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
    // This pass only checks the version and reports unknown keys. The root and the timeline are
    // read after it, in a fixed order that does not depend on the keys.
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const std::string& key = it.key();
        if (key == "version") {
            // The value must be a whole number, so 1.0 or "1" is reported too. Reading goes on in
            // each case, and a file without a version is accepted silently.
            if (!it->is_number_integer() || it->get<int64_t>() != 1) {
                contentError(file, "", key, "only version 1 is known; read as version 1");
            }
        } else if (key != "root" && key != "timeline") {
            contentError(file, "", key, "not a layout document entry; ignored");
        }
    }
    if (auto root = tree.find("root"); root != tree.end()) {
        // Can still be empty when the root is no object or its type is not text, which is why the
        // timeline call below tests it.
        document->root = parser.node(*root, nodeLabel(*root, "(root)"), true);
    } else {
        contentError(file, "", "root", "missing; an empty node stands in");
    }
    if (auto timeline = tree.find("timeline"); timeline != tree.end()) {
        // The parser gets a pointer into the document's own root, so the root must be stored
        // before this call and stay unchanged during it.
        document->timeline =
            parser.timeline(*timeline, document->root ? &*document->root : nullptr);
    }
    return document;
}

}  // namespace ct::detail
