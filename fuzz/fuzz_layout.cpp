// libFuzzer target: any bytes as a layout file. Parsing, building the tree and playing its
// timeline must never crash, hang or leak, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ct/base/log.h"
#include "ct/base/ref.h"
#include "ct/layout.h"
#include "ct/scene/node.h"
#include "ct/ttf/ttf_fonts.h"
#include "engine/layout/detail/layout_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        ct::setLogSink([](ct::LogLevel, std::string_view) {});
        // Text is measured with the fonts, as in a run of the game.
        ct::setFontMetrics(&ct::ttf::TtfFonts::instance());
        return true;
    }();
    (void)prepared;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto document = ct::detail::parseLayout(text, "fuzz.csb");
    {
        ct::RefPtr<ct::Node> root = ct::LayoutLoader::getInstance()->build(*document);
        ct::RefPtr<ct::Timeline> timeline = ct::Timeline::create(document->timeline);
        timeline->startWithTarget(root.get());
        timeline->gotoFrameAndPlay(0, timeline->getDuration(), true);
        for (const ct::AnimationInfo& animation : document->timeline
                                                      ? document->timeline->animations
                                                      : std::vector<ct::AnimationInfo>{}) {
            timeline->play(animation.name, false);
            timeline->step(0.25);
        }
        timeline->setTimeSpeed(9.5f);
        for (int i = 0; i < 8; ++i) {
            timeline->step(1.0 / 60);
        }
        timeline->gotoFrameAndPause(timeline->getDuration() / 2);
        timeline->stop();
    }
    ct::AutoreleasePool::getInstance().drain();
    return 0;
}
