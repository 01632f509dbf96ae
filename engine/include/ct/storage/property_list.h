#pragma once

#include <string>
#include <string_view>

#include "ct/base/value.h"

namespace ct {

// XML property lists into values: dict -> ValueMap, array -> ValueList, string, integer, real,
// true/false, date (as its ISO 8601 text), data (its decoded bytes as a string). A missing or
// malformed file gives an empty dictionary and one log line naming the file, the line and what
// was wrong; a bad value (<integer>abc</integer>) is such an error, never a 0.
// A binary property list (bplist00) is refused with such a line: only XML is read.
class PropertyList {
  public:
    [[nodiscard]] static ValueMap readFile(const std::string& fullPath);
    // `nameForErrors` names the source in log lines.
    [[nodiscard]] static ValueMap readString(std::string_view xml, std::string_view nameForErrors);
    // `map` as the text of an XML property list (what writeFile writes). Null values are
    // written as empty strings; strings XML text cannot carry as they are (control characters,
    // carriage returns, bytes that are not UTF-8) as <data>, which reads back as the same string.
    [[nodiscard]] static std::string writeString(const ValueMap& map);
    // Writes `map` as an XML property list; false (logged) when the file cannot be written.
    static bool writeFile(const std::string& fullPath, const ValueMap& map);
};

}  // namespace ct
