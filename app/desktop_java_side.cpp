/*
 * Answers static method calls made through StaticMethodLookup by drawing engine nodes in the
 * running scene. resolve matches a call against the method table and returns a handle that logs
 * the call and passes it to answer, which shows the banner or opens an overlay. Overlays form a
 * stack whose top one takes the touches, and releasing a button closes its overlay and may then
 * call a native method back. One root node, one touch listener and one timer serve the banner and
 * the overlays: attach puts them in place, and detach takes them out once nothing is shown. The
 * timer also moves the root to a new running scene and counts down the video advert.
 */
#include "desktop_java_side.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "ct/actions/scheduler.h"
#include "ct/events/event_dispatcher.h"
#include "ct/events/touch.h"
#include "ct/events/touch_listener.h"
#include "ct/platform/scene_manager.h"
#include "ct/platform/transition.h"
#include "ct/scene/color_layer.h"
#include "ct/scene/label.h"
#include "ct/scene/node.h"
#include "ct/scene/scene.h"

namespace chronotap {

using ct::Color4B;
using ct::ColorLayer;
using ct::Event;
using ct::JavaValue;
using ct::Label;
using ct::Node;
using ct::Rect;
using ct::RefPtr;
using ct::Scene;
using ct::SceneManager;
using ct::Scheduler;
using ct::Size;
using ct::StaticMethodLookup;
using ct::Touch;
using ct::TouchListener;
using ct::TransitionFade;
using ct::Vec2;
using Role = JniBriage::Role;

namespace {

constexpr int kRootZOrder = 1 << 30;
constexpr float kPanelWidth = 520;
constexpr float kPadding = 30;
constexpr float kTitleSize = 30;
constexpr float kMessageSize = 24;
constexpr float kButtonHeight = 72;
constexpr float kButtonGap = 20;

constexpr Color4B kDim{0, 0, 0, 150};
constexpr Color4B kPanel{250, 250, 250, 255};
constexpr Color4B kAdvert{32, 40, 64, 255};
constexpr Color4B kButton{0, 121, 107, 255};
constexpr Color4B kNegativeButton{189, 189, 189, 255};
constexpr Color4B kDarkText{33, 33, 33, 255};
constexpr Color4B kLightText{255, 255, 255, 255};

// Falls back to 640 x 900 when there is no scene manager, so that layout still has a size to work
// with.
Size visibleSize() {
    SceneManager* manager = SceneManager::peekInstance();
    return manager ? manager->getVisibleSize() : Size(640, 900);
}

// The height of 0 leaves the label's height to the wrapped text; build reads that height back to
// size the panel. The width is the wrapping width.
Label* makeLabel(const std::string& text, const std::string& fontFile, float fontSize, float width,
                 const Color4B& color) {
    Label* label = Label::createWithTTF(text, fontFile, fontSize, Size(width, 0),
                                        ct::TextAlignment::Center, ct::VerticalAlignment::Top);
    label->setTextColor(color);
    return label;
}

// A strip along the bottom of the window with the advert's text.
Node* makeBanner(const std::string& fontFile) {
    const float width = visibleSize().width;
    ColorLayer* strip = ColorLayer::create(kAdvert, width, DesktopJavaSide::kBannerHeight);
    Label* text = makeLabel("Advertisement", fontFile, kMessageSize, width, kLightText);
    text->setPosition(Vec2(width / 2, DesktopJavaSide::kBannerHeight / 2));
    strip->addChild(text);
    return strip;
}

// The signature a role's behaviour reads its arguments by.
constexpr std::string_view signatureOf(Role role) {
    switch (role) {
        case Role::Measurement:
            return "()F";
        case Role::Banner:
            return "(Z)V";
        case Role::OneButtonBox:
        case Role::TwoButtonBox:
            return JniBriage::kStringsSignature;
        case Role::Interstitial:
        case Role::RewardedVideo:
        case Role::Share:
            return "()V";
    }
    return {};
}

// answer indexes its arguments by role without checking how many there are, so a table entry with
// the wrong signature would make it read a missing or mistyped value. Checking the table at
// compile time keeps the two in step.
constexpr bool everySignatureFitsItsRole() {
    // <algorithm> over iterators: libc++ 13 (the web build) has few of std::ranges' algorithms.
    const auto& methods = JniBriage::kStaticMethods;
    return std::all_of(methods.begin(), methods.end(), [](const JniBriage::Method& method) {
        return method.signature == signatureOf(method.role);
    });
}
static_assert(everySignatureFitsItsRole(), "a bridge method's signature differs from its role's");

class CallHandle : public ct::StaticMethodHandle {
  public:
    explicit CallHandle(std::function<JavaValue(std::span<const JavaValue>)> body)
        : _body(std::move(body)) {}
    // The optional holds a value even for a void method, whose body returns an empty JavaValue.
    std::optional<JavaValue> invoke(std::span<const JavaValue> arguments) override {
        return _body(arguments);
    }

