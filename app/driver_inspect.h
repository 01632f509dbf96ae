#pragma once
// How the driver sees the node tree: every node as a JSON object with its path, class name,
// identity, visibility, world bounding box, touch target state, text, picture and game props.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "ct/base/geometry.h"
#include "ct/base/value.h"
#include "ct/scene/node.h"

namespace chronotap {

// The drawing order of a node and its children: those below zero, the node itself (`self()`),
// then the others (`child(index)`); either answers false to stop, and so does this.
template <typename Child, typename Self>
bool inDrawingOrder(const ct::Node& node, Child&& child, Self&& self) {
    const auto& children = node.getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        if (!child(i)) {
            return false;
        }
    }
    if (!self()) {
        return false;
    }
    for (; i < children.size(); ++i) {
        if (!child(i)) {
            return false;
        }
    }
    return true;
}

// A node met while walking the tree, with what is known only from its ancestors.
struct InspectedNode {
    ct::Node* node = nullptr;
    // Child indices from the root, joined by "/"; "" for the root. Valid during the visit only.
    std::string_view path;
    ct::AffineTransform toWorld;
    bool visibleChain = false;  // it and every ancestor visible
    bool shown = false;         // that, and its displayed opacity above 0
    [[nodiscard]] ct::Rect worldBox() const;
};

class NodeInspector {
  public:
    // The C++ class name without namespaces ("Sprite", "ZuTouchItem"), from the node's dynamic
    // type; cached per type.
    [[nodiscard]] const std::string& typeName(const ct::Node& node);
    // Whether the class is one of the engine's (namespace ct) rather than the game's.
    [[nodiscard]] bool isEngineType(const ct::Node& node);
    // The game's class of a scene: the scene's own when it is a game class, else that of its
    // first child of a game class ("FrontLayer" under a plain scene).
    [[nodiscard]] const std::string& gameClassName(const ct::Node& scene);

    // Appends the root's object with its `children`, recursively.
    void writeTree(ct::Node& root, bool touchEnabled, std::string& out);
    // Appends one node's object without children.
    void writeNode(const InspectedNode& node, bool touchEnabled, std::string& out);

    // Visits every node of the root's tree in drawing order (children below zero, the node,
    // the other children); the visitor answers false to stop.
    void walk(ct::Node& root, const std::function<bool(const InspectedNode&)>& visit);

    // The node at `path` ("" is the root, "0/2" the third child of the first child), with its
    // ancestors' facts; empty node when the path is malformed or leads nowhere.
    [[nodiscard]] InspectedNode resolve(ct::Node& root, std::string_view path);

  private:
    struct TypeInfo {
        std::string name;
        bool engine = false;
    };
    const TypeInfo& typeInfo(const ct::Node& node);
    void writeFields(const InspectedNode& node, bool touchEnabled, std::string& out);
    void writeSubtree(const InspectedNode& node, bool touchEnabled, std::string& out);
    bool walkFrom(const InspectedNode& node,
                  const std::function<bool(const InspectedNode&)>& visit);

    struct RecentType {
        const std::type_info* type = nullptr;
        const TypeInfo* info = nullptr;
    };
    std::unordered_map<const std::type_info*, TypeInfo> _types;  // its nodes stay put
    std::array<RecentType, 64> _recent{};  // by the type_info's address, in front of _types
    ct::ValueMap _props;                   // reused for every node
    std::string _path;                     // the path being walked
};

// Appends a child's index to a node's path ("/index", or "index" at the first level) and
// answers the length to cut back to.
size_t appendPathIndex(std::string& path, size_t index);

// The class name as written in C++ source, namespaces dropped (template arguments kept).
[[nodiscard]] std::string unqualifiedTypeName(std::string_view demangled);

}  // namespace chronotap
