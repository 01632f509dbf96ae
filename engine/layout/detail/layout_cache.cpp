/*
 * Finds a layout file through the file search, parses it on the first request and shares that one
 * document with later requests. Documents are kept by full path. Missing-file reports and empty
 * timelines are kept by the search settings plus the name as given, so a change of search path
 * starts them afresh.
 */
#include "engine/layout/detail/layout_cache.h"

#include "ct/storage/file_search.h"
#include "engine/layout/detail/layout_parser.h"
#include "engine/layout/detail/layout_values.h"

namespace ct::detail {

std::string LayoutCache::searchKey(const std::string& file) {
    // Another resource folder or search path is another search, and may find another file.
    FileSearch* search = FileSearch::getInstance();
    std::string key = search->getResourceDirectory();
    for (const std::string& path : search->getSearchPaths()) {
        key.append("\n").append(path);
    }
    return key.append("\n").append(file);
}

std::shared_ptr<const LayoutDocument> LayoutCache::load(const std::string& file) {
    // Asked quietly first, so a missing layout is one line: ours, naming what stands in.
    FileSearch* search = FileSearch::getInstance();
    const std::string fullPath =
        search->isFileExist(file) ? search->fullPathForFilename(file) : std::string();
    if (fullPath.empty()) {
        // `second` is true only for a new key, so the report is given once until purge() empties
        // the set.
        if (_missing.insert(searchKey(file)).second) {
            contentError(file, "", "", "layout file not found; an empty node stands in");
        }
        auto empty = std::make_shared<LayoutDocument>();
        empty->file = file;
        return empty;
    }
    if (auto hit = _documents.find(fullPath); hit != _documents.end()) {
        return hit->second;
    }
    auto document = parseLayout(search->getStringFromFile(fullPath), file);
    // A file that is not valid JSON is kept too, as parseLayout returns a document for it as well.
    _documents.emplace(fullPath, document);
    return document;
}

std::shared_ptr<const TimelineData> LayoutCache::emptyTimeline(const std::string& file) {
    // A reference into the map: filling it below stores the new timeline under this key.
    std::shared_ptr<const TimelineData>& empty = _emptyTimelines[searchKey(file)];
    if (!empty) {
        auto made = std::make_shared<TimelineData>();
        made->file = file;
        empty = std::move(made);
    }
    return empty;
}

}  // namespace ct::detail