  private:
    std::function<JavaValue(std::span<const JavaValue>)> _body;
};

}  // namespace

// One open overlay: a dimmed window under a panel (or a full-window advert) with a title, a
// message and buttons, all engine nodes.
class DesktopJavaSide::Overlay : public Node {
  public:
    static Overlay* create() { return ct::createAutoreleased<Overlay>(); }

    // build reads the kind, the texts and the button labels, so open fills them in before calling
    // it. build itself fills in the button boxes and the faces.
    OverlayKind kind = OverlayKind::MessageBox;
    std::string title;
    std::string message;
    std::vector<Button> buttons;
    std::vector<RefPtr<ColorLayer>> faces;  // one per button
    // Seconds still to play, counted down by tick. Used for a VideoAd alone, and set after open
    // returns.
    float videoLeft = 0;
    // Set once the countdown has run out, so that tick skips the overlay from then on and the
    // reward is given once.
    bool rewarded = false;

    [[nodiscard]] bool isAdvert() const {
        return kind == OverlayKind::Interstitial || kind == OverlayKind::VideoAd;
    }

    // Builds the nodes for the present texts and places the buttons.
    void build(const std::string& fontFile) {
        const Size window = visibleSize();
        // An advert covers the whole window, while the other kinds get a panel of fixed width
        // centred in it.
        const float width = isAdvert() ? window.width : kPanelWidth;
        const float textWidth = width - 2 * kPadding;
        const Color4B textColor = isAdvert() ? kLightText : kDarkText;
        // Children are added from back to front: the dimming layer, the panel, the texts, then the
        // buttons.
        addChild(ColorLayer::create(kDim));

        Label* titleLabel = makeLabel(title, fontFile, kTitleSize, textWidth, textColor);
        _messageLabel = makeLabel(message, fontFile, kMessageSize, textWidth, textColor);
        const float titleHeight = titleLabel->getContentSize().height;
        const float messageHeight = _messageLabel->getContentSize().height;
        // The 3.5 paddings are 30 above the title, 15 between title and message, 30 between
        // message and buttons and 30 below the buttons, 105 in all. With a title 36 high and a
        // message 58 high the panel is 105 + 36 + 58 + 72 = 271 high. A change to the gaps used
        // below has to be made here too.
        const float height = isAdvert()
                                 ? window.height
                                 : kPadding * 3.5f + titleHeight + messageHeight + kButtonHeight;
        _panel = Rect((window.width - width) / 2, (window.height - height) / 2, width, height);
        ColorLayer* panel = ColorLayer::create(isAdvert() ? kAdvert : kPanel, width, height);
        panel->setPosition(_panel.origin);
        addChild(panel);

        // Heights count upwards from the bottom of the window, so the texts are laid out by
        // subtracting from this top edge. In a window 900 high an advert's title starts at 585.
        const float titleTop = isAdvert() ? window.height * 0.65f : _panel.getMaxY() - kPadding;
        // Labels are placed by their centre, hence the half height, whereas colour layers are
        // placed by their lower left corner.
        titleLabel->setPosition(Vec2(_panel.getMidX(), titleTop - titleHeight / 2));
        addChild(titleLabel);
        const float messageTop = titleTop - titleHeight - kPadding / 2;
        _messageLabel->setPosition(Vec2(_panel.getMidX(), messageTop - messageHeight / 2));
        addChild(_messageLabel.get());

        // The track shows the full length; the progress layer starts at the same origin with no
        // width, and setProgress widens it to the right over the track.
        if (kind == OverlayKind::VideoAd) {
            const Vec2 origin(_panel.getMinX() + kPadding, messageTop - messageHeight - kPadding);
            ColorLayer* track = ColorLayer::create(kNegativeButton, textWidth, 12);
            track->setPosition(origin);
            addChild(track);
            _progress = ColorLayer::create(kButton, 0, 12);
            _progress->setPosition(origin);
            addChild(_progress.get());
        }

        const float rowWidth = width - 2 * kPadding;
        const auto count = static_cast<float>(buttons.size());
        // The gaps are taken out before the row is shared. On the 520 wide panel the row is 460:
        // two buttons get (460 - 20) / 2 = 220 each, a single one gets all 460. The check for no
        // buttons avoids a division by zero.
        const float each = buttons.empty() ? 0 : (rowWidth - kButtonGap * (count - 1)) / count;
        // An advert's buttons stand above the height of the banner strip, so the two do not
        // overlap.
        const float bottom =
            isAdvert() ? DesktopJavaSide::kBannerHeight + kPadding : _panel.getMinY() + kPadding;
        for (size_t i = 0; i < buttons.size(); ++i) {
            Button& button = buttons[i];
            // Kept in the same coordinates as touch locations, since buttonAt and getButtonRect
            // use this box directly. The second of two buttons starts 30 + 240 = 270 from the
            // panel's left edge and ends at 490, leaving the padding of 30 on the right.
            button.box =
                Rect(_panel.getMinX() + kPadding + static_cast<float>(i) * (each + kButtonGap),
                     bottom, each, kButtonHeight);
            // Two buttons as on a phone: the negative one on the left, in grey.
            const bool negative = buttons.size() == 2 && i == 0;
            ColorLayer* face =
                ColorLayer::create(negative ? kNegativeButton : kButton, each, kButtonHeight);
            face->setPosition(button.box.origin);
            Label* label = makeLabel(button.label, fontFile, kMessageSize, each,
                                     negative ? kDarkText : kLightText);
            // Relative to the face, because the label is the face's child.
            label->setPosition(Vec2(each / 2, kButtonHeight / 2));
            face->addChild(label);
            addChild(face);
            faces.emplace_back(face);
        }
    }

