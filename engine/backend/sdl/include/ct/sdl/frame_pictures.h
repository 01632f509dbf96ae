#pragma once
// Which pictures and text lines a frame of a scene shows, found by drawing the scene without
// pixels: what the output's edge or a clip leaves out, or an opaque picture over the whole
// output covers, can be decoded after the frame instead of before it, and what it shows can be
// decoded and rasterised before the renderer is there.

#include <string>
#include <vector>

#include "ct/base/geometry.h"

namespace ct {
class Node;
}

namespace ct::sdl {

// A line of text as the renderer rasterises it.
struct FrameText {
    std::string fontPath;
    int pixels = 0;  // the font's size
    std::string text;

    bool operator==(const FrameText&) const = default;
};

struct FramePictures {
    std::vector<std::string> shown;  // in the order first drawn
    std::vector<std::string> later;  // asked for but not seen, in the order asked
    // Asked for before an opaque picture over the whole output (and not seen after it), in the
    // order asked: no frame shows them while that cover stays.
    std::vector<std::string> covered;
    std::vector<FrameText> texts;  // lines shown, each once, in the order first drawn
    // Lines that reach the output but are not seen (beyond a clip, under a cover), each once,
    // in the order drawn: the renderer still measures them.
    std::vector<FrameText> laterTexts;
};

// The pictures `root` asks for when drawn into an output `outputPixels` large at `scale` pixels
// a design point (as SdlRenderer draws a frame). One is shown when some quad of it overlaps the
// output and every clip around it (their bounds: a guess on the side of showing), or is drawn
// inside a grid. A picture file without alpha (a PNG of RGB without transparency) drawn
// upright at full opacity over the whole output, outside any clip or grid, leaves what was
// drawn before it `covered`, as the renderer then drops it. A line of text is shown when its
// reach (`textLineReach`) overlaps the output and every clip around it, or it is in a grid,
// and for later when it reaches the output only. Its font is opened to know its size, so this
// runs on the thread that uses the fonts then.
[[nodiscard]] FramePictures findFramePictures(Node& root, float scale, Size outputPixels);

}  // namespace ct::sdl
