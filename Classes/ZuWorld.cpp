/*
 * Runs the play field of a level. Loading reads the settings first, then builds the background,
 * the walking zone, the characters, the spawn timer and the touch counter from them. A tap on a
 * character sends the main character to it, and the status of the tapped one on arrival decides
 * between punch and kick; a kicked character flies off, is collected and is reported to the
 * delegate. The main character's status and the dispatcher's enabled flag gate the next tap, so
 * each path that blocks input relies on a later timer or animation frame to open it again.
 */
#include "ZuWorld.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "ContentHelpers.h"
#include "GoogleAD_CXX.h"
#include "ZuPlayerInfo.h"
#include "ct/actions.h"
#include "ct/audio.h"
#include "ct/base.h"
#include "ct/events.h"
#include "ct/platform.h"
#include "ct/storage.h"
#include "ct/ui.h"

namespace {

constexpr const char kBackgroundKey[] = "background";
constexpr const char kBgmKey[] = "bgm";
constexpr const char kSubCharacterKey[] = "subCharacter";
constexpr const char kTitleKey[] = "title";
constexpr const char kMessageKey[] = "message";
constexpr const char kIntroduceKey[] = "introduce";
// Looked up in the key-value store, unlike the keys above, which belong to the world settings.
constexpr const char kFiveSwitchKey[] = "FiveSwitch";

// This dispatcher belongs to the scene manager, not to the world: disabling it also stops the
// events of everything else registered there.
ct::EventDispatcher* eventDispatcher() {
    return ct::SceneManager::getInstance()->getEventDispatcher();
}

// A character's picture popping in: from small and clear to its own size and look, a little
// past its size on the way. It keeps the facing the render gives the picture each frame
// (updates run before actions), and leaves the picture exactly as it found it.
class PopIn final : public ct::ActionInterval {
  public:
    static PopIn* create(double duration) { return ct::createAutoreleased<PopIn>(duration); }
    bool init(double duration) { return initWithDuration(duration); }

    void startWithTarget(ct::Node* target) override {
        ActionInterval::startWithTarget(target);
        // The sign of the x scale is the facing, so just the size is kept; show() takes the sign
        // afresh from the picture.
        _scaleX = std::fabs(target->getScaleX());
        _scaleY = target->getScaleY();
        _opacity = target->getOpacity();
        _cascade = target->isCascadeOpacityEnabled();
        // The picture's poses are its children: they fade with it.
        target->setCascadeOpacityEnabled(true);
        _restored = false;
    }
    // Also covers a pop-in cut short: show(1) puts the picture's own look back. It needs _target,
    // so it runs before the base class's stop, and after a normal finish _restored makes it do
    // nothing.
    void stop() override {
        if (_target != nullptr) {
            show(1);
        }
        ActionInterval::stop();
    }

  protected:
    void update(float t) override { show(t); }

  private:
    // The "back" ease out: 0 at 0, about 1.1 at 0.6, 1 at 1.
    static float easeOutBack(float t) {
        constexpr float c1 = 1.70158f;
        constexpr float c3 = c1 + 1;
        const float u = t - 1;
        return 1 + c3 * u * u * u + c1 * u * u;
    }
    void show(float t) {
        if (_restored) {
            return;
        }
        // The last step writes the saved values themselves instead of computed ones, so no
        // rounding is left in the scale or opacity. From then on the picture is left alone, even
        // if another update follows.
        if (t >= 1) {
            _target->setScaleX(std::copysign(_scaleX, _target->getScaleX()));
            _target->setScaleY(_scaleY);
            _target->setOpacity(_opacity);
            _target->setCascadeOpacityEnabled(_cascade);
            _restored = true;
            return;
        }
        // The eased value runs from the start scale to 1: at t = 0 the scale is 0.3, at t = 0.6 it
        // is 0.3 + 0.7 * 1.099, about 1.07, and at the end 1.
        const float scale =
            ZuWorld::kEntranceStartScale + (1 - ZuWorld::kEntranceStartScale) * easeOutBack(t);
        _target->setScaleX(std::copysign(_scaleX * scale, _target->getScaleX()));
        _target->setScaleY(_scaleY * scale);
        // Opacity is full from half time on: an opacity of 255 is 127 at t = 0.25 and 255 from t =
        // 0.5. The min keeps the product within uint8_t.
        _target->setOpacity(static_cast<uint8_t>(_opacity * std::min(1.0f, 2 * t)));
    }

