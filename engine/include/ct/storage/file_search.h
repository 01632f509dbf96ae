#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ct/base/value.h"

namespace ct {

// Finds content files by name through an ordered list of search paths.
class FileSearch {
  public:
    static FileSearch* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    [[nodiscard]] const std::vector<std::string>& getSearchPaths() const;
    // Appended behind the existing paths, or put in front.
    void addSearchPath(const std::string& path, bool front = false);
    // Where the relative search path "res" points (the runner's --res DIR); other relative
    // paths are taken from the working directory.
    void setResourceDirectory(const std::string& directory);
    [[nodiscard]] const std::string& getResourceDirectory() const;

    // The full path of the first match, or "" when there is none; a name found nowhere is
    // logged once. Absolute paths are answered as they are when the file exists.
    [[nodiscard]] std::string fullPathForFilename(std::string_view name);
    [[nodiscard]] bool isFileExist(std::string_view name);
    [[nodiscard]] std::string getStringFromFile(std::string_view name);
    // The property list `name` resolves to; empty (and logged) when missing or malformed.
    [[nodiscard]] ValueMap getValueMapFromFile(std::string_view name);
    // Forgets cached lookups and the names already logged (tests, content reloads).
    void purgeCache();
};

}  // namespace ct
