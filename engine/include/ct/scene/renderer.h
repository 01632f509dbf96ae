#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ct/base/geometry.h"

namespace ct {

// A picture loaded by a renderer. Each renderer derives its own kind, in its own namespace, and
// is only ever given back its own; nodes just pass the pointer along.
class Texture {
  public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

  protected:
    Texture() = default;
};

enum class TextAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Center, Bottom };

// One laid-out line of a label, in the label's node space (origin bottom left).
struct TextLine {
    std::string text;
    Vec2 origin;  // bottom left of the line's box
    float width = 0;
};

// What nodes draw into, in world design points. The headless backend's renderer draws nothing;
// the SDL backend implements every primitive. Every default is a no-op, so a renderer may
// implement only what it records.
class Renderer {
  public:
    virtual ~Renderer() = default;

    // Never the same for two renderers, unlike an address: what keeps a texture for a
    // renderer's sake tells by it whether the texture is still that renderer's.
    [[nodiscard]] uint64_t getSerial() const { return _serial; }

    // Pictures, cached by full path. Null when the file cannot be loaded (logged once).
    virtual Texture* getTexture(const std::string& fullPath) {
        (void)fullPath;
        return nullptr;
    }
    [[nodiscard]] virtual Size getTextureSize(const Texture* texture) const {
        (void)texture;
        return {};
    }

    // `rect` in node space; `uv` in 0..1 of the texture; `color` multiplies the texels and
    // carries the displayed opacity in alpha.
    virtual void drawTexture(const AffineTransform& nodeToWorld, const Rect& rect,
                             const Texture* texture, const Rect& uv, const Color4B& color) {
        (void)nodeToWorld, (void)rect, (void)texture, (void)uv, (void)color;
    }
    virtual void drawSolidRect(const AffineTransform& nodeToWorld, const Rect& rect,
                               const Color4B& color) {
        (void)nodeToWorld, (void)rect, (void)color;
    }
    // A convex or concave simple polygon in node space, filled, with an optional border.
    virtual void drawPolygon(const AffineTransform& nodeToWorld, const std::vector<Vec2>& points,
                             const Color4B& fill, float borderWidth, const Color4B& border) {
        (void)nodeToWorld, (void)points, (void)fill, (void)borderWidth, (void)border;
    }
    // Laid-out text lines of one font file and size.
    virtual void drawText(const AffineTransform& nodeToWorld, const std::vector<TextLine>& lines,
                          const std::string& fontPath, float fontSize, const Color4B& color) {
        (void)nodeToWorld, (void)lines, (void)fontPath, (void)fontSize, (void)color;
    }

    // Clipping: what is drawn until popClip is kept inside (or, inverted, outside) the stencil,
    // a convex polygon in world design points.
    virtual void pushClip(const std::vector<Vec2>& stencilWorld, bool inverted) {
        (void)stencilWorld, (void)inverted;
    }
    virtual void popClip() {}

    // Grids: what is drawn between beginGrid and endGrid goes into an offscreen picture of
    // `area` (world design points), which endGrid draws as a mesh of cols x rows cells whose
    // (cols + 1) * (rows + 1) vertices, row by row from the bottom left, are given displaced.
    virtual void beginGrid(const Rect& area) { (void)area; }
    virtual void endGrid(const Rect& area, int cols, int rows, const std::vector<Vec2>& vertices) {
        (void)area, (void)cols, (void)rows, (void)vertices;
    }

  private:
    static uint64_t nextSerial() {
        static std::atomic<uint64_t> counter{0};
        return ++counter;
    }
    uint64_t _serial = nextSerial();
};

}  // namespace ct
