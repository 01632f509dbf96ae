/*
 * Collects facts about nodes and writes them as JSON. Three traversals, a dump in child order, a
 * walk in drawing order and a lookup by path, start from the root's facts and derive each child's
 * from its parent's, so transforms and visibility are carried down. They share one path buffer and
 * clear it at their start, so a visitor must not begin another traversal on the same inspector.
 * Class names come from a cache kept as long as the inspector.
 */
#include "driver_inspect.h"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ct/scene/node.h"
#include "driver_json.h"

namespace chronotap {
namespace {

// Looks above the root as well: a hidden ancestor outside the traversed tree makes the whole tree
// count as not shown.
InspectedNode rootFacts(ct::Node& root, std::string_view path) {
    InspectedNode facts;
    facts.node = &root;
    facts.path = path;
    facts.toWorld = root.getNodeToWorldTransform();
    facts.visibleChain = true;
    for (const ct::Node* n = &root; n != nullptr; n = n->getParent()) {
        facts.visibleChain = facts.visibleChain && n->isVisible();
    }
    facts.shown = facts.visibleChain && root.getDisplayedOpacity() > 0;
    return facts;
}

// Extends the parent's finished facts by one step. A visible node whose displayed opacity is 0
// keeps visibleChain true but has shown false, so its children are judged by their own opacity.
InspectedNode childFacts(const InspectedNode& parent, ct::Node& child, std::string_view path) {
    InspectedNode facts;
    facts.node = &child;
    facts.path = path;
    facts.toWorld = parent.toWorld.concat(child.getNodeToParentTransform());
    facts.visibleChain = parent.visibleChain && child.isVisible();
    facts.shown = facts.visibleChain && child.getDisplayedOpacity() > 0;
    return facts;
}

}  // namespace

// With path "0" and index 2 the buffer becomes "0/2" and the answer is 1, so resizing to it drops
// the slash and the digits together.
size_t appendPathIndex(std::string& path, size_t index) {
    const size_t mark = path.size();
    if (!path.empty()) {
        path += '/';
    }
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, index);
    path.append(digits, result.ptr);
    return mark;
}

ct::Rect InspectedNode::worldBox() const {
    const ct::Size& size = node->getContentSize();
    return toWorld.applyToRect(ct::Rect(0, 0, size.width, size.height));
}

