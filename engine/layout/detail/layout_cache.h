#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ct/layout/layout_loader.h"

namespace ct::detail {

// Parsed layout files by full path, so that building one many times costs only the node
// creation; what is missing is reported once and asked for again next time.
class LayoutCache {
  public:
    // The parsed file, from the cache when it was read before. A missing file is an empty
    // document, reported once per search and not cached: it may be there on the next try.
    std::shared_ptr<const LayoutDocument> load(const std::string& file);
    // The timeline of a file that has none: empty, naming the file in its messages, and the
    // same for every timeline of the file so that each message is given once.
    std::shared_ptr<const TimelineData> emptyTimeline(const std::string& file);

    void purge() {
        _documents.clear();
        _missing.clear();
        _emptyTimelines.clear();
    }
    [[nodiscard]] std::size_t size() const { return _documents.size(); }

  private:
    // `file` with the search it is looked up in: the key of the missing-file reports.
    [[nodiscard]] static std::string searchKey(const std::string& file);

    std::map<std::string, std::shared_ptr<const LayoutDocument>, std::less<>> _documents;
    // Missing files already reported, by the search they were missing from: a layout made
    // for every character spawned is named once, not once per character.
    std::set<std::string, std::less<>> _missing;
    std::map<std::string, std::shared_ptr<const TimelineData>, std::less<>> _emptyTimelines;
};

}  // namespace ct::detail
