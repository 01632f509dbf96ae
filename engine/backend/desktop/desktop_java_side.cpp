/*
 * Answers static Java method calls on a desktop by drawing a banner and a stack of modal overlays
 * with buttons. resolve turns a method name and descriptor into a handle whose body calls one of
 * the show methods; these lead to open, which lays out an overlay, pushes it on _overlays and adds
 * it under _root. attach puts _root into the running scene and registers the touch listener and a
 * timer; tick repeats that and counts down video adverts. Buttons and finished videos report back
 * through callNative. Once no overlay is open and the banner is hidden, detach undoes what attach
 * did.
 */
#include "engine/backend/desktop/desktop_java_side.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/actions/scheduler.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/touch.h"
#include "engine/events/touch_listener.h"
#include "engine/platform/scene_manager.h"
#include "engine/scene/node.h"
#include "engine/scene/renderer.h"
#include "engine/scene/scene.h"
#include "engine/storage/file_search.h"

namespace ct {
namespace {

// High enough to lie over ordinary children of the scene, and still within the range of int.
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

// Without a scene manager a fixed size stands in, so overlays can still be laid out and queried.
Size visibleSize() {
    SceneManager* manager = SceneManager::peekInstance();
    return manager ? manager->getVisibleSize() : Size(640, 900);
}

// An estimate of a text's advance in DejaVu Sans: Latin glyphs are about half an em wide, wide
// scripts (CJK, emoji) a full em.
float codePointWidth(char32_t c, float fontSize) {
    // At font size 24 a Latin letter counts as 13.2 and a Chinese character as 24.
    return (c < 0x1100 ? 0.55f : 1.0f) * fontSize;
}

// Splits UTF-8 text into code points with their byte ranges.
struct CodePoint {
    char32_t value;
    size_t begin;
    size_t end;
};

// The lead byte alone decides how many bytes belong to a code point; malformed text is not
// rejected. The ranges follow each other without gaps, so wrap can cut the original text at their
// borders.
std::vector<CodePoint> codePoints(std::string_view text) {
    std::vector<CodePoint> points;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Clamped, so a sequence cut off at the end of the text is not read past it.
        const size_t end = std::min(text.size(), i + length);
        // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or
        // four bytes. For E4 B8 AD the value starts as 4, becomes 0x138 and ends as 0x4E2D.
        char32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (size_t k = i + 1; k < end; ++k) {
            value = (value << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
        }
        points.push_back({value, i, end});
        i = end;
    }
    return points;
}

// Lines no wider than `width`, broken at spaces where possible, at line feeds always.
std::vector<std::pair<std::string, float>> wrap(std::string_view text, float fontSize,
                                                float width) {
    // Each entry is a line's text and its estimated width, which the centring needs later.
    std::vector<std::pair<std::string, float>> lines;
    const std::vector<CodePoint> points = codePoints(text);
    size_t lineBegin = 0;  // index into points
    // Empty text still passes once and gives one empty line, so layout reserves a line's height
    // for an empty message. A line feed at the very end adds no further line.
    while (lineBegin < points.size() || lines.empty()) {
        float lineWidth = 0;
        size_t end = lineBegin;
        size_t lastSpace = SIZE_MAX;
        bool forced = false;
        while (end < points.size()) {
            const char32_t c = points[end].value;
            if (c == '\n') {
                forced = true;
                break;
            }
            const float w = codePointWidth(c, fontSize);
            // The first code point of a line is taken even when it alone is too wide; otherwise a
            // narrow width would never let the loop advance.
            if (lineWidth + w > width && end > lineBegin) {
                break;
            }
            if (c == ' ') {
                lastSpace = end;
            }
            lineWidth += w;
            ++end;
        }
        size_t next = end;
        // Goes back to the last space and drops it; a word without one is split where it
        // overflowed. With room for four glyphs, "ab cd" stops at end 4, finds the space at 2,
        // yields "ab" and goes on at 3.
        if (!forced && end < points.size() && lastSpace != SIZE_MAX) {
            end = lastSpace;
            next = lastSpace + 1;
        } else if (forced) {
            next = end + 1;
        }
        // Measured again, because going back to a space leaves lineWidth counting glyphs that
        // moved to the next line.
        float drawn = 0;
        for (size_t k = lineBegin; k < end; ++k) {
            drawn += codePointWidth(points[k].value, fontSize);
        }
        const size_t byteBegin = lineBegin < points.size() ? points[lineBegin].begin : text.size();
        // An empty line has no last code point: points[end - 1] would be the preceding line feed,
        // or out of range at the start of the text.
        const size_t byteEnd = end > lineBegin ? points[end - 1].end : byteBegin;
        lines.emplace_back(std::string(text.substr(byteBegin, byteEnd - byteBegin)), drawn);
        lineBegin = next;
        if (lineBegin >= points.size() && !forced) {
            break;
        }
    }
    return lines;
}

// The timer has no owner node, so its key is looked up among all unowned timers. The address keeps
// two instances from finding each other's.
std::string timerKey(const void* owner) {
    return "DesktopJavaSide@" + std::to_string(reinterpret_cast<uintptr_t>(owner));
}

float lineHeight(float fontSize) {
    return fontSize * 1.25f;
}

// Text lines centred in `box` horizontally, from its top down.
std::vector<TextLine> centredLines(const std::vector<std::pair<std::string, float>>& lines,
                                   float fontSize, const Rect& box) {
    std::vector<TextLine> laidOut;
    float top = box.getMaxY();
    for (const auto& [text, width] : lines) {
        // y grows upwards, so each line first steps down by its height and is placed at the lower
        // edge of its slot. Lines that do not fit run on below the box; nothing is clipped.
        top -= lineHeight(fontSize);
        laidOut.push_back({text, Vec2(box.getMidX() - width / 2, top), width});
    }
    return laidOut;
}

// Reads the window size at each draw, so it follows a resize without a layout step. fontPath has
// to be set before it becomes visible, which showBanner does.
class BannerStrip : public Node {
  public:
    static BannerStrip* create() { return createAutoreleased<BannerStrip>(); }
    std::string fontPath;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override {
        const Rect strip(0, 0, visibleSize().width, DesktopJavaSide::kBannerHeight);
        renderer.drawSolidRect(nodeToWorld, strip, kAdvert);
        // The top edge lies half a line above the middle of the strip, which centres the single
        // line vertically.
        const Rect box(0, 0, strip.size.width,
                       strip.size.height / 2 + lineHeight(kMessageSize) / 2);
        renderer.drawText(
            nodeToWorld,
            centredLines(wrap("Advertisement", kMessageSize, strip.size.width), kMessageSize, box),
            fontPath, kMessageSize, kLightText);
    }
};

// Wraps a callable as a method handle. invoke always returns a value: a void method's body gives a
// default JavaValue, so the optional is never empty here.
class CallHandle : public StaticMethodHandle {
  public:
    explicit CallHandle(std::function<JavaValue(std::span<const JavaValue>)> body)
        : _body(std::move(body)) {}
    std::optional<JavaValue> invoke(std::span<const JavaValue> arguments) override {
        return _body(arguments);
    }

