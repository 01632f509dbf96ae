#pragma once

#include <cstdint>
#include <string>

#include "ct/base/geometry.h"

namespace ct {

class Renderer;
class Texture;

// The longest side of a picture the game decodes. A header that claims more is refused before
// any decoder sees the file: a 60000 x 60000 PNG would take 14 GB.
constexpr int kMaxPictureSide = 8192;

// The pixel size of a picture file (PNG, JPEG, GIF or BMP), read from its header and cached by
// full path; (0, 0) when the file cannot be read (logged once per path) or claims a side beyond
// kMaxPictureSide (a content error naming the file). Pictures are at 1x of design points, so
// this is also their size in points, headless or not.
[[nodiscard]] Size getPictureSize(const std::string& fullPath);

// The pixel size the picture file's header claims, read afresh without the cache (so any
// thread may ask) and without the size check; (0, 0) when it cannot be read.
[[nodiscard]] Size readPictureSize(const std::string& fullPath);

// Why the picture file must not be decoded, from its header alone ("60000 x 60000 pixels, more
// than 8192 on a side"); "" when nothing stands against it, a header of another kind included.
// Reads the header afresh, without the cache, so that decoders may ask on their own threads.
[[nodiscard]] std::string getDecodeRefusal(const std::string& fullPath);

// Whether the picture file at `fullPath` decodes without an alpha channel: a PNG of RGB without a
// transparency chunk. Read with the size, from the same cache; false for anything else.
[[nodiscard]] bool isOpaquePicture(const std::string& fullPath);

// Forgets every header read (and every failure logged), so that a file changed on disk is read
// again: when a run's content closes, as the file search forgets its lookups. Like the readers,
// for one thread at a time (a launch beside the window's making reads them on its own thread).
void purgePictureHeaders();

// The full path of the picture `file` names, through the search paths; "" for no name (nothing
// looked up) or a file that is not found (logged once per name by the search).
[[nodiscard]] std::string findPicture(const std::string& file);

// Draws `rect` (node space) filled with the picture at `fullPath`; nothing when the renderer has
// no such picture.
void drawPicture(Renderer& renderer, const AffineTransform& nodeToWorld,
                 const std::string& fullPath, const Rect& rect, const Color4B& color,
                 bool flippedX = false, bool flippedY = false);

// One picture file as a node shows it: the name it was given, where the search paths found it
// and its size. Every node that shows a picture file loads it through this, so a file is looked
// up, measured and decoded the same way (each cached by full path) whoever shows it.
class Picture {
  public:
    // Looks `file` up; no name or a missing file leaves no picture and a (0, 0) size.
    void load(const std::string& file);

    [[nodiscard]] const std::string& getFile() const { return _file; }
    [[nodiscard]] const std::string& getFullPath() const { return _fullPath; }
    [[nodiscard]] bool hasPicture() const { return !_fullPath.empty(); }
    // The size from the file's header.
    [[nodiscard]] Size getSize() const { return getPictureSize(_fullPath); }

    // The renderer's texture for it; null when there is no picture or it cannot be decoded.
    [[nodiscard]] const Texture* getTexture(Renderer& renderer) const;
    // The whole picture stretched over `rect`, mirrored about its middle as asked.
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const Rect& rect,
              const Color4B& color, bool flippedX = false, bool flippedY = false) const;

  private:
    // What a draw reads first, so that it shares a cache line with the owner's draw fields:
    // the last renderer's texture, kept so that a draw looks nothing up by path.
    mutable const Texture* _texture = nullptr;
    mutable uint64_t _textureRenderer = 0;  // its serial; 0 for none
    std::string _fullPath;
    std::string _file;
};

}  // namespace ct
