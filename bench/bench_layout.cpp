// Building a layout of 30 nodes from the loader's cache, as the album does for its 27 entries:
// after the first read, a build is node creation only.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "alloc_counter.h"
#include "ct/base/log.h"
#include "ct/base/ref.h"
#include "ct/layout.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage/file_search.h"
#include "ct/ttf/ttf_fonts.h"

namespace {

// An album entry: a panel with a photo frame, a number, six value icons and a girl of sprites.
std::string entryLayout() {
    std::string girl;
    for (int i = 0; i < 14; ++i) {
        girl += std::string(i ? "," : "") + R"({"name": "part_)" + std::to_string(i) +
                R"(", "type": "Sprite", "picture": "girl_part.png", "position": [)" +
                std::to_string(10 * i) + R"(, 40], "scale": 0.35})";
    }
    std::string icons;
    const char* names[][2] = {
        {"Image_face_1", "Image_1"},       {"Image_face_2", "Image_1_5"},
        {"Image_body_1", "Image_1_11"},    {"Image_body_2", "Image_1_5_14"},
        {"Image_prop_1", "Image_1_11_17"}, {"Image_prop_2", "Image_1_5_14_20"}};
    for (auto& pair : names) {
        icons += std::string(",") + R"({"name": ")" + pair[0] +
                 R"(", "type": "ImageView", "position": [300, 20], "children": [{"name": ")" +
                 pair[1] + R"(", "type": "Sprite", "picture": "icon.png"}]})";
    }
    return R"({"version": 1, "root": {"name": "DataFileItem", "size": [560, 160], "children": [
        {"name": "Panel_1", "type": "Panel", "size": [560, 160], "touchEnabled": true, "children": [
          {"name": "tex_photo_2", "type": "Sprite", "picture": "tex_photo.png", "position": [80, 80],
           "children": [{"name": "tex_nodata_3", "type": "Sprite", "picture": "tex_nodata.png"},
                        {"name": "girl", "children": [)" +
           girl + R"(]}]},
          {"name": "Text_2", "type": "Text", "text": "27", "fontSize": 28, "position": [200, 120]})" +
           icons + R"(]}]},
      "timeline": {"duration": 60, "animations": [{"name": "blink", "start": 0, "end": 60}],
        "tracks": [{"node": "Panel_1/tex_photo_2", "property": "opacity",
                    "frames": [{"frame": 0, "value": 255}, {"frame": 60, "value": 200}]}]}})";
}

int countNodes(const ct::Node* node) {
    int n = 1;
    for (const ct::Node* child : node->getChildren()) {
        n += countNodes(child);
    }
    return n;
}

void BM_BuildLayoutFromCache(benchmark::State& state) {
    const ct::ttf::InstalledFonts fonts;
    const auto dir =
        std::filesystem::temp_directory_path() / ("ct_bench_layout_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "DataFileItem.csb") << entryLayout();
    // The pictures' headers: sizes are read from them once, as from real content.
    for (const char* picture : {"girl_part.png", "icon.png", "tex_photo.png", "tex_nodata.png"}) {
        std::ofstream out(dir / picture, std::ios::binary);
        out.write("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0", 29);
    }
    ct::FileSearch::getInstance()->setSearchPaths({dir.string()});
    ct::SceneManager::getInstance();
    // Quiet: the timeline's node paths and the like are not what is measured.
    ct::LogSink previous = ct::setLogSink([](ct::LogLevel, std::string_view) {});

    ct::LayoutLoader::createNode("DataFileItem.csb");  // the one read and parse
    ct::AutoreleasePool::getInstance().drain();
    int nodes = 0;
    const uint64_t allocationsBefore = ct::bench::allocationCount();
    constexpr int kBuilds = 100;
    for (auto _ : state) {
        for (int i = 0; i < kBuilds; ++i) {
            ct::Node* entry = ct::LayoutLoader::createNode("DataFileItem.csb");
            ct::Timeline* timeline = ct::LayoutLoader::createTimeline("DataFileItem.csb");
            benchmark::DoNotOptimize(entry);
            benchmark::DoNotOptimize(timeline);
            nodes = countNodes(entry);
        }
        ct::AutoreleasePool::getInstance().drain();
    }
    const auto builds = static_cast<double>(state.iterations()) * kBuilds;
    state.counters["nodes"] = nodes;
    state.counters["allocs_per_build"] =
        static_cast<double>(ct::bench::allocationCount() - allocationsBefore) / builds;
    // Seconds per build, shown with an SI prefix ("40u" is 40 µs).
    state.counters["time_per_build"] = benchmark::Counter(
        kBuilds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ct::LayoutLoader::destroyInstance();
    ct::SceneManager::destroyInstance();
    ct::FileSearch::getInstance()->setSearchPaths({});
    std::filesystem::remove_all(dir);
    ct::setLogSink(std::move(previous));
}

}  // namespace

BENCHMARK(BM_BuildLayoutFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
