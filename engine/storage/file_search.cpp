/*
 * Turns file names into full paths by trying the search paths in order, and reads text or property
 * lists from the files found. The lookups share one State, whose mutex is held while a name is
 * resolved but not while a file is read. Matches are remembered by name until the paths, the
 * resource directory or the cache are reset.
 */
#include "ct/storage/file_search.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <unordered_map>

#include "ct/base/log.h"
#include "ct/storage/property_list.h"

namespace ct {
namespace {

namespace fs = std::filesystem;

// Removes "." and ".." by text alone, without following symbolic links. When no absolute path can
// be made, the path is normalised as given.
std::string absoluteNormal(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        absolute = path;
    }
    return absolute.lexically_normal().string();
}

fs::path workingDirectory() {
    std::error_code error;
    fs::path directory = fs::current_path(error);
    return error ? fs::path(".") : directory;
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

struct State {
    std::mutex mutex;
    std::vector<std::string> searchPaths;
    // Fixed when the State is first used, whereas directoryFor asks for the working directory at
    // each call.
    std::string resourceDirectory = absoluteNormal(workingDirectory() / "res");
    // name -> full path of the first match, for names that were found.
    std::unordered_map<std::string, std::string> found;
    // Names already reported, so that a file asked for every frame is logged once until
    // purgeCache.
    std::set<std::string, std::less<>> loggedMissing;

    // Where a search path points: "res" (and "res/...") under the resource directory, other
    // relative paths under the working directory.
    fs::path directoryFor(const std::string& searchPath) const {
        const fs::path path(searchPath);
        if (path.is_absolute()) {
            return path;
        }
        auto first = path.begin();
        // Compares a whole path component. With the resource directory /game/assets, "res/fonts"
        // gives /game/assets/fonts, but "resources" goes under the working directory.
        if (first != path.end() && *first == "res") {
            fs::path result(resourceDirectory);
            for (auto part = std::next(first); part != path.end(); ++part) {
                result /= *part;
            }
            return result;
        }
        return workingDirectory() / path;
    }

    // The caller must hold the mutex. An empty result means there is no such file, or no name.
    std::string resolve(std::string_view name, bool logMissing) {
        if (name.empty()) {
            return {};
        }
        const std::string key(name);
        // A remembered match is not checked on disk again, so a file deleted since is still
        // reported until the cache is cleared.
        if (auto hit = found.find(key); hit != found.end()) {
            return hit->second;
        }
        std::string result;
        const fs::path relative(key);
        // Absolute names bypass the search paths.
        if (relative.is_absolute()) {
            if (isFile(relative)) {
                result = absoluteNormal(relative);
            }
        } else {
            for (const std::string& searchPath : searchPaths) {
                const fs::path candidate = directoryFor(searchPath) / relative;
                if (isFile(candidate)) {
                    result = absoluteNormal(candidate);
                    break;
                }
            }
        }
        // Misses are not remembered, so a file created later is found by the next lookup.
        if (!result.empty()) {
            found.emplace(key, result);
        } else if (logMissing && loggedMissing.insert(key).second) {
            std::string paths;
            for (const std::string& searchPath : searchPaths) {
                paths.append(paths.empty() ? "" : ", ").append(directoryFor(searchPath).string());
            }
            logLevel(LogLevel::Error, "file not found: '%s' (search paths: %s)", key.c_str(),
                     paths.empty() ? "none" : paths.c_str());
        }
        return result;
    }
};

State& state() {
    static State instance;
    return instance;
}

}  // namespace

FileSearch* FileSearch::getInstance() {
    static FileSearch instance;
    return &instance;
}

void FileSearch::setSearchPaths(const std::vector<std::string>& paths) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.searchPaths = paths;
    // Earlier matches may now be shadowed by another directory. The log of missing names is kept,
    // so a change of paths does not repeat those messages.
    s.found.clear();
}

const std::vector<std::string>& FileSearch::getSearchPaths() const {
    return state().searchPaths;
}

void FileSearch::addSearchPath(const std::string& path, bool front) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (front) {
        s.searchPaths.insert(s.searchPaths.begin(), path);
    } else {
        s.searchPaths.push_back(path);
    }
    s.found.clear();
}

void FileSearch::setResourceDirectory(const std::string& directory) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // A relative directory is made absolute now, so a later change of working directory does not
    // move it. An empty one means "res" under the current working directory.
    s.resourceDirectory = absoluteNormal(directory.empty() ? fs::path("res") : fs::path(directory));
    s.found.clear();
}

const std::string& FileSearch::getResourceDirectory() const {
    return state().resourceDirectory;
}

std::string FileSearch::fullPathForFilename(std::string_view name) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.resolve(name, true);
}

bool FileSearch::isFileExist(std::string_view name) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // A miss is an ordinary answer here, so it is not logged.
    return !s.resolve(name, false).empty();
}

std::string FileSearch::getStringFromFile(std::string_view name) {
    // The lock is taken and released inside this call, so a slow read does not hold up other
    // lookups.
    const std::string path = fullPathForFilename(name);
    if (path.empty()) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Failure and an empty file both return an empty string; the log line tells them apart.
    if (in.bad() || !in.is_open()) {
        logLevel(LogLevel::Error, "cannot read %s", path.c_str());
        return {};
    }
    return text;
}

ValueMap FileSearch::getValueMapFromFile(std::string_view name) {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) {
        return {};
    }
    return PropertyList::readFile(path);
}

void FileSearch::purgeCache() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.found.clear();
    s.loggedMissing.clear();
}

}  // namespace ct