    // Needs build to have run, as the label is made there. The stored message changes along with
    // the label so that getOverlays reports the text on display. The layout is not redone, so the
    // label keeps its position.
    void setMessage(std::string text) {
        message = std::move(text);
        _messageLabel->setString(message);
    }

    // Takes the played share of the video. The last tick usually overshoots the end and gives a
    // share a little above 1, which the clamp holds to the full track. Overlays without a bar
    // ignore the call.
    void setProgress(float played) {
        if (_progress) {
            const float width = _panel.size.width - 2 * kPadding;
            _progress->setContentSize(Size(width * std::clamp(played, 0.0f, 1.0f), 12));
        }
    }

    // The pressed look of one button (-1: none).
    void setPressed(int pressed) {
        for (size_t i = 0; i < faces.size(); ++i) {
            faces[i]->setOpacity(static_cast<int>(i) == pressed ? 190 : 255);
        }
    }

    // The index into buttons and faces, or -1 when the location is on no button; setPressed takes
    // the same -1 to mean none.
    [[nodiscard]] int buttonAt(const Vec2& location) const {
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].box.containsPoint(location)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

  private:
    Rect _panel;
    RefPtr<Label> _messageLabel;
    RefPtr<ColorLayer> _progress;
};

// The timer is scheduled without a target, so the key alone identifies it. Putting the object's
// address in it keeps two living instances from sharing one timer.
DesktopJavaSide::DesktopJavaSide(std::string fontFile)
    : _fontFile(std::move(fontFile)),
      _timerKey("DesktopJavaSide@" + std::to_string(reinterpret_cast<uintptr_t>(this))) {
    // Made once and kept for the object's lifetime; attach and detach only move it in and out of
    // scenes.
    _root = Node::create();
    _root->setName("DesktopJavaSide");
    _listener = TouchListener::create();
    // A touch that onTouchBegan claims by returning true is withheld from listeners further down,
    // which is what makes an overlay modal.
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](Touch* touch, Event*) {
        return onTouchBegan(touch->getLocation(), touch->getId());
    };
    _listener->onTouchEnded = [this](Touch* touch, Event*) {
        onTouchEnded(touch->getLocation(), touch->getId());
    };
    // A cancelled touch drops the press and restores the button's look without running its action.
    _listener->onTouchCancelled = [this](Touch*, Event*) {
        if (_pressedOverlay) {
            _pressedOverlay->setPressed(-1);
        }
        _pressedOverlay = nullptr;
        _pressedButton = -1;
    };
}

