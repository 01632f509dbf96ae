/*
 * Reads the pixel size and opacity of picture files from their headers, finds pictures by name and
 * draws them through a Renderer. Headers are read once per full path and kept in one map until
 * purgePictureHeaders, while readPictureSize and getDecodeRefusal go past the map and read the
 * file again. Picture looks its path up in load and then remembers the texture one renderer gave
 * it; drawPicture asks the renderer on each call. Both hand the texture to drawTextureOf, which
 * does the mirroring.
 */
#include "ct/scene/picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "ct/base/log.h"
#include "ct/scene/renderer.h"
#include "ct/storage/file_search.h"

namespace ct {
namespace {

// PNG and JPEG put the most significant byte first: the bytes 01 02 give 258. With more than four
// bytes the leading ones would be shifted out.
uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// GIF and BMP put the least significant byte first, so the walk starts at the last one: 01 02
// gives 513.
uint32_t littleEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// JPEG keeps its size in the first start-of-frame segment, after any number of others.
Size jpegSize(std::ifstream& in) {
    // The caller has already read 26 bytes, so the position is set from the start, just past the
    // two-byte start-of-image marker.
    in.seekg(2);
    for (int guard = 0; guard < 1024; ++guard) {
        uint8_t marker[4];
        if (!in.read(reinterpret_cast<char*>(marker), 4) || marker[0] != 0xFF) {
            return {};
        }
        const uint8_t type = marker[1];
        const uint32_t length = bigEndian(marker + 2, 2);
        // C4, C8 and CC lie inside the range of frame markers but do not start a frame.
        const bool startOfFrame =
            type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
        if (startOfFrame) {
            uint8_t frame[5];
            if (!in.read(reinterpret_cast<char*>(frame), 5)) {
                return {};
            }
            // The frame begins with one byte of sample precision, then height, then width.
            return {static_cast<float>(bigEndian(frame + 3, 2)),
                    static_cast<float>(bigEndian(frame + 1, 2))};
        }
        // The length counts its own two bytes. A smaller one would make the unsigned subtraction
        // below wrap round to a huge skip.
        if (length < 2) {
            return {};
        }
        // The two length bytes are already read: a length of 16 leaves 14 bytes to the next
        // marker.
        in.seekg(length - 2, std::ios::cur);
    }
    return {};
}

// Whether a PNG has a transparency chunk: it comes after the header chunk, before the pixels.
bool pngHasTransparency(std::ifstream& in) {
    in.seekg(8 + 8 + 13 + 4);  // the signature, the header chunk's length, type, data and CRC
    for (int guard = 0; guard < 64; ++guard) {
        std::array<uint8_t, 8> chunk{};
        if (!in.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) {
            return true;  // cut short: not known to be opaque
        }
        const char* type = reinterpret_cast<const char*>(chunk.data() + 4);
        if (std::equal(type, type + 4, "tRNS")) {
            return true;
        }
        if (std::equal(type, type + 4, "IDAT")) {
            return false;
        }
        // A chunk's length covers its data alone; the 4 more pass over its CRC.
        in.seekg(static_cast<std::streamoff>(bigEndian(chunk.data(), 4)) + 4, std::ios::cur);
    }
    return true;
}

struct PictureHeader {
    Size size;
    // False also stands for "not asked" and "not known", so only true may be relied on.
    bool opaque = false;
};

// The size the header claims, and for a PNG, when asked, whether it decodes opaque.
PictureHeader readPictureHeader(const std::string& fullPath, bool withOpacity) {
    std::ifstream in(fullPath, std::ios::binary);
    // 26 bytes reach the PNG colour type at offset 25, the furthest byte looked at here. A shorter
    // file gives a zero size whatever its format.
    std::array<uint8_t, 26> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) {
        return {};
    }
    const uint8_t* p = head.data();
    static constexpr uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::equal(png, png + 8, p)) {
        const Size size(static_cast<float>(bigEndian(p + 16, 4)),
                        static_cast<float>(bigEndian(p + 20, 4)));
        // Colour type 2 is RGB without an alpha channel. Grey and palette pictures are not
        // reported as opaque, even when they are.
        const bool rgb = std::equal(p + 12, p + 16, "IHDR") && p[25] == 2;
        return {size, withOpacity && rgb && !pngHasTransparency(in)};
    }
    if (p[0] == 'G' && p[1] == 'I' && p[2] == 'F') {
        return {{static_cast<float>(littleEndian(p + 6, 2)),
                 static_cast<float>(littleEndian(p + 8, 2))}};
    }
    if (p[0] == 'B' && p[1] == 'M') {
        // Negative for pictures stored top-down; widened so the most negative one negates.
        const auto height = static_cast<int64_t>(static_cast<int32_t>(littleEndian(p + 22, 4)));
        return {{static_cast<float>(littleEndian(p + 18, 4)),
                 static_cast<float>(height < 0 ? -height : height)}};
    }
    if (p[0] == 0xFF && p[1] == 0xD8) {
        in.clear();
        return {jpegSize(in)};
    }
    return {};
}

