#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "JniBriage.h"
#include "ct/base/geometry.h"
#include "ct/base/ref.h"
#include "ct/platform/native_alert.h"
#include "ct/platform/static_method_lookup.h"

namespace ct {
class Node;
class TouchListener;
}  // namespace ct

namespace chronotap {

// The desktop's stand-in for the game's Java part: every method of JniBriage::kStaticMethods
// answered natively, by its role there (never by its name), with in-game overlays:
// - Measurement: 1.0;
// - Banner: a strip under the frame, or along its bottom (shown or hidden; twice is harmless);
// - Interstitial: a full-window advert with a close button;
// - OneButtonBox / TwoButtonBox: a dialog with a title, a message and one or two buttons; the
//   positive button closes it and calls the confirming native, the negative one only closes it;
// - RewardedVideo: a video advert that plays for kVideoSeconds and then calls the rewarding
//   native once;
// - Share: a share panel whose "Share" button calls the rewarding native once and closes it.
// Overlays are drawn above the running scene (they follow it across scene changes), newest on
// top, and take every touch while one is open, before any game listener; the banner takes the
// touches that fall on it. Natives are called on the engine's thread, from the frame loop.
class DesktopJavaSide : public ct::StaticMethodBackend {
  public:
    static constexpr float kVideoSeconds = 3.0f;
    static constexpr float kBannerHeight = 100.0f;
    // Asked before every game listener (the advert touch counter sits at -1).
    static constexpr int kTouchPriority = -1000000;

    // `fontFile` is found through the file search paths.
    explicit DesktopJavaSide(std::string fontFile = "fonts/DejaVuSans.ttf");
    ~DesktopJavaSide() override;

    // Makes this the Java side the module talks to; answers the previous one.
    ct::StaticMethodBackend* install();

    // The engine's native alerts as overlays too (a box with an "OK" button that only closes
    // it), until this Java side goes; false puts back the presenter there was before.
    void setPresentsNativeAlerts(bool presents);

    enum class OverlayKind { MessageBox, Interstitial, VideoAd, SharePanel, NativeAlert };
    struct OverlayInfo {
        OverlayKind kind;
        std::string title;
        std::string message;
        std::vector<std::string> buttons;  // left to right
    };
    // Bottom to top.
    [[nodiscard]] std::vector<OverlayInfo> getOverlays() const;

    // Every call of the bridge answered so far, oldest first, with the frame it came in, and
    // every native alert shown: what a driver reads of a run on this Java side.
    struct Call {
        std::string className;
        std::string methodName;
        std::string descriptor;
        std::vector<ct::JavaValue> arguments;
        uint64_t frame = 0;
    };
    [[nodiscard]] const std::vector<Call>& getCalls() const { return _calls; }
    [[nodiscard]] const std::vector<ct::NativeAlert>& getAlerts() const { return _alerts; }
    // Where the top overlay's button with this label is, in design points.
    [[nodiscard]] std::optional<ct::Rect> getButtonRect(std::string_view label) const;
    [[nodiscard]] bool isBannerShown() const { return _bannerShown; }
    // Where the banner covers the frame, in design points; empty while it is shown outside it.
    [[nodiscard]] ct::Rect getBannerRect() const;
    // The banner shown by whoever hosts the frame, beside it (a window's strip under the frame,
    // a page's under the canvas) rather than over the game: `presenter` is given the banner's
    // node (kBannerHeight high, the visible width across) when it shows, nullptr when it goes.
    // None: drawn along the bottom of the frame.
    using BannerPresenter = std::function<void(ct::Node* banner)>;
    void setBannerPresenter(BannerPresenter presenter);
    // The node everything is drawn under (a child of the running scene while anything shows).
    [[nodiscard]] ct::Node* getRootNode() const;

    // Only the bridge class's methods of the table, each with its exact signature.
    std::unique_ptr<ct::StaticMethodHandle> resolve(std::string_view className,
                                                    std::string_view methodName,
                                                    std::string_view descriptor,
                                                    const ct::MethodSignature& signature) override;

    class Overlay;

  private:
    struct Button {
        std::string label;
        ct::Rect box;
        std::function<void()> action;
    };

    // What the method of this role does with these arguments (of the role's signature).
    ct::JavaValue answer(JniBriage::Role role, std::span<const ct::JavaValue> arguments);
    void showBanner(bool show);
    void showInterstitial();
    // Without a negative label, one button.
    void showMessageBox(std::string title, std::string message, std::optional<std::string> negative,
                        std::string positive);
    void showVideoAd();
    void showSharePanel();

    Overlay* open(OverlayKind kind, std::string title, std::string message,
                  std::vector<std::string> labels, std::vector<std::function<void()>> actions);
    void close(Overlay* overlay);
    void callNative(const JniBriage::NativeMethod& native);
    // Keeps the root under the running scene, the listener and the frame timer registered.
    void attach();
    void detach();
    void tick(float dt);
    [[nodiscard]] Overlay* top() const;

    bool onTouchBegan(const ct::Vec2& location, int id);
    void onTouchEnded(const ct::Vec2& location, int id);

    std::string _fontFile;
    std::vector<Call> _calls;
    std::vector<ct::NativeAlert> _alerts;
    // The frame timer's key, one per instance; attach() checks it every frame.
    std::string _timerKey;
    ct::RefPtr<ct::Node> _root;
    ct::RefPtr<ct::Node> _banner;
    ct::RefPtr<ct::TouchListener> _listener;
    std::vector<ct::RefPtr<Overlay>> _overlays;
    bool _bannerShown = false;
    BannerPresenter _bannerPresenter;
    bool _presentsAlerts = false;
    ct::NativeAlertPresenter _previousPresenter;
    // The button pressed by a touch still down: its overlay and index.
    Overlay* _pressedOverlay = nullptr;
    int _pressedButton = -1;
    int _pressedTouch = -1;
};

}  // namespace chronotap
