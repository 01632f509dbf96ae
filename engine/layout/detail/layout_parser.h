#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ct/layout/layout_loader.h"

namespace ct::detail {

// Reads a layout document (JSON, docs/layout-format.md) into the plain description of its node
// tree and its timeline, checked against the node types and properties; no file access, no
// node is made. Every content error is logged, one line each; what is faulty is left out.
[[nodiscard]] std::shared_ptr<const LayoutDocument> parseLayout(std::string_view text,
                                                                const std::string& file);

}  // namespace ct::detail
