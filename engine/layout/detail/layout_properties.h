#pragma once

#include <span>
#include <string_view>

#include "ct/layout/layout_loader.h"
#include "engine/layout/detail/layout_values.h"

// The node types and node properties of layout files, one row each: the parser checks a file
// against them and the builder sets what they read. docs/layout-format.md lists them for authors.
namespace ct::detail {

// What a node type is made of; a property names the kinds that have it.
enum KindBits : unsigned {
    kNode = 1u << 0,  // every type
    kWidget = 1u << 1,
    kPicture = 1u << 2,
    kText = 1u << 3,
    kButton = 1u << 4,
    kCharMap = 1u << 5,
    kBar = 1u << 6,
    kPanel = 1u << 7,
    kPages = 1u << 8,
    kFlip = 1u << 9,
    kTextBox = 1u << 10,  // content size follows the text: "size" is not theirs
};

struct NodeType {
    const char* name;
    unsigned kinds;
    Node* (*create)();
};

// The type named so in a file, or null.
[[nodiscard]] const NodeType* findNodeType(std::string_view name);

struct Property {
    std::string_view key;
    unsigned accepts;  // kinds that have the property
    unsigned refuses;  // kinds that have not, even so
    // Reads `value` into the property's field of `options`; false (the field left as it was,
    // `r.expected` saying what was wanted) for a value of another kind.
    bool (*read)(const json& value, NodeOptions& options, ValueReader& r);
    // Sets the property on `node` when `options` carry it and the node's class has it; null for
    // what the builder uses itself.
    void (*apply)(Node& node, const NodeOptions& options);

    [[nodiscard]] bool isOf(unsigned kinds) const {
        return (kinds & accepts) != 0 && (kinds & refuses) == 0;
    }
};

// Every property, in the order they are set on a node.
[[nodiscard]] std::span<const Property> properties();
// The property `key` of a node of `kinds`, or null when such a node has none.
[[nodiscard]] const Property* findProperty(std::string_view key, unsigned kinds);

// The base reader's property step.
void applyProperties(Node& node, const NodeOptions& options);

}  // namespace ct::detail