    float _scaleX = 1;
    float _scaleY = 1;
    uint8_t _opacity = 255;
    bool _cascade = false;
    bool _restored = false;
};

}  // namespace

ZuWorld* ZuWorld::create() {
    return ct::createAutoreleased<ZuWorld>();
}

bool ZuWorld::init() {
    return Layer::init();
}

// The listener's callback captures this world and the dispatcher holds the listener too, so it
// must be removed here or a later touch would call into a destroyed world.
ZuWorld::~ZuWorld() {
    _mainCharacter = nullptr;
    _touchedItem = nullptr;
    _delegate = nullptr;
    _levelInfo.reset();
    _items.clear();
    removeAdListener();
}

// No level info is set on this path, so getLevelInfo() stays null.
ct::Scene* ZuWorld::Scene(const std::string& plistName) {
    ct::Scene* scene = ct::Scene::create();
    ZuWorld* world = ZuWorld::create();
    world->loadWithPlist(plistName);
    scene->addChild(world);
    return scene;
}

// Without level info the world loads with an empty file name.
void ZuWorld::loadWithLevelInfo(ZuLevelInfo* levelInfo) {
    setLevelInfo(levelInfo);
    loadWithPlist(levelInfo != nullptr ? levelInfo->getMap() : std::string());
}

// The settings come first because the later steps read them, and the zone is set before the
// characters, which get a pointer to this world and can ask for it. Loading again is allowed: the
// steps replace the old background, characters, timer and listener instead of adding to them.
void ZuWorld::loadWithPlist(const std::string& plistName) {
    _collectCount = 0;
    updateSetting(plistName);
    updateBackgroundWith();
    setupMoveZone();
    setupDefaultTouchItems();
    setupMainCharacter();
    addTouchItemAfter(getAddTouchItemInterval());
    addAdListener();
}

void ZuWorld::updateSetting(const std::string& plistName) {
    // Kept after loading because later lookups, such as getContent(), name the file in their
    // errors.
    _settingsFile = plistName;
    loadConfig(_settings, plistName);
    const auto read = [this](const auto& rule) {
        return readChecked(rule, ct::lookup(_settings, rule.key), _settingsFile, rule.key);
    };
    _countDefault = read(content::kCountDefault);
    _countMax = read(content::kCountMax);
    _interval = read(content::kSpawnInterval);
    _date = read(content::kWorldDate);
}

void ZuWorld::updateBackgroundWith() {
    removeChildByTag(kBackgroundTag, true);
    if (ct::ui::ImageView* background = ct::ui::ImageView::create(getBackgroundName())) {
        addChild(background);
        background->setTag(kBackgroundTag);
        background->setAnchorPoint(ct::Vec2(0, 0));
        background->setPosition(ct::Vec2(0, 0));
    }
    // Required: without it the level plays in silence (and says which file lacks it).
    const ct::Value* bgm = ct::require(_settings, kBgmKey, _settingsFile, ct::Value::Type::String);
    if (bgm == nullptr) {
        return;
    }
    ct::AudioEngine* audio = ct::AudioEngine::getInstance();
    audio->preloadBackgroundMusic(bgm->asString());
    audio->playBackgroundMusic(bgm->asString(), true);
}

void ZuWorld::setupMoveZone() {
    const ct::Size size = ct::SceneManager::getInstance()->getWinSize();
    const float height = std::min(size.height, kPlayZoneScreenHeight);
    // On a screen 1136 high the zone is 1136 - 150 - 300 = 686 high, from y 150 to 836. A taller
    // screen gives the same zone, and one 960 high gives 510. The width is not capped.
    _moveZone = ct::Rect(0, kPlayZoneBottom, size.width, height - kPlayZoneBottom - kPlayZoneTop);
}