  private:
    std::function<JavaValue(std::span<const JavaValue>)> _body;
};

}  // namespace

// One open overlay: a modal panel (or the whole window) with a title, a message and buttons.
class DesktopJavaSide::Overlay : public Node {
  public:
    static Overlay* create() { return createAutoreleased<Overlay>(); }

    // open fills in the kind, the texts, the buttons and the font path before it calls layout,
    // which reads all but the font.
    OverlayKind kind = OverlayKind::MessageBox;
    std::string title;
    std::string message;
    std::vector<Button> buttons;
    std::string fontPath;
    // Set by layout, together with the boxes of the buttons; draw and the touch handling only read
    // them.
    Rect panel;
    // Seconds until the reward; it counts for video adverts only.
    float videoLeft = 0;
    // Set when the countdown has ended, so that later ticks do not pay the reward again.
    bool rewarded = false;

    // Places the panel and its buttons for the present texts.
    void layout() {
        // open runs this once. Texts changed afterwards do not move the panel; that suits the
        // video advert, whose message changes as it counts down, because it fills the window
        // whatever its text.
        const Size window = visibleSize();
        const bool fullWindow = kind == OverlayKind::Interstitial || kind == OverlayKind::VideoAd;
        const float width = fullWindow ? window.width : kPanelWidth;
        const float textWidth = width - 2 * kPadding;
        const float textHeight =
            wrap(title, kTitleSize, textWidth).size() * lineHeight(kTitleSize) + kPadding / 2 +
            wrap(message, kMessageSize, textWidth).size() * lineHeight(kMessageSize);
        // The three paddings lie above the text, between text and buttons, and below the buttons.
        // A title and a message of one line each need 37.5 + 15 + 30 = 82.5, so the panel is 90 +
        // 82.5 + 72 = 244.5 high.
        const float height = fullWindow ? window.height : kPadding * 3 + textHeight + kButtonHeight;
        panel = Rect((window.width - width) / 2, (window.height - height) / 2, width, height);
        const float buttonsWidth = width - 2 * kPadding;
        // Two buttons in the 520 wide panel share 460 less one gap of 20, which is 220 each. The
        // empty case is kept apart because size() - 1 would wrap around and the division would be
        // by zero.
        const float each =
            buttons.empty() ? 0
                            : (buttonsWidth - kButtonGap * (buttons.size() - 1)) / buttons.size();
        // A full-window advert keeps its buttons above the banner strip, which may be showing at
        // the same time.
        const float bottom =
            fullWindow ? DesktopJavaSide::kBannerHeight + kPadding : panel.getMinY() + kPadding;
        for (size_t i = 0; i < buttons.size(); ++i) {
            buttons[i].box = Rect(panel.getMinX() + kPadding + i * (each + kButtonGap), bottom,
                                  each, kButtonHeight);
        }
    }

