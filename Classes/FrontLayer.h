#pragma once

#include <string>

#include "ct/base.h"
#include "ct/scene.h"

class DataFileView;
namespace ct {
class Ref;
class TouchListener;
}  // namespace ct
namespace ct::ui {
class Button;
enum class TouchEventType;
}  // namespace ct::ui

// The home screen: the girl before the background of her economy value with its music, the bar
// with the album button, the bottom bar opening the level selection, and the album. The first
// launch plays the guide over it and then the stage introduction; later entries may ask for a
// rating. While 2012 is unfinished the eco picture covers the girl and a second bar lies above it.
// It counts every ended touch for the full-screen advertisement.
class FrontLayer : public ct::Layer {
  public:
    static constexpr const char* kBarFile = "FrontLayer.csb";
    static constexpr const char* kAlbumButtonName = "Button_1";
    static constexpr const char* kAlbumBackground = "tex_background.png";
    static constexpr const char* kEcoPicture = "bg_eco_0.png";
    static constexpr const char* kNotFirstTimeKey = "NotFirstTime";
    static constexpr const char* kHadCommenteKey = "HadCommente";
    static constexpr int kAdListenerPriority = -1;
    static constexpr int kAdTouchPeriod = 100;

    // A new scene holding a new home-screen layer.
    static ct::Scene* Scene();
    static FrontLayer* create();

    void onEnter() override;
    void onExit() override;
    bool init() override;

    void initBackground();
    void addBar();
    void playBGM();
    void showComment();
    void addAdListener();
    void clickButton(ct::Ref* sender, ct::ui::TouchEventType type);

    // d * 50 / s of the Java side's two measurements, in single precision.
    [[nodiscard]] static float displayOffset();
    // The offset as measured when this screen was built.
    [[nodiscard]] float getDisplayOffset() const { return _displayOffset; }

    [[nodiscard]] ct::Node* getBarRoot() const { return _barRoot; }
    [[nodiscard]] ct::ui::Button* getAlbumButton() const { return _albumButton; }
    [[nodiscard]] DataFileView* getAlbum() const { return _album; }
    [[nodiscard]] const std::string& getHomeMusic() const { return _homeMusic; }
    [[nodiscard]] ct::TouchListener* getAdTouchListener() const { return _adTouchListener; }

  private:
    // After the guide: a bar above it, "NotFirstTime", the introduction, the music, the banner.
    void guideFinished();
    void showBannerLater();
    void removeAdListener();

    ct::Node* _barRoot = nullptr;            // not owned: our child
    ct::ui::Button* _albumButton = nullptr;  // not owned: in the bar's tree
    DataFileView* _album = nullptr;          // not owned: our child
    // Registered with the event dispatcher, which holds it too.
    ct::RefPtr<ct::TouchListener> _adTouchListener;
    std::string _homeMusic;
    // Measured once per screen: each measurement is a call into the Java side.
    float _displayOffset = 0;
};