void ZuWorld::setupDefaultTouchItems() {
    for (const ct::RefPtr<ZuTouchItem>& item : _items) {
        item->removeFromParent();
    }
    _items.clear();
    // It may point to one of the characters just released.
    _touchedItem = nullptr;
    addTouchItemCount(getDefaultTouchItemCount());
}

void ZuWorld::setupMainCharacter() {
    // A second load must not leave the old main character walking about.
    if (_mainCharacter != nullptr) {
        _mainCharacter->removeFromParent();
        _mainCharacter = nullptr;
    }
    // If creation fails, _mainCharacter stays null, and the handlers for taps and arrivals then do
    // nothing.
    ZuTouchItem* main = ZuTouchItem::create(kMainCharacterFile, this);
    if (main == nullptr) {
        return;
    }
    // The world's child list is what keeps the main character alive, since _mainCharacter is a
    // plain pointer.
    addChild(main);
    main->setAnchorPoint(ct::Vec2(0, 0));
    main->setPosition(ct::Vec2(0, 0));
    main->setDelegate(this);
    _mainCharacter = main;
}

void ZuWorld::addTouchItemAfter(float interval) {
    // Dropping the old timer first leaves one spawn timer, with the new interval, after a reload.
    unschedule(kSpawnScheduleKey);
    schedule([this](float dt) { addTouchItemSchedule(dt); }, interval, kSpawnScheduleKey);
}

// May add fewer than `count`, as a character that cannot be created is skipped. Newcomers go to
// the end of _items, which loadMaxItem() relies on to find them.
void ZuWorld::addTouchItemCount(int count) {
    for (int i = 0; i < count; ++i) {
        ZuTouchItem* item = ZuTouchItem::create(getSubCharacterName(), this);
        if (item == nullptr) {
            continue;
        }
        addChild(item);
        item->setAnchorPoint(ct::Vec2(0, 0));
        item->setPosition(ct::Vec2(0, 0));
        item->setDelegate(this);
        _items.emplace_back(item);
    }
}

void ZuWorld::addTouchItemSchedule(float dt) {
    (void)dt;
    // A full field skips this turn; the timer keeps running and fills the gap on a later one.
    if (getCurrentItemCount() < getMaxTouchItemCount()) {
        addTouchItemCount(1);
    }
}

void ZuWorld::loadMaxItem() {
    const std::size_t before = _items.size();
    // With a maximum of 10 and 7 present, 3 are added, at indices 7 to 9. The max with 0 covers a
    // field that is already full, which still gets the flash.
    addTouchItemCount(std::max(0, getMaxTouchItemCount() - getCurrentItemCount()));
    flashField();
    for (std::size_t i = before; i < _items.size(); ++i) {
        if (ct::Node* picture = _items[i]->getRender()->getRootNode()) {
            // Placed before the pop-in starts, so the ring is measured on the picture at its own
            // size.
            spreadRing(picture);
            PopIn* pop = PopIn::create(kEntranceSeconds);
            pop->setTag(kEntranceTag);
            picture->runAction(pop);
        }
    }
}

void ZuWorld::spreadRing(const ct::Node* picture) {
    // The character node stays at the world's origin, so its picture's box is in world points.
    const ct::Rect box = picture->getBoundingBox();
    constexpr int kCorners = 32;
    std::vector<ct::Vec2> points;
    points.reserve(kCorners);
    // The 32 corners lie 11.25 degrees apart on an ellipse 48 points wide and 48 * 0.35 = 16.8
    // high to each side of its centre.
    for (int i = 0; i < kCorners; ++i) {
        const double a = 2 * std::numbers::pi * i / kCorners;
        points.emplace_back(
            static_cast<float>(kRefillRingRadius * std::cos(a)),
            static_cast<float>(kRefillRingRadius * kRefillRingFlatten * std::sin(a)));
    }
    ct::ShapeNode* ring = ct::ShapeNode::create();
    ring->drawPolygon(points, ct::Color4F{0, 0, 0, 0}, kRefillRingWidth, kRefillRingColor);
    ring->setName(kRefillRingName);
    ring->setPosition(ct::Vec2(box.getMidX(), box.getMinY()));
    // The ring grows from 0.3 of its size, a half width of 14.4, to the full 48 while it fades,
    // then removes itself.
    ring->setScale(kEntranceStartScale);
    addChild(ring, kRefillRingZOrder);
    ring->runAction(
        ct::Sequence::create({ct::Spawn::create({ct::ScaleTo::create(kRefillFlashSeconds, 1.0f),
                                                 ct::FadeOut::create(kRefillFlashSeconds)}),
                              ct::CallFunc::create([ring] { ring->removeFromParent(); })}));
}