    // Compares a touch location with the boxes without converting it, so the overlay and the root
    // must stay at the origin and unscaled. Returns -1 when no button is hit.
    [[nodiscard]] int buttonAt(const Vec2& location) const {
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].box.containsPoint(location)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override {
        const Size window = visibleSize();
        const bool advert = kind == OverlayKind::Interstitial || kind == OverlayKind::VideoAd;
        renderer.drawSolidRect(nodeToWorld, Rect(0, 0, window.width, window.height), kDim);
        renderer.drawSolidRect(nodeToWorld, panel, advert ? kAdvert : kPanel);
        const Color4B text = advert ? kLightText : kDarkText;
        const float textWidth = panel.size.width - 2 * kPadding;
        // centredLines starts at the upper edge of the box. Reducing the height therefore moves
        // the text down while the lower edge stays where it is.
        Rect box(panel.getMinX() + kPadding, panel.getMinY(), textWidth,
                 panel.size.height - kPadding);
        if (advert) {
            // An advert's panel is the whole window, so its text starts at 70 percent of the
            // height instead of at the very top.
            box.size.height = panel.size.height * 0.7f;
        }
        const auto titleLines = wrap(title, kTitleSize, textWidth);
        renderer.drawText(nodeToWorld, centredLines(titleLines, kTitleSize, box), fontPath,
                          kTitleSize, text);
        // Takes off the same title height and half padding that layout counted, so the message
        // begins right below the title.
        box.size.height -= titleLines.size() * lineHeight(kTitleSize) + kPadding / 2;
        renderer.drawText(nodeToWorld,
                          centredLines(wrap(message, kMessageSize, textWidth), kMessageSize, box),
                          fontPath, kMessageSize, text);
        if (kind == OverlayKind::VideoAd) {
            const Rect track(panel.getMinX() + kPadding, panel.getMidY(), textWidth, 12);
            // Runs from 0 at the start to 1 at the end; with a quarter of the time left it is
            // 0.75. The last tick can take videoLeft below zero, hence the clamp.
            const float played =
                std::clamp(1 - videoLeft / DesktopJavaSide::kVideoSeconds, 0.0f, 1.0f);
            renderer.drawSolidRect(nodeToWorld, track, kNegativeButton);
            renderer.drawSolidRect(
                nodeToWorld, Rect(track.origin, Size(track.size.width * played, track.size.height)),
                kButton);
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Button& button = buttons[i];
            // Only the left one of two buttons is drawn as negative; a single button has the
            // positive colours, whatever it does.
            const bool negative = buttons.size() == 2 && i == 0;
            renderer.drawSolidRect(nodeToWorld, button.box, negative ? kNegativeButton : kButton);
            const float lh = lineHeight(kMessageSize);
            const Rect labelBox(button.box.getMinX(), button.box.getMidY() - lh / 2,
                                button.box.size.width, lh);
            renderer.drawText(nodeToWorld,
                              centredLines(wrap(button.label, kMessageSize, button.box.size.width),
                                           kMessageSize, labelBox),
                              fontPath, kMessageSize, negative ? kDarkText : kLightText);
        }
    }
};

DesktopJavaSide::DesktopJavaSide(std::string bridgeClass, std::string fontFile)
    : _bridgeClass(std::move(bridgeClass)), _fontFile(std::move(fontFile)) {
    // The root is held here for the object's whole life, in a scene or not, so attach and detach
    // can move it about without rebuilding the banner or the overlays.
    _root = Node::create();
    _root->setName("DesktopJavaSide");
    _banner = BannerStrip::create();
    _banner->setName("Banner");
    _banner->setVisible(false);
    _root->addChild(_banner.get());
    _listener = TouchListener::create();
    _listener->setSwallowTouches(true);
    // The listener's callbacks capture this, which is why the destructor has to detach it.
    _listener->onTouchBegan = [this](Touch* touch, Event*) {
        return onTouchBegan(touch->getLocation(), touch->getId());
    };
    _listener->onTouchEnded = [this](Touch* touch, Event*) {
        onTouchEnded(touch->getLocation(), touch->getId());
    };
    _listener->onTouchCancelled = [this](Touch*, Event*) {
        // Forgets the press, so a cancelled touch can never trigger a button.
        _pressedOverlay = nullptr;
        _pressedButton = -1;
    };
}

DesktopJavaSide::~DesktopJavaSide() {
    // Puts the earlier presenter back first, since the installed one captures this.
    setPresentsNativeAlerts(false);
    // With no overlays and no banner left, detach takes the root out of the scene and removes the
    // listener and the timer, which would otherwise call into a destroyed object.
    _overlays.clear();
    _bannerShown = false;
    detach();
}

void DesktopJavaSide::setPresentsNativeAlerts(bool presents) {
    // A second call with true would otherwise store this object's own presenter as the previous
    // one and lose the real one.
    if (presents == _presentsAlerts) {
        return;
    }
    _presentsAlerts = presents;
    if (presents) {
        _previousPresenter = setNativeAlertPresenter([this](const NativeAlert& alert) {
            open(OverlayKind::NativeAlert, alert.title, alert.message, {"OK"}, {nullptr});
        });
    } else {
        setNativeAlertPresenter(std::move(_previousPresenter));
    }
}

StaticMethodBackend* DesktopJavaSide::install() {
    return StaticMethodLookup::setBackend(this);
}

// Ordered from the oldest to the newest; the last entry is the one that takes touches.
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

// Looks at the top overlay only, since buttons beneath it cannot be pressed. If a label occurs
// twice, the first one wins.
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

Rect DesktopJavaSide::getBannerRect() const {
    return Rect(0, 0, visibleSize().width, kBannerHeight);
}

Node* DesktopJavaSide::getRootNode() const {
    return _root.get();
}

std::unique_ptr<StaticMethodHandle> DesktopJavaSide::resolve(std::string_view className,
                                                             std::string_view methodName,
                                                             std::string_view descriptor,
                                                             const MethodSignature&) {
    // Null stands for "no such method": for another class, and further down for an unknown name or
    // a descriptor that does not match exactly.
    if (className != _bridgeClass) {
        return nullptr;
    }
    using Args = std::span<const JavaValue>;
    // The exact descriptor match is what lets the bodies below index their arguments without
    // checking how many there are.
    constexpr std::string_view kFourStrings =
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    std::function<JavaValue(Args)> body;
    if ((methodName == "getScale" || methodName == "getDisplayMetrics") && descriptor == "()F") {
        // The layout's offset (getDisplayMetrics() * 50 / getScale()) as drawn.
        body = [](Args) { return JavaValue(1.0f); };
    } else if (methodName == "showAdBanner" && descriptor == "(Z)V") {
        body = [this](Args args) {
            showBanner(args[0].getBool());
            return JavaValue();
        };
    } else if (methodName == "showInterstitial" && descriptor == "()V") {
        body = [this](Args) {
            showInterstitial();
            return JavaValue();
        };
    } else if (methodName == "messageBoxC" && descriptor == kFourStrings) {
        body = [this](Args args) {
            // The empty negative label makes showMessageBox leave out the left button.
            showMessageBox(args[0].getString(), args[1].getString(), {}, args[2].getString());
            return JavaValue();
        };
    } else if (methodName == "messageBoxCC" && descriptor == kFourStrings) {
        body = [this](Args args) {
            showMessageBox(args[0].getString(), args[1].getString(), args[2].getString(),
                           args[3].getString());
            return JavaValue();
        };
    } else if (methodName == "showUnityAds" && descriptor == "()V") {
        body = [this](Args) {
            showVideoAd();
            return JavaValue();
        };
    } else if (methodName == "shareToWeixin" && descriptor == "()V") {
        body = [this](Args) {
            showSharePanel();
            return JavaValue();
        };
    } else {
        return nullptr;
    }
    // Bodies that show something capture this, so such a handle must not be invoked after this
    // object is destroyed.
    return std::make_unique<CallHandle>(std::move(body));
}

void DesktopJavaSide::showBanner(bool show) {
    _bannerShown = show;
    _banner->setVisible(show);
    if (show) {
        // Looked up before the strip can be drawn, and again at each showing.
        static_cast<BannerStrip*>(_banner.get())->fontPath =
            FileSearch::getInstance()->fullPathForFilename(_fontFile);
        attach();
    } else if (_overlays.empty()) {
        // Open overlays still need the root, the listener and the timer; in that case the last
        // close detaches them.
        detach();
    }
}

void DesktopJavaSide::showInterstitial() {
    open(OverlayKind::Interstitial, "Advertisement", "Your advert could be here.", {"Close"},
         {nullptr});
}

void DesktopJavaSide::showMessageBox(std::string title, std::string message, std::string negative,
                                     std::string positive) {
    std::vector<std::string> labels;
    std::vector<std::function<void()>> actions;
    // Two buttons as on a phone: the negative one on the left, the positive on the right.
    if (!negative.empty()) {
        labels.push_back(std::move(negative));
        // A null action means the button does nothing but close the box.
        actions.push_back(nullptr);
    }
    labels.push_back(std::move(positive));
    // Runs after the box has closed, so the native method may open another one.
    actions.push_back([this] { callNative("CallFun"); });
    open(OverlayKind::MessageBox, std::move(title), std::move(message), std::move(labels),
         std::move(actions));
}

void DesktopJavaSide::showVideoAd() {
    // The pointer stays valid after open returns because _overlays holds a reference. Closing the
    // advert early takes it out of that list, so tick never gets to the reward.
    Overlay* overlay = open(OverlayKind::VideoAd, "Video advertisement", "", {"Close"}, {nullptr});
    overlay->videoLeft = kVideoSeconds;
    overlay->message = "Your reward in " + std::to_string(static_cast<int>(kVideoSeconds)) + " s";
}

void DesktopJavaSide::showSharePanel() {
    // Pressing "Share" sends nothing by itself; it only calls the native AddItem. "Cancel" comes
    // first, which gives it the left place and the negative colours.
    open(OverlayKind::SharePanel, "Share to WeChat",
         "Tell your friends about the time machine and earn a clock.", {"Cancel", "Share"},
         {nullptr, [this] { callNative("AddItem"); }});
}

// labels and actions run in parallel: actions needs an entry for each label, null for a button
// that just closes. The caller does not own the returned overlay; it lives until close unless the
// caller keeps a reference.
DesktopJavaSide::Overlay* DesktopJavaSide::open(OverlayKind kind, std::string title,
                                                std::string message,
                                                std::vector<std::string> labels,
                                                std::vector<std::function<void()>> actions) {
    Overlay* overlay = Overlay::create();
    overlay->kind = kind;
    overlay->title = std::move(title);
    overlay->message = std::move(message);
    overlay->fontPath = FileSearch::getInstance()->fullPathForFilename(_fontFile);
    for (size_t i = 0; i < labels.size(); ++i) {
        // The box stays empty until layout, which must therefore come after the buttons and the
        // texts.
        overlay->buttons.push_back({std::move(labels[i]), {}, std::move(actions[i])});
    }
    overlay->layout();
    _overlays.emplace_back(overlay);
    // The z order is the new depth of the stack, 1 for the first overlay and 2 for the next, so
    // the newest is drawn over the others.
    _root->addChild(overlay, static_cast<int>(_overlays.size()));
    attach();
    return overlay;
}

void DesktopJavaSide::close(Overlay* overlay) {
    // The list and the parent both let go of the overlay below, so this reference keeps it alive
    // to the end of the method.
    const RefPtr<Overlay> keep(overlay);
    std::erase_if(_overlays,
                  [overlay](const RefPtr<Overlay>& open) { return open.get() == overlay; });
    overlay->removeFromParentAndCleanup(false);
    // _pressedOverlay does not keep its overlay alive, so it must not go on pointing at a closed
    // one.
    if (_pressedOverlay == overlay) {
        _pressedOverlay = nullptr;
        _pressedButton = -1;
    }
    if (_overlays.empty() && !_bannerShown) {
        detach();
    }
}

void DesktopJavaSide::callNative(const char* name) {
    StaticMethodLookup::callNativeMethod(_bridgeClass, name, "()V");
}

// May be called again at any time: each of the three parts is checked and only what is lacking is
// added. Without a scene manager it does nothing.
void DesktopJavaSide::attach() {
    SceneManager* manager = SceneManager::peekInstance();
    if (!manager) {
        return;
    }
    Scene* scene = manager->getRunningScene();
    // After a scene change the root still hangs in the old scene and is moved over. If no scene is
    // running yet, the listener and the timer are set up all the same, and a later tick adds the
    // root.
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
    const std::string key = timerKey(this);
    // schedule would replace the callback of a pending timer, so without this check each tick
    // would build a new one for itself. The owner is null because the scheduler skips timers whose
    // owner is not running, and this one must go on across scene changes to carry the root along.
    if (!scheduler->isScheduled(key, nullptr)) {
        scheduler->schedule([this](float dt) { tick(dt); }, nullptr, 0, Scheduler::REPEAT_FOREVER,
                            0, key);
    }
}

void DesktopJavaSide::detach() {
    // Comes before the manager is looked up, so the root leaves its parent even when there is no
    // manager any more.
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
    // Does nothing if the key is not scheduled. It may also happen inside tick: the scheduler only
    // marks a timer dead and frees it after its loop.
    manager->getScheduler()->unschedule(timerKey(this), nullptr);
}

void DesktopJavaSide::tick(float dt) {
    // Runs every frame, so overlays and the banner follow to a new scene one tick after it has
    // started.
    attach();
    // A copy: AddItem may open or close overlays.
    const std::vector<RefPtr<Overlay>> overlays = _overlays;
    for (const RefPtr<Overlay>& overlay : overlays) {
        if (overlay->kind != OverlayKind::VideoAd || overlay->rewarded) {
            continue;
        }
        overlay->videoLeft -= dt;
        if (overlay->videoLeft > 0) {
            // Rounds up to whole seconds: 2.3 left shows 3, and exactly 2 shows 2.
            const int seconds = static_cast<int>(overlay->videoLeft + 0.999f);
            overlay->message = "Your reward in " + std::to_string(seconds) + " s";
            continue;
        }
        // Set before the native call, so the overlay already counts as paid whatever that call
        // sets off.
        overlay->rewarded = true;
        overlay->message = "Reward earned: one clock";
        callNative("AddItem");
    }
}

DesktopJavaSide::Overlay* DesktopJavaSide::top() const {
    return _overlays.empty() ? nullptr : _overlays.back().get();
}

bool DesktopJavaSide::onTouchBegan(const Vec2& location, int id) {
    if (Overlay* overlay = top()) {
        // Modal: every touch is the overlay's, wherever it falls.
        _pressedOverlay = overlay;
        // A touch beside the buttons stores -1 and is still claimed. One press is tracked at a
        // time; a further finger takes it over.
        _pressedButton = overlay->buttonAt(location);
        _pressedTouch = id;
        return true;
    }
    // With no overlay open, the banner claims touches on its strip, so they do not reach the
    // listeners behind it; nothing else happens on such a touch.
    return _bannerShown && getBannerRect().containsPoint(location);
}

void DesktopJavaSide::onTouchEnded(const Vec2& location, int id) {
    Overlay* overlay = _pressedOverlay;
    const int pressed = _pressedButton;
    // Cleared before the checks, so no press is left over when one of them fails.
    _pressedOverlay = nullptr;
    _pressedButton = -1;
    // A button fires only if the same touch goes up on the button where it went down and the
    // overlay is still on top. Comparing with top() comes before buttonAt, so an overlay that has
    // gone is never read.
    if (!overlay || id != _pressedTouch || overlay != top() || pressed < 0 ||
        overlay->buttonAt(location) != pressed) {
        return;
    }
    // Close first: the native's effect may open the next box.
    std::function<void()> action = overlay->buttons[static_cast<size_t>(pressed)].action;
    // The action has been copied out beforehand, since closing may destroy the overlay together
    // with its buttons.
    close(overlay);
    if (action) {
        action();
    }
}

}  // namespace ct
