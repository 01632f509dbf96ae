/*
 * Opens fonts through SDL_ttf and keeps them by path and pixel size, so measuring and drawing at
 * one size share a font. Each request starts the library if needed, looks in the cache, then opens
 * the file and stores the result, even a failure. Pointers handed out belong to the cache and die
 * when it is emptied.
 */
#include "ct/ttf/ttf_fonts.h"

#include <SDL_ttf.h>

#include "ct/base/log.h"

namespace ct::ttf {
namespace {

// Fonts are used only while one text is measured or drawn, never held past it, so the cache may
// be emptied whenever it grows large (content with many sizes).
constexpr std::size_t kMaxOpen = 64;

}  // namespace

class TtfFonts::Face final : public FontFace {
  public:
    explicit Face(TTF_Font* font) : font(font) {}
    // Runs when the cache entry goes, so emptying the map is what closes the fonts.
    ~Face() override { TTF_CloseFont(font); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    [[nodiscard]] std::optional<float> measureWidth(const std::string& text) const override {
        int w = 0;
        int h = 0;
        if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
            return std::nullopt;
        }
        return static_cast<float>(w);
    }
    [[nodiscard]] float lineSkip() const override {
        return static_cast<float>(TTF_FontLineSkip(font));
    }

    TTF_Font* const font;  // owned
};

TtfFonts& TtfFonts::instance() {
    static TtfFonts& fonts = *new TtfFonts;
    return fonts;
}

TtfFonts::TtfFonts() = default;

TtfFonts::~TtfFonts() = default;

bool TtfFonts::start() {
    if (!_started && !_failed) {
        // The library may already be running through other code, and is then not started again. A
        // failure is remembered, so later calls return false without a retry.
        _started = TTF_WasInit() != 0 || TTF_Init() == 0;
        if (!_started) {
            _failed = true;
            logLevel(LogLevel::Error, "the font library cannot start: %s", TTF_GetError());
        }
    }
    return _started;
}

const FontFace* TtfFonts::open(const std::string& fontPath, int pixelSize) {
    if (!start() || fontPath.empty()) {
        return nullptr;
    }
    const auto key = std::make_pair(fontPath, pixelSize);
    if (auto hit = _faces.find(key); hit != _faces.end()) {
        // A hit may be null: a font that failed is neither retried nor logged again while its
        // entry stays.
        return hit->second.get();
    }
    // Checked after the lookup, so a hit never empties the cache. With 64 entries, failed ones
    // included, a new pair closes them all and starts again at one.
    if (_faces.size() >= kMaxOpen) {
        clear();
    }
    std::unique_ptr<Face> face;
    if (TTF_Font* font = TTF_OpenFont(fontPath.c_str(), pixelSize)) {
        face = std::make_unique<Face>(font);
    } else {
        logLevel(LogLevel::Error, "font '%s' cannot be opened: %s", fontPath.c_str(),
                 TTF_GetError());
    }
    return _faces.emplace(key, std::move(face)).first->second.get();
}

TTF_Font* TtfFonts::openFont(const std::string& fontPath, int pixelSize) {
    const auto* face = static_cast<const Face*>(open(fontPath, pixelSize));
    return face != nullptr ? face->font : nullptr;
}

void TtfFonts::clear() {
    _faces.clear();
}

}  // namespace ct::ttf
