#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "ct/layout/layout_loader.h"

namespace ct::detail {

// The readers registered with the loader, by name.
using ReaderRegistry = std::map<std::string, std::function<NodeReader*()>, std::less<>>;

// A node of the type; a plain node for a type no layout file has (options made by hand).
[[nodiscard]] Node* createNodeOfType(std::string_view type);

// Builds the tree a parsed document describes (autoreleased): each node by the reader it names
// or the base reader, its children added to it (pages of a page view as pages). A document
// without a tree builds an empty node; never null.
[[nodiscard]] Node* buildLayout(const LayoutDocument& document, const ReaderRegistry& readers);

}  // namespace ct::detail