DesktopJavaSide::~DesktopJavaSide() {
    // The presenter captures this, so it is handed back before the members it uses go away. The
    // overlays and the banner flag are cleared before detach takes the root, the listener and the
    // timer out of the engine.
    setPresentsNativeAlerts(false);
    _overlays.clear();
    _bannerShown = false;
    detach();
}

void DesktopJavaSide::setPresentsNativeAlerts(bool presents) {
    // Without this check a second call with true would save this object's own presenter as the
    // previous one, and the real previous one would be lost.
    if (presents == _presentsAlerts) {
        return;
    }
    _presentsAlerts = presents;
    if (presents) {
        // Each alert is recorded and also opened as an overlay with one OK button, which has no
        // action beyond closing.
        _previousPresenter = ct::setNativeAlertPresenter([this](const ct::NativeAlert& alert) {
            _alerts.push_back(alert);
            open(OverlayKind::NativeAlert, alert.title, alert.message, {"OK"}, {nullptr});
        });
    } else {
        ct::setNativeAlertPresenter(std::move(_previousPresenter));
    }
}

ct::StaticMethodBackend* DesktopJavaSide::install() {
    return StaticMethodLookup::setBackend(this);
}

// A snapshot with copied texts, oldest overlay first, so the last entry is the one that takes
// touches.
std::vector<DesktopJavaSide::OverlayInfo> DesktopJavaSide::getOverlays() const {
    std::vector<OverlayInfo> infos;
    for (const RefPtr<Overlay>& overlay : _overlays) {
        OverlayInfo info{overlay->kind, overlay->title, overlay->message, {}};
        for (const Button& button : overlay->buttons) {
            info.buttons.push_back(button.label);
        }
        infos.push_back(std::move(info));
    }
    return infos;
}

// Looks at the top overlay alone, since buttons below it cannot be pressed. The first button with
// the label wins, and there is no value when no overlay is open or no label matches.
std::optional<Rect> DesktopJavaSide::getButtonRect(std::string_view label) const {
    if (Overlay* overlay = top()) {
        for (const Button& button : overlay->buttons) {
            if (button.label == label) {
                return button.box;
            }
        }
    }
    return std::nullopt;
}

// Empty when a presenter is set, because the presenter decides where the banner goes. Otherwise it
// is the strip's place whether or not the banner is shown.
Rect DesktopJavaSide::getBannerRect() const {
    if (_bannerPresenter) {
        return Rect();
    }
    return Rect(0, 0, visibleSize().width, kBannerHeight);
}

void DesktopJavaSide::setBannerPresenter(BannerPresenter presenter) {
    // The banner is hidden through the old presenter and shown again through the new one. Swapping
    // the presenter first would leave the old one holding its banner, and showBanner would return
    // early because the state had not changed.
    const bool shown = _bannerShown;
    showBanner(false);
    _bannerPresenter = std::move(presenter);
    showBanner(shown);
}

Node* DesktopJavaSide::getRootNode() const {
    return _root.get();
}

