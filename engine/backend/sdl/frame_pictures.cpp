/*
 * Draws a scene into a renderer that paints nothing and sorts the pictures and text lines it is
 * asked for by whether the finished frame would show them. The root's visit drives everything: a
 * texture request records a path, and the draw calls then mark it against the clips, grids and
 * covers in force at that moment. A cover undoes earlier marks, so the answer depends on draw
 * order and is read only after the visit. All state lives in one finder made for a single call.
 */
#include "ct/sdl/frame_pictures.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "ct/scene/node.h"
#include "ct/scene/picture.h"
#include "ct/scene/renderer.h"
#include "ct/sdl/text_raster.h"

namespace ct::sdl {
namespace {

// Rects that do not meet give a zero size, not a negative one: x spans 0..10 and 20..30 give x0 =
// 20, x1 = 10 and a width of max(0, -10) = 0.
Rect intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX());
    const float y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y1 = std::min(a.getMaxY(), b.getMaxY());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect boundsOf(const std::vector<Vec2>& points) {
    if (points.empty()) {
        return {};
    }
    Vec2 low = points.front(), high = points.front();
    for (const Vec2& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

// Holds no pixels, only the marks for one path. The marks are mutable because drawTexture receives
// its texture as a pointer to const.
class FoundPicture final : public Texture {
  public:
    // Points at the key in the finder's map, which stays in place when the map rehashes.
    const std::string* path = nullptr;
    bool opaque = false;
    mutable bool shown = false;  // in the frame as found so far
    mutable bool covered =
        false;  // asked for before a cover over the whole output, not drawn after it
};

struct FoundText {
    FrameText line;
    bool shown = false;  // in the frame as found so far
};

// A renderer that draws nothing and notes which pictures and text lines would be seen.
class PictureFinder final : public Renderer {
  public:
    PictureFinder(const Rect& output, float scale) : _output(output), _scale(scale) {}

    Texture* getTexture(const std::string& fullPath) override {
        if (fullPath.empty()) {
            return nullptr;
        }
        // One object per path however often it is asked for, so the marks of repeated draws gather
        // in one place and _asked lists it once.
        auto [it, added] = _pictures.try_emplace(fullPath);
        if (added) {
            it->second = std::make_unique<FoundPicture>();
            it->second->path = &it->first;
            it->second->opaque = isOpaquePicture(fullPath);
            _asked.push_back(it->second.get());
        }
        return it->second.get();
    }

    [[nodiscard]] Size getTextureSize(const Texture* texture) const override {
        const auto* picture = dynamic_cast<const FoundPicture*>(texture);
        return picture != nullptr ? getPictureSize(*picture->path) : Size();
    }

    void drawTexture(const AffineTransform& nodeToWorld, const Rect& rect, const Texture* texture,
                     const Rect& uv, const Color4B& color) override {
        (void)uv;
        // A node given another renderer's picture draws nothing here.
        const auto* picture = dynamic_cast<const FoundPicture*>(texture);
        // A fully transparent draw leaves before the marks below, so it neither shows a picture
        // nor lifts its covered mark.
        if (picture == nullptr || color.a == 0) {
            return;
        }
        const Rect bounds = nodeToWorld.applyToRect(rect);
        // With b and c zero there is no rotation or skew, so the bounds are exactly the area
        // painted; a turned picture's bounds could contain the output while its corners leave
        // gaps.
        if (picture->opaque && color.a == 255 && nodeToWorld.b == 0 && nodeToWorld.c == 0 &&
            _clips.empty() && _grids == 0 && bounds.containsRect(_output)) {
            // The cover itself may be in this list from an earlier draw. Its mark is cleared too,
            // so it is added again below and comes first in the new order.
            for (const FoundPicture* hidden : _shown) {
                hidden->shown = false;
            }
            _shown.clear();
            // Beneath it, even what the output's edge or a clip left out now needs the cover
            // gone first.
            for (const FoundPicture* beneath : _asked) {
                // This marks the cover as well, since it was asked for before being drawn; the
                // reset after this block takes that back.
                beneath->covered = true;
            }
            for (FoundText* hidden : _textsShown) {
                hidden->shown = false;
            }
            _textsShown.clear();
        }
        // Drawn above every cover so far.
        picture->covered = false;
        // Sharing only an edge is not being seen: a page of a list that ends where the clip
        // ends.
        if (!picture->shown && isSeen(bounds)) {
            picture->shown = true;
            _shown.push_back(picture);
        }
    }

    void drawText(const AffineTransform& nodeToWorld, const std::vector<TextLine>& lines,
                  const std::string& fontPath, float fontSize, const Color4B& color) override {
        if (fontSize <= 0 || color.a == 0) {
            return;
        }
        // Opened at the output's scale, so the pixel size in the key and in the recorded line is
        // the one for this output.
        const TextFont font = openTextFont(fontPath, fontSize, _scale);
        if (font.font == nullptr) {
            return;
        }
        for (const TextLine& line : lines) {
            const Rect reach = nodeToWorld.applyToRect(textLineReach(line, font));
            // The renderer measures every line that reaches the output.
            if (line.text.empty() || (_grids == 0 && !reach.overlapsRect(_output))) {
                continue;
            }
            makeTextKey(_key, fontPath, font.pixels, line.text);
            auto [it, added] = _texts.try_emplace(_key);
            if (added) {
                it->second.line = {fontPath, font.pixels, line.text};
                _textsAsked.push_back(&it->second);
            }
            // A line hidden by a cover can be shown again by a later draw, which puts it at the
            // end of the list.
            if (!it->second.shown && isSeen(reach)) {
                it->second.shown = true;
                _textsShown.push_back(&it->second);
            }
        }
    }

    [[nodiscard]] bool isSeen(const Rect& bounds) const {
        // The last clip is already cut down by those around it and by the output, so testing it
        // alone is enough.
        return _grids > 0 || bounds.overlapsRect(_clips.empty() ? _output : _clips.back());
    }

    void pushClip(const std::vector<Vec2>& stencilWorld, bool inverted) override {
        const Rect& around = _clips.empty() ? _output : _clips.back();
        // Outside a stencil can be anywhere.
        _clips.push_back(inverted ? around : intersection(around, boundsOf(stencilWorld)));
    }

    void popClip() override {
        if (!_clips.empty()) {
            _clips.pop_back();
        }
    }

    // What a grid draws is moved about by its mesh: all of it counts as seen.
    void beginGrid(const Rect& area) override {
        (void)area;
        // Counted rather than flagged, so that leaving an inner grid does not end the outer one.
        ++_grids;
    }
    void endGrid(const Rect& area, int cols, int rows, const std::vector<Vec2>& vertices) override {
        (void)area, (void)cols, (void)rows, (void)vertices;
        _grids = std::max(0, _grids - 1);
    }

    // Each picture asked for lands in exactly one of the three lists. The strings are copied, so
    // the result outlives the finder.
    [[nodiscard]] FramePictures result() const {
        FramePictures pictures;
        for (const FoundPicture* picture : _shown) {
            pictures.shown.push_back(*picture->path);
        }
        for (const FoundPicture* picture : _asked) {
            if (!picture->shown) {
                (picture->covered ? pictures.covered : pictures.later).push_back(*picture->path);
            }
        }
        for (const FoundText* text : _textsShown) {
            pictures.texts.push_back(text->line);
        }
        for (const FoundText* text : _textsAsked) {
            if (!text->shown) {
                pictures.laterTexts.push_back(text->line);
            }
        }
        return pictures;
    }

  private:
    Rect _output;
    float _scale;
    std::unordered_map<std::string, std::unique_ptr<FoundPicture>> _pictures;
    std::vector<FoundPicture*> _asked;
    std::vector<const FoundPicture*> _shown;
    // The lists below point into this map's values, which keep their addresses as it grows;
    // erasing an entry would leave those pointers dangling.
    std::unordered_map<std::string, FoundText> _texts;
    std::vector<FoundText*> _textsAsked;
    std::vector<FoundText*> _textsShown;
    std::string _key;
    std::vector<Rect> _clips;
    int _grids = 0;
};

}  // namespace

FramePictures findFramePictures(Node& root, float scale, Size outputPixels) {
    // The finder works in design points: 720 by 1280 pixels at scale 2 is an output of 360 by 640.
    // A scale of zero or less counts as 1, which also avoids dividing by zero.
    const float s = scale > 0 ? scale : 1;
    PictureFinder finder(Rect(0, 0, outputPixels.width / s, outputPixels.height / s), s);
    // Starting from the parent's world transform puts a subtree where it lies in the whole scene.
    const Node* parent = root.getParent();
    root.visit(finder,
               parent != nullptr ? parent->getNodeToWorldTransform() : AffineTransform::identity());
    return finder.result();
}

}  // namespace ct::sdl
