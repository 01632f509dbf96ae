#pragma once
// The content files of one kind under a folder, for tests that check every one of them.

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

namespace ct::test {

// Every regular file below `root` whose extension is `extension` (".csb", ".png"), sorted so a
// failure names the same file on every run.
inline std::vector<std::filesystem::path> filesWithExtension(const std::filesystem::path& root,
                                                             std::string_view extension) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace ct::test