// Both the name and the signature have to match a table entry; another class or an unknown method
// gives null. The handle captures this, so it must not be invoked after this object is destroyed.
std::unique_ptr<ct::StaticMethodHandle> DesktopJavaSide::resolve(std::string_view className,
                                                                 std::string_view methodName,
                                                                 std::string_view descriptor,
                                                                 const ct::MethodSignature&) {
    if (className != JniBriage::kClassName) {
        return nullptr;
    }
    const auto& methods = JniBriage::kStaticMethods;
    const auto method =
        std::find_if(methods.begin(), methods.end(), [&](const JniBriage::Method& entry) {
            return entry.name == methodName && entry.signature == descriptor;
        });
    if (method == methods.end()) {
        return nullptr;
    }
    return std::make_unique<CallHandle>(
        [this, role = method->role, name = std::string(method->name),
         signature = std::string(method->signature)](std::span<const JavaValue> arguments) {
            const ct::SceneManager* manager = ct::SceneManager::peekInstance();
            // Logged before it is answered, with the arguments copied because the span belongs to
            // the caller. The frame count is 0 when there is no scene manager.
            _calls.push_back({std::string(JniBriage::kClassName),
                              name,
                              signature,
                              {arguments.begin(), arguments.end()},
                              manager != nullptr ? manager->getTotalFrames() : 0});
            return answer(role, arguments);
        });
}

// The argument indexes follow the signatures checked at compile time above. A one-button box reads
// three strings, a two-button box four, with the negative label before the positive one. Void
// roles fall through to an empty value.
JavaValue DesktopJavaSide::answer(Role role, std::span<const JavaValue> args) {
    switch (role) {
        case Role::Measurement:
            // The layout's offset (getDisplayMetrics() * 50 / getScale()) as drawn.
            return JavaValue(1.0f);
        case Role::Banner:
            showBanner(args[0].getBool());
            break;
        case Role::Interstitial:
            showInterstitial();
            break;
        case Role::OneButtonBox:
            showMessageBox(args[0].getString(), args[1].getString(), std::nullopt,
                           args[2].getString());
            break;
        case Role::TwoButtonBox:
            showMessageBox(args[0].getString(), args[1].getString(), args[2].getString(),
                           args[3].getString());
            break;
        case Role::RewardedVideo:
            showVideoAd();
            break;
        case Role::Share:
            showSharePanel();
            break;
    }
    return JavaValue();
}

void DesktopJavaSide::showBanner(bool show) {
    // A repeated show or hide does nothing, so the strip is not added twice and the hiding branch
    // below can count on a banner being there.
    if (show == _bannerShown) {
        return;
    }
    _bannerShown = show;
    // A presenter receives the node on showing and null on hiding. The root, the listener and the
    // timer are not involved in that case.
    if (_bannerPresenter) {
        _banner = show ? makeBanner(_fontFile) : nullptr;
        _bannerPresenter(_banner.get());
        return;
    }
    if (show) {
        // Built when shown: it spans the window as it is now.
        _banner = makeBanner(_fontFile);
        _banner->setName("Banner");
        // Order 0 keeps the banner beneath the overlays, whose orders start at 1.
        _root->addChild(_banner.get(), 0);
        attach();
        return;
    }
    _banner->removeFromParentAndCleanup(true);
    _banner = nullptr;
    // Open overlays still need the root, the listener and the timer.
    if (_overlays.empty()) {
        detach();
    }
}

void DesktopJavaSide::showInterstitial() {
    open(OverlayKind::Interstitial, "Advertisement", "Your advert could be here.", {"Close"},
         {nullptr});
}

// Labels and actions are pushed in step, since open pairs them by index. The negative button only
// closes the box; the positive one also calls the confirm native. Without a negative label the box
// has a single button.
void DesktopJavaSide::showMessageBox(std::string title, std::string message,
                                     std::optional<std::string> negative, std::string positive) {
    std::vector<std::string> labels;
    std::vector<std::function<void()>> actions;
    // Two buttons as on a phone: the negative one on the left, the positive on the right.
    if (negative) {
        labels.push_back(std::move(*negative));
        actions.push_back(nullptr);
    }
    labels.push_back(std::move(positive));
    actions.push_back([this] { callNative(JniBriage::kConfirmNative); });
    open(OverlayKind::MessageBox, std::move(title), std::move(message), std::move(labels),
         std::move(actions));
}