// "chronotap::(anonymous namespace)::Eyes" gives "Eyes", since the depth is back at 0 before the
// second separator; "ct::Map<ct::Node>" gives "Map<ct::Node>", since the inner separator sits at
// depth 1.
std::string unqualifiedTypeName(std::string_view demangled) {
    // The last "::" outside template arguments starts the class's own name.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < demangled.size(); ++i) {
        const char c = demangled[i];
        if (c == '<' || c == '(') {
            ++depth;
        } else if ((c == '>' || c == ')') && depth > 0) {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < demangled.size() && demangled[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return std::string(demangled.substr(start));
}

// Demangles only when a type is first met. The answered reference outlives later insertions,
// because an unordered_map does not move its elements when it grows and none is erased here.
const NodeInspector::TypeInfo& NodeInspector::typeInfo(const ct::Node& node) {
    // By the type_info's address: hashing or comparing a type_index reads the mangled name,
    // which the built-in player's looks at every node made the larger part of its time. A type
    // met through two type_info objects only gets two entries.
    const std::type_info& type = typeid(node);
    // A tree has a few dozen classes, met in turns as the walk goes: a slot each, mostly.
    RecentType& recent =
        _recent[(reinterpret_cast<uintptr_t>(&type) * 0x9E3779B97F4A7C15ull) >> 58];
    // The shift leaves six bits, 0 to 63, one value per slot. Types can share a slot, so the full
    // address is compared, and on a mismatch the newcomer takes the slot over.
    if (recent.type == &type) {
        return *recent.info;
    }
    auto found = _types.find(&type);
    if (found == _types.end()) {
        int status = 0;
        // The demangler answers a malloc'ed buffer, hence the deleter. `full` only views it, so
        // the name is copied into `info` before the buffer is freed. On failure the mangled name
        // serves instead.
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
        const std::string_view full = status == 0 && demangled ? demangled.get() : type.name();
        TypeInfo info;
        info.name = unqualifiedTypeName(full);
        info.engine = full.starts_with("ct::");
        found = _types.emplace(&type, std::move(info)).first;
    }
    recent = {&type, &found->second};
    return found->second;
}

const std::string& NodeInspector::typeName(const ct::Node& node) {
    return typeInfo(node).name;
}

bool NodeInspector::isEngineType(const ct::Node& node) {
    return typeInfo(node).engine;
}

const std::string& NodeInspector::gameClassName(const ct::Node& scene) {
    if (isEngineType(scene)) {
        for (const ct::Node* child : scene.getChildren()) {
            if (!isEngineType(*child)) {
                return typeName(*child);
            }
        }
    }
    return typeName(scene);
}

// Leaves the object open after its last field, so that writeSubtree can still add the children;
// the caller writes the closing brace.
void NodeInspector::writeFields(const InspectedNode& facts, bool touchEnabled, std::string& out) {
    using namespace json_text;
    const ct::Node& node = *facts.node;
    out += "{\"path\":";
    appendString(out, facts.path);
    out += ",\"type\":";
    appendString(out, typeName(node));
    out += ",\"name\":";
    appendString(out, node.getName());
    out += ",\"tag\":";
    appendInteger(out, node.getTag());
    out += ",\"z\":";
    appendInteger(out, node.getLocalZOrder());
    out += ",\"visible\":";
    appendBool(out, node.isVisible());
    out += ",\"shown\":";
    appendBool(out, facts.shown);
    const ct::Rect box = facts.worldBox();
    out += ",\"bbox\":[";
    appendNumber(out, box.origin.x);
    out += ',';
    appendNumber(out, box.origin.y);
    out += ',';
    appendNumber(out, box.size.width);
    out += ',';
    appendNumber(out, box.size.height);
    out += "],\"touch\":";
    appendBool(out, touchEnabled && node.isTouchTarget());
    if (const auto text = node.getInspectorText()) {
        out += ",\"text\":";
        appendString(out, *text);
    }
    if (const auto image = node.getInspectorImage()) {
        out += ",\"image\":";
        appendString(out, *image);
    }
    _props.clear();
    node.describeProps(_props);
    if (!_props.empty()) {
        out += ",\"props\":";
        appendMap(out, _props);
    }
}

void NodeInspector::writeNode(const InspectedNode& node, bool touchEnabled, std::string& out) {
    writeFields(node, touchEnabled, out);
    out += '}';
}

// The fields go first because facts.path views _path, which the loop lengthens and may reallocate.
// A child's place in the array is the last number of its path.
void NodeInspector::writeSubtree(const InspectedNode& facts, bool touchEnabled, std::string& out) {
    writeFields(facts, touchEnabled, out);
    out += ",\"children\":[";
    const auto& children = facts.node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        const size_t mark = appendPathIndex(_path, i);
        writeSubtree(childFacts(facts, *children[i], _path), touchEnabled, out);
        _path.resize(mark);
    }
    out += "]}";
}

void NodeInspector::writeTree(ct::Node& root, bool touchEnabled, std::string& out) {
    _path.clear();
    writeSubtree(rootFacts(root, _path), touchEnabled, out);
}

bool NodeInspector::walkFrom(const InspectedNode& facts,
                             const std::function<bool(const InspectedNode&)>& visit) {
    const auto& children = facts.node->getChildren();
    const size_t ownMark = _path.size();
    return inDrawingOrder(
        *facts.node,
        [&](size_t index) {
            const size_t mark = appendPathIndex(_path, index);
            const bool goOn = walkFrom(childFacts(facts, *children[index], _path), visit);
            _path.resize(mark);
            return goOn;
        },
        [&] {
            // Children below zero have already used _path and may have reallocated it, so the view
            // in facts can dangle; the path is taken afresh from the buffer.
            InspectedNode self = facts;
            self.path = std::string_view(_path).substr(0, ownMark);
            return visit(self);
        });
}

void NodeInspector::walk(ct::Node& root, const std::function<bool(const InspectedNode&)>& visit) {
    _path.clear();
    walkFrom(rootFacts(root, _path), visit);
}

InspectedNode NodeInspector::resolve(ct::Node& root, std::string_view path) {
    _path.clear();
    InspectedNode facts = rootFacts(root, _path);
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(pos, end - pos);
        size_t index = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
        const auto& children = facts.node->getChildren();
        // Rejects "x", "1a", "-1", a number too large for size_t and an index past the last child.
        // The final test catches a trailing slash: in "0/" it stands at 1, which is size - 1.
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() ||
            index >= children.size() || (end == path.size() - 1)) {
            return {};
        }
        appendPathIndex(_path, index);
        facts = childFacts(facts, *children[index], _path);
        pos = end + 1;
    }
    // Rebuilt from the parsed indices, so "00/2" comes back as "0/2". The view lasts until the
    // next traversal.
    facts.path = _path;
    return facts;
}

}  // namespace chronotap