// A side equal to the limit still passes, and so does the zero size of an unreadable file.
std::string refusalFor(const Size& size) {
    if (size.width <= kMaxPictureSide && size.height <= kMaxPictureSide) {
        return {};
    }
    char text[128];
    std::snprintf(text, sizeof text, "%.0f x %.0f pixels, more than %d on a side",
                  static_cast<double>(size.width), static_cast<double>(size.height),
                  kMaxPictureSide);
    return text;
}

std::unordered_map<std::string, PictureHeader>& pictureHeaders() {
    static std::unordered_map<std::string, PictureHeader> cache;
    return cache;
}

// The reference points into the map: adding other entries leaves it valid, purgePictureHeaders
// ends it.
const PictureHeader& pictureHeader(const std::string& fullPath) {
    std::unordered_map<std::string, PictureHeader>& cache = pictureHeaders();
    if (auto hit = cache.find(fullPath); hit != cache.end()) {
        return hit->second;
    }
    PictureHeader header = readPictureHeader(fullPath, true);
    if (const std::string refusal = refusalFor(header.size); !refusal.empty()) {
        logContentError(fullPath, "size", refusal + "; not decoded, shown as nothing");
        // A refused picture is cached with a zero size, so it is logged once and not again until a
        // purge.
        header = {};
    } else if (header.size == Size()) {
        logLevel(LogLevel::Warning, "picture '%s' has no readable size", fullPath.c_str());
    }
    // Failures are cached too: a file that appears or changes later is noticed only after a purge.
    return cache.emplace(fullPath, header).first->second;
}

}  // namespace

Size getPictureSize(const std::string& fullPath) {
    return fullPath.empty() ? Size() : pictureHeader(fullPath).size;
}

bool isOpaquePicture(const std::string& fullPath) {
    return !fullPath.empty() && pictureHeader(fullPath).opaque;
}

Size readPictureSize(const std::string& fullPath) {
    return readPictureHeader(fullPath, false).size;
}

// Read from the file, since the cache holds a zero size for a refused picture and would give no
// refusal.
std::string getDecodeRefusal(const std::string& fullPath) {
    return refusalFor(readPictureSize(fullPath));
}

void purgePictureHeaders() {
    pictureHeaders().clear();
}

std::string findPicture(const std::string& file) {
    return file.empty() ? std::string() : FileSearch::getInstance()->fullPathForFilename(file);
}

namespace {

void drawTextureOf(Renderer& renderer, const AffineTransform& nodeToWorld, const Texture* texture,
                   const Rect& rect, const Color4B& color, bool flippedX, bool flippedY) {
    // Mirroring is a transform about the rectangle's middle, so the uv stays the plain 0..1.
    AffineTransform transform = nodeToWorld;
    if (flippedX || flippedY) {
        const float sx = flippedX ? -1.0f : 1.0f;
        const float sy = flippedY ? -1.0f : 1.0f;
        // Maps x to 2 * middle - x: in a rectangle from 10 to 30 the middle is 20, so 10 goes to
        // 30 and 30 to 10.
        const AffineTransform mirror{sx,
                                     0,
                                     0,
                                     sy,
                                     flippedX ? 2 * rect.getMidX() : 0.0f,
                                     flippedY ? 2 * rect.getMidY() : 0.0f};
        transform = nodeToWorld.concat(mirror);
    }
    renderer.drawTexture(transform, rect, texture, Rect(0, 0, 1, 1), color);
}

}  // namespace

void drawPicture(Renderer& renderer, const AffineTransform& nodeToWorld,
                 const std::string& fullPath, const Rect& rect, const Color4B& color, bool flippedX,
                 bool flippedY) {
    if (fullPath.empty() || color.a == 0) {
        return;
    }
    if (const Texture* texture = renderer.getTexture(fullPath)) {
        drawTextureOf(renderer, nodeToWorld, texture, rect, color, flippedX, flippedY);
    }
}

// The texture is dropped as well as the path; otherwise the same renderer would go on getting the
// previous picture's texture.
void Picture::load(const std::string& file) {
    _file = file;
    _fullPath = findPicture(file);
    _texture = nullptr;
    _textureRenderer = 0;
}

// One texture is remembered, for the renderer that asked last, so two renderers taking turns look
// it up each time.
const Texture* Picture::getTexture(Renderer& renderer) const {
    if (_fullPath.empty()) {
        return nullptr;
    }
    // A renderer keeps its textures as long as it lives. A miss is asked again next time.
    if (_textureRenderer != renderer.getSerial() || _texture == nullptr) {
        _texture = renderer.getTexture(_fullPath);
        _textureRenderer = renderer.getSerial();
    }
    return _texture;
}

void Picture::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const Rect& rect,
                   const Color4B& color, bool flippedX, bool flippedY) const {
    if (_fullPath.empty() || color.a == 0) {
        return;
    }
    if (const Texture* texture = getTexture(renderer)) {
        drawTextureOf(renderer, nodeToWorld, texture, rect, color, flippedX, flippedY);
    }
}

}  // namespace ct