// Closing early gives no reward, because Close has no action; the reward comes from tick when the
// countdown ends.
void DesktopJavaSide::showVideoAd() {
    Overlay* overlay =
        open(OverlayKind::VideoAd, "Video advertisement",
             "Your reward in " + std::to_string(static_cast<int>(kVideoSeconds)) + " s", {"Close"},
             {nullptr});
    overlay->videoLeft = kVideoSeconds;
}

// Cancel only closes the panel, while Share closes it and then calls the reward native.
void DesktopJavaSide::showSharePanel() {
    open(OverlayKind::SharePanel, "Share to WeChat",
         "Tell your friends about the time machine and earn a clock.", {"Cancel", "Share"},
         {nullptr, [this] { callNative(JniBriage::kRewardNative); }});
}

// Needs an action for each label, though it may be null. The overlay returned is owned by the
// stack and the node tree, so the caller must not release it or keep it past close.
DesktopJavaSide::Overlay* DesktopJavaSide::open(OverlayKind kind, std::string title,
                                                std::string message,
                                                std::vector<std::string> labels,
                                                std::vector<std::function<void()>> actions) {
    Overlay* overlay = Overlay::create();
    overlay->kind = kind;
    overlay->title = std::move(title);
    overlay->message = std::move(message);
    for (size_t i = 0; i < labels.size(); ++i) {
        overlay->buttons.push_back({std::move(labels[i]), {}, std::move(actions[i])});
    }
    // Comes after the texts and buttons are filled in, because the layout is measured from them.
    overlay->build(_fontFile);
    _overlays.emplace_back(overlay);
    // The order is the depth of the stack after the push, 1 for the first overlay and 2 for the
    // next, so a newer one is drawn over an older one.
    _root->addChild(overlay, static_cast<int>(_overlays.size()));
    attach();
    return overlay;
}

void DesktopJavaSide::close(Overlay* overlay) {
    // Erasing the stack's entry and removing the node both drop references, and the overlay is
    // still used in between.
    const RefPtr<Overlay> keep(overlay);
    std::erase_if(_overlays,
                  [overlay](const RefPtr<Overlay>& open) { return open.get() == overlay; });
    overlay->removeFromParentAndCleanup(false);
    // Keeps the press state from pointing at an overlay that is gone.
    if (_pressedOverlay == overlay) {
        _pressedOverlay = nullptr;
        _pressedButton = -1;
    }
    // The banner shares the root with the overlays, so the root stays while either is shown.
    if (_overlays.empty() && !_bannerShown) {
        detach();
    }
}

void DesktopJavaSide::callNative(const JniBriage::NativeMethod& native) {
    StaticMethodLookup::callNativeMethod(JniBriage::kClassName, native.name, native.signature);
}

// May be called at any time, and tick does so on each run: each of the three parts is put in place
// only if it is not there yet. Without a scene manager it does nothing.
void DesktopJavaSide::attach() {
    SceneManager* manager = SceneManager::peekInstance();
    if (!manager) {
        return;
    }
    Scene* scene = manager->getRunningScene();
    // A fade draws only the scene it shows, not its own children.
    if (auto* fade = dynamic_cast<TransitionFade*>(scene)) {
        scene = fade->getShownScene();
    }
    // The root follows the running scene. After a scene change it still hangs under the old scene,
    // so it is taken out there before it is added to the new one.
    if (scene && _root->getParent() != scene) {
        if (_root->getParent()) {
            _root->removeFromParentAndCleanup(false);
        }
        scene->addChild(_root.get(), kRootZOrder);
    }
    if (!_listener->isRegistered()) {
        manager->getEventDispatcher()->addEventListenerWithFixedPriority(_listener.get(),
                                                                         kTouchPriority);
    }
    Scheduler* scheduler = manager->getScheduler();
    // An interval of 0 runs tick every frame until detach unschedules it.
    if (!scheduler->isScheduled(_timerKey, nullptr)) {
        scheduler->schedule([this](float dt) { tick(dt); }, nullptr, 0, Scheduler::REPEAT_FOREVER,
                            0, _timerKey);
    }
}

