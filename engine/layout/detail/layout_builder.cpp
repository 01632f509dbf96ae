/*
 * Turns a parsed layout into live nodes by walking its description depth first. A node is created
 * before its children, which are then built in list order and attached before the node is returned
 * to its parent. The reader registry is handed down unchanged, so a child may name a reader
 * whatever its parent used.
 */
#include "engine/layout/detail/layout_builder.h"

#include "ct/scene/node.h"
#include "ct/ui/page_view.h"
#include "ct/ui/widget.h"
#include "engine/layout/detail/layout_properties.h"
#include "engine/layout/detail/layout_values.h"

namespace ct::detail {
namespace {

Node* buildNode(const NodeOptions& options, const ReaderRegistry& readers) {
    Node* node = nullptr;
    if (!options.reader.empty()) {
        auto it = readers.find(options.reader);
        NodeReader* reader = it != readers.end() ? it->second() : nullptr;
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
    // Reached when no reader is named, when the name is unknown and when the named reader gave
    // null, so a child is still built in the three cases.
    if (node == nullptr) {
        node = NodeReader::getInstance()->createNodeWithFlatBuffers(options);
    }
    auto* pages = dynamic_cast<ui::PageView*>(node);
    for (const NodeOptions& childOptions : options.children) {
        Node* child = buildNode(childOptions, readers);
        auto* page = dynamic_cast<ui::Widget*>(child);
        // Both casts must hold: a child that is no widget becomes an ordinary child even under a
        // page view, and a page is added without its z order.
        if (pages != nullptr && page != nullptr) {
            pages->addPage(page);
        } else {
            node->addChild(child, childOptions.zOrder.value_or(0));
        }
    }
    return node;
}

}  // namespace

Node* createNodeOfType(std::string_view type) {
    const NodeType* info = findNodeType(type);
    return info != nullptr ? info->create() : Node::create();
}

Node* buildLayout(const LayoutDocument& document, const ReaderRegistry& readers) {
    Node* root = document.root ? buildNode(*document.root, readers) : nullptr;
    return root != nullptr ? root : Node::create();
}

}  // namespace ct::detail
