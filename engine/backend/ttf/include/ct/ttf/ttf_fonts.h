#pragma once
// SDL_ttf behind the engine's font seam: the one cache of open fonts, measured by labels (in
// every backend, headless too: label heights decide scroll times) and drawn by the SDL renderer.
// Labels measure with it while it is installed (setFontMetrics): a run of the game installs it
// for its length (GameServices' fontMetrics), other programs while they measure text.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "ct/scene/font_metrics.h"

typedef struct _TTF_Font TTF_Font;

namespace ct::ttf {

class TtfFonts final : public FontMetrics {
  public:
    // The process's one cache. Never destroyed: labels may still be measured while static objects
    // are torn down, and the open fonts stay reachable until exit.
    static TtfFonts& instance();

    // Starts the font library once; false (logged once) when it cannot start.
    bool start();
    const FontFace* open(const std::string& fontPath, int pixelSize) override;
    // The SDL_ttf font behind open(), for drawing; null when it cannot be opened.
    TTF_Font* openFont(const std::string& fontPath, int pixelSize);

  private:
    class Face;

    TtfFonts();
    ~TtfFonts() override;
    void clear();

    bool _started = false;
    bool _failed = false;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> _faces;  // null: unreadable
};

// Text is measured with the fonts while this lives, in programs that measure it outside a run of
// the game (tests, benchmarks); the source it replaced is put back after.
class InstalledFonts {
  public:
    InstalledFonts() : _previous(setFontMetrics(&TtfFonts::instance())) {}
    ~InstalledFonts() { setFontMetrics(_previous); }
    InstalledFonts(const InstalledFonts&) = delete;
    InstalledFonts& operator=(const InstalledFonts&) = delete;

  private:
    FontMetrics* _previous;
};

}  // namespace ct::ttf