void DesktopJavaSide::detach() {
    // The root is removed without cleanup because attach may add it again later. This part needs
    // no scene manager, unlike the listener and the timer.
    if (_root->getParent()) {
        _root->removeFromParentAndCleanup(false);
    }
    SceneManager* manager = SceneManager::peekInstance();
    if (!manager) {
        return;
    }
    if (_listener->isRegistered()) {
        manager->getEventDispatcher()->removeEventListener(_listener.get());
    }
    manager->getScheduler()->unschedule(_timerKey, nullptr);
}

void DesktopJavaSide::tick(float dt) {
    // Picks up a scene change since the last run, so that open overlays and the banner carry over
    // to the new scene.
    attach();
    // A copy: AddItem may open or close overlays.
    const std::vector<RefPtr<Overlay>> overlays = _overlays;
    for (const RefPtr<Overlay>& overlay : overlays) {
        if (overlay->kind != OverlayKind::VideoAd || overlay->rewarded) {
            continue;
        }
        overlay->videoLeft -= dt;
        overlay->setProgress(1 - overlay->videoLeft / kVideoSeconds);
        if (overlay->videoLeft > 0) {
            // Rounds up, so the text does not reach 0 while the video is still playing: 2.3 s left
            // gives 3.299 and shows 3, exactly 2 s gives 2.999 and shows 2, and 0.2 s shows 1.
            const int seconds = static_cast<int>(overlay->videoLeft + 0.999f);
            overlay->setMessage("Your reward in " + std::to_string(seconds) + " s");
            continue;
        }
        // Set before the native runs. The overlay stays open afterwards until its Close button is
        // pressed.
        overlay->rewarded = true;
        overlay->setMessage("Reward earned: one clock");
        callNative(JniBriage::kRewardNative);
    }
}

DesktopJavaSide::Overlay* DesktopJavaSide::top() const {
    return _overlays.empty() ? nullptr : _overlays.back().get();
}

bool DesktopJavaSide::onTouchBegan(const Vec2& location, int id) {
    if (Overlay* overlay = top()) {
        // Modal: every touch is the overlay's, wherever it falls.
        _pressedOverlay = overlay;
        // -1 when the touch falls beside the buttons; the touch is still claimed, and its release
        // then does nothing.
        _pressedButton = overlay->buttonAt(location);
        _pressedTouch = id;
        overlay->setPressed(_pressedButton);
        return true;
    }
    // With no overlay open, only the banner strip drawn here claims touches, so a tap on it does
    // not reach the game beneath. No press is recorded, and its release has no effect.
    return _bannerShown && !_bannerPresenter && getBannerRect().containsPoint(location);
}

void DesktopJavaSide::onTouchEnded(const Vec2& location, int id) {
    // The press state is taken into locals and cleared first, so it is reset on every path,
    // including the early return.
    Overlay* overlay = _pressedOverlay;
    const int pressed = _pressedButton;
    _pressedOverlay = nullptr;
    _pressedButton = -1;
    if (overlay) {
        overlay->setPressed(-1);
    }
    // A button counts as pressed only if the same touch goes down and up on it and its overlay is
    // still on top. Sliding off before letting go, or another overlay opening in the meantime,
    // drops the press.
    if (!overlay || id != _pressedTouch || overlay != top() || pressed < 0 ||
        overlay->buttonAt(location) != pressed) {
        return;
    }
    // Close first: the native's effect may open the next box.
    std::function<void()> action = overlay->buttons[static_cast<size_t>(pressed)].action;
    close(overlay);
    if (action) {
        action();
    }
}

}  // namespace chronotap