void ZuWorld::flashField() {
    // A refill during the last one's flash starts it again.
    removeChildByName(kRefillFlashName);
    ct::ColorLayer* flash = ct::ColorLayer::create(kRefillFlashColor);
    flash->setName(kRefillFlashName);
    addChild(flash, kRefillFlashZOrder);
    flash->runAction(
        ct::Sequence::create({ct::FadeOut::create(kRefillFlashSeconds),
                              ct::CallFunc::create([flash] { flash->removeFromParent(); })}));
}

// Taps count while the main character stands or punches. Accepting the punch lets a second tap
// send it off as soon as the "punch" frame has enabled events again, without waiting for the punch
// timer.
void ZuWorld::ZuTouchItemTouchEvent(ZuTouchItem* item, int32_t status) {
    if (_mainCharacter == nullptr) {
        return;
    }
    const int32_t mainStatus = _mainCharacter->getCurrentStatus();
    if (mainStatus != TouchItemStatusStop && mainStatus != TouchItemStatusPunch) {
        return;  // the main character is walking or kicking
    }
    _touchedItem = item;
    if (status == TouchItemStatusWalking || status == TouchItemStatusStop) {
        _mainCharacter->changeStatus(TouchItemStatusWalking);
        _mainCharacter->moveToTouchItem(_touchedItem);
    }
    ct::log("ZuWorld::ZuTouchItemTouchEvent %d", status);
}

// The item's status tells the first visit from the second: walking (2) becomes stop (3) with a
// punch, and stop becomes move out (4) with a kick. Any other status is ignored.
void ZuWorld::ZuTouchItemMoveToTouchItem(ZuTouchItem* item) {
    if (item == nullptr || _mainCharacter == nullptr) {
        return;
    }
    switch (item->getCurrentStatus()) {
        case TouchItemStatusWalking:
            item->changeStatus(TouchItemStatusStop);
            _mainCharacter->changeStatus(TouchItemStatusPunch);
            // Input is blocked while the punch lands. The "punch" frame event opens it again, and
            // the timer below does so after two seconds if that frame is not reached.
            eventDispatcher()->setEnabled(false);
            schedule([this](float dt) { changeMainCharacterToStop(dt); }, kPunchDuration,
                     kPunchTimerKey);
            break;
        case TouchItemStatusStop:
            // A punch timer still pending would put the main character back to stop in the middle
            // of the kick.
            unschedule(kPunchTimerKey);
            item->changeStatus(TouchItemStatusMoveOut);
            _mainCharacter->changeStatus(TouchItemStatusKick);
            // The flight starts once both characters really hold their new status, and it takes
            // the direction the main character faces.
            if (_mainCharacter->getCurrentStatus() == TouchItemStatusKick &&
                _touchedItem != nullptr &&
                _touchedItem->getCurrentStatus() == TouchItemStatusMoveOut) {
                _touchedItem->moveOutOfScreen(_mainCharacter->getFaceDirection());
            }
            break;
        default:
            break;
    }
}

void ZuWorld::changeMainCharacterToStop(float dt) {
    (void)dt;
    // Makes the repeating schedule fire once per punch.
    unschedule(kPunchTimerKey);
    if (_mainCharacter != nullptr) {
        _mainCharacter->changeStatus(TouchItemStatusStop);
    }
    // Done even without a main character, since otherwise input would stay blocked.
    eventDispatcher()->setEnabled(true);
}

