// Property-list reader: any bytes must give a map or an empty map with a log line, never a
// crash; and whatever was read must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ct/base/log.h"
#include "ct/storage/property_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ct::setLogSink([](ct::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const ct::ValueMap map = ct::PropertyList::readString(xml, "fuzz.plist");
    if (map.empty()) {
        return 0;
    }
    // Compared as text: NaN reals are not equal to themselves as values.
    const std::string written = ct::PropertyList::writeString(map);
    const ct::ValueMap again = ct::PropertyList::readString(written, "written.plist");
    if (again.empty() || ct::PropertyList::writeString(again) != written) {
        __builtin_trap();
    }
    return 0;
}
