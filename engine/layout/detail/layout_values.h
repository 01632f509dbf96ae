#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ct/base/geometry.h"

// Reading the values of a layout file (JSON, docs/layout-format.md) and reporting what is wrong
// with them: shared by the parser of the node tree and of the timeline, and the property table.
namespace ct::detail {

using json = nlohmann::json;

// One line per content error: file, node path, key, what is wrong.
void contentError(const std::string& file, const std::string& path, std::string_view key,
                  std::string_view what);

// How messages name the kind of a value: "a boolean", "text", "a list", ...
[[nodiscard]] const char* kindOf(const json& value);

// Readers of one value; each answers false (and leaves `out`) when the value is of another kind,
// with what was expected in `expected`.
struct ValueReader {
    const char* expected = "";

    // The message for a value that is not what the last read expected.
    [[nodiscard]] std::string mismatch(const json& v) const;

    bool number(const json& v, float& out);
    bool integer(const json& v, int& out);
    bool byte(const json& v, uint8_t& out);
    bool boolean(const json& v, bool& out);
    bool text(const json& v, std::string& out);
    bool pair(const json& v, Vec2& out);
    bool size(const json& v, Size& out);
    // One number for both axes, or a list of two.
    bool scale(const json& v, Vec2& out);
    bool color(const json& v, Color4B& out, bool alpha);
    bool color3(const json& v, Color3B& out);
    // The index of the name in `names`.
    bool choice(const json& v, std::initializer_list<const char*> names, int& out);
};

}  // namespace ct::detail