void ZuWorld::ZuTouchItemFrameEvent(ZuTouchItem* item, const std::string& name) {
    (void)item;
    // Input opens here, but the status stays at punch until the timer or a new tap changes it.
    if (name == "punch") {
        eventDispatcher()->setEnabled(true);
    } else if (name == "kickEnd") {
        if (_mainCharacter != nullptr) {
            // Taps are refused during a kick, so this return to stop is what lets the next one
            // through.
            _mainCharacter->changeStatus(TouchItemStatusStop);
        }
    }
}

void ZuWorld::ZuTouchItemMoveOutOfScreen(ZuTouchItem* item) {
    whenCollectTouchItem(item);
}

void ZuWorld::whenCollectTouchItem(ZuTouchItem* item) {
    if (item == nullptr) {
        return;
    }
    // The item is inside its own update: keep it whole until the report has returned.
    const ct::RefPtr<ZuTouchItem> keep = item;
    const auto found = std::find(_items.begin(), _items.end(), keep);
    if (found == _items.end()) {
        return;  // not one of ours, or already collected: report each character once
    }
    // The character leaves the list and the count goes up before the delegate is told, so the
    // delegate sees the new numbers when it asks the world.
    _items.erase(found);
    item->removeFromParent();
    if (_touchedItem == item) {
        _touchedItem = nullptr;
    }
    ++_collectCount;
    if (_delegate != nullptr) {
        _delegate->onEventCollectTouchItem(item);
    }
}

void ZuWorld::addAdListener() {
    removeAdListener();
    ct::TouchListener* listener = ct::TouchListener::create();
    // Touches must go on to the characters, as this listener merely counts them.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [](ct::Touch*, ct::Event*) { return true; };
    // Counting at the end gives one count per touch, however far it moved.
    listener->onTouchEnded = [this](ct::Touch*, ct::Event*) { countAdTouch(); };
    eventDispatcher()->addEventListenerWithFixedPriority(listener, kAdListenerPriority);
    _adTouchListener = listener;
}

void ZuWorld::removeAdListener() {
    if (!_adTouchListener) {
        return;
    }
    // The scene manager may already be gone when the world is destroyed; peekInstance() then gives
    // null and just our own reference is dropped.
    if (ct::SceneManager* manager = ct::SceneManager::peekInstance()) {
        manager->getEventDispatcher()->removeEventListener(_adTouchListener);
    }
    _adTouchListener.reset();
}

void ZuWorld::countAdTouch() {
    ZuPlayerInfo::addTouchCount();
    // The touch is added before the test, so a total of 200 passes and 201 does not. The switch
    // reads as off when it was not stored, so no advertisement is shown then.
    if (ZuPlayerInfo::getTouchCount() % kAdTouchPeriod == 0 &&
        ct::KeyValueStore::getInstance()->getBoolForKey(kFiveSwitchKey, false)) {
        GoogleAD_CXX::showAD();
    }
}

void ZuWorld::describeProps(ct::ValueMap& props) const {
    props["collectCount"] = _collectCount;
    props["itemCount"] = getCurrentItemCount();
}

std::string ZuWorld::getBackgroundName() const {
    return ct::lookup(_settings, kBackgroundKey).asString();
}

std::string ZuWorld::getTitle() const {
    return ct::lookup(_settings, kTitleKey).asString();
}

std::string ZuWorld::getSubCharacterName() const {
    return ct::lookup(_settings, kSubCharacterKey).asString();
}

int ZuWorld::getDefaultTouchItemCount() const {
    return _countDefault;
}

int ZuWorld::getMaxTouchItemCount() const {
    return _countMax;
}

int ZuWorld::getDate() const {
    return _date;
}

// The pages are a required entry: a missing one, or one that is not a map, goes through
// ct::require with the file name, and the caller gets an empty map.
ct::ValueMap ZuWorld::getContent() const {
    const ct::Value* pages =
        ct::require(_settings, kIntroduceKey, _settingsFile, ct::Value::Type::Map);
    return pages != nullptr ? pages->asValueMap() : ct::ValueMap{};
}

std::string ZuWorld::getMessage() const {
    return ct::lookup(_settings, kMessageKey).asString();
}

float ZuWorld::getAddTouchItemInterval() const {
    return _interval;
}
