#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ContentSchema.h"
#include "ZuLevelInfo.h"
#include "ZuTouchItem.h"
#include "ct/base.h"
#include "ct/scene.h"

namespace ct {
class TouchListener;
}  // namespace ct

// How the world reports a collected character (the game scene implements it).
class ZuWorldDelegate {
  public:
    virtual ~ZuWorldDelegate() = default;
    // Once for each character that has left the field.
    virtual void onEventCollectTouchItem(ZuTouchItem* item) { (void)item; }
};

// The play field of a level: its background and music, the wandering characters and the main
// character, spawning over time, and the tap -> walk -> punch -> tap -> walk -> kick -> collect
// sequence. It also counts every touch on the screen for the full-screen advertisement.
class ZuWorld : public ct::Layer, public ZuTouchItemTouchDelegate {
  public:
    static constexpr int kBackgroundTag = 2220;
    static constexpr const char* kMainCharacterFile = "mainChara.plist";
    static constexpr float kPunchDuration = 2.0f;
    static constexpr int kAdTouchPeriod = 100;
    static constexpr float kPlayZoneBottom = 150;
    static constexpr float kPlayZoneTop = 300;
    // The screen height the zone's top is measured from at most (the design's): a taller
    // screen shows the year's place above the street, where nobody walks.
    static constexpr float kPlayZoneScreenHeight = 1136;
    static constexpr int kAdListenerPriority = -1;
    static constexpr const char* kPunchTimerKey = "changeMainCharacterToStop";
    static constexpr const char* kSpawnScheduleKey = "addTouchItemSchedule";

    static ZuWorld* create();
    bool init() override;
    ~ZuWorld() override;

    // A scene holding a world loaded from `plistName` (the desktop runner starts a level so).
    static ct::Scene* Scene(const std::string& plistName);

    void loadWithLevelInfo(ZuLevelInfo* levelInfo);
    void loadWithPlist(const std::string& plistName);
    // Fills the field up to "countMax" at once, and shows it: the ground flashes and each
    // character it brings pops in.
    void loadMaxItem();
    static constexpr const char* kRefillFlashName = "Refill_Flash";
    static constexpr ct::Color4B kRefillFlashColor{255, 250, 225, 170};
    static constexpr double kRefillFlashSeconds = 0.4;
    // Above the background, below every character (their z-order is 1500 less their height).
    static constexpr int kRefillFlashZOrder = 1;
    // A ring spreads on the ground from each newcomer's feet as it pops in.
    static constexpr const char* kRefillRingName = "Refill_Ring";
    static constexpr ct::Color4F kRefillRingColor{0.25f, 0.85f, 0.95f, 1.0f};
    static constexpr float kRefillRingRadius = 48;
    static constexpr float kRefillRingFlatten = 0.35f;  // seen from above at a slant
    static constexpr float kRefillRingWidth = 5;
    static constexpr int kRefillRingZOrder = 2;
    // The pop-in runs on the character's picture under this tag.
    static constexpr int kEntranceTag = 2221;
    static constexpr double kEntranceSeconds = 0.35;
    static constexpr float kEntranceStartScale = 0.3f;

    [[nodiscard]] ct::Rect getMoveZone() const { return _moveZone; }
    [[nodiscard]] int getCurrentItemCount() const { return static_cast<int>(_items.size()); }
    [[nodiscard]] ZuTouchItem* getMainCharacter() const { return _mainCharacter; }
    [[nodiscard]] ZuTouchItem* getTouchedItem() const { return _touchedItem; }
    [[nodiscard]] const std::vector<ct::RefPtr<ZuTouchItem>>& getItems() const { return _items; }
    [[nodiscard]] ct::TouchListener* getAdTouchListener() const { return _adTouchListener; }
    // For inspection: collectCount and itemCount.
    void describeProps(ct::ValueMap& props) const override;

    // The numbers of the world settings are checked once, as the settings are loaded: one of the
    // wrong kind, absent or out of range is a content error naming the file and key, and reads
    // as the default below (the settings of most levels).
    // The rules are content::kCountDefault, kCountMax, kSpawnInterval and kWorldDate.
    static constexpr int kMaxTouchItemLimit = content::kMaxTouchItemLimit;
    static constexpr int kDefaultCountDefault = content::kCountDefault.fallback;
    static constexpr int kDefaultCountMax = content::kCountMax.fallback;
    static constexpr float kDefaultInterval = content::kSpawnInterval.fallback;
    static constexpr int kDefaultDate = content::kWorldDate.fallback;

    // Readers of the world settings.
    [[nodiscard]] std::string getBackgroundName() const;
    [[nodiscard]] std::string getTitle() const;
    [[nodiscard]] std::string getSubCharacterName() const;
    [[nodiscard]] int getDefaultTouchItemCount() const;
    [[nodiscard]] int getMaxTouchItemCount() const;
    [[nodiscard]] int getDate() const;
    [[nodiscard]] ct::ValueMap getContent() const;
    [[nodiscard]] std::string getMessage() const;
    [[nodiscard]] float getAddTouchItemInterval() const;

    void ZuTouchItemTouchEvent(ZuTouchItem* item, int32_t status) override;
    void ZuTouchItemMoveToTouchItem(ZuTouchItem* item) override;
    void ZuTouchItemFrameEvent(ZuTouchItem* item, const std::string& name) override;
    void ZuTouchItemMoveOutOfScreen(ZuTouchItem* item) override;

    [[nodiscard]] virtual int32_t getCollectCount() const { return _collectCount; }
    virtual void setCollectCount(int32_t count) { _collectCount = count; }
    [[nodiscard]] virtual ZuWorldDelegate* getDelegate() const { return _delegate; }
    virtual void setDelegate(ZuWorldDelegate* delegate) { _delegate = delegate; }
    [[nodiscard]] virtual ZuLevelInfo* getLevelInfo() const { return _levelInfo; }
    virtual void setLevelInfo(ZuLevelInfo* levelInfo) { _levelInfo = levelInfo; }
    [[nodiscard]] virtual std::string getBGM() const { return _bgm; }
    virtual void setBGM(const std::string& bgm) { _bgm = bgm; }

    // The steps of loading and of the play, in the order they run.
    void updateSetting(const std::string& plistName);
    void updateBackgroundWith();
    void setupMoveZone();
    void setupDefaultTouchItems();
    void setupMainCharacter();
    void addTouchItemAfter(float interval);
    void addTouchItemCount(int count);
    void addTouchItemSchedule(float dt);
    void changeMainCharacterToStop(float dt);
    void whenCollectTouchItem(ZuTouchItem* item);
    void addAdListener();

  private:
    void flashField();
    void spreadRing(const ct::Node* picture);
    void removeAdListener();
    void countAdTouch();

    ct::Rect _moveZone;
    ZuTouchItem* _mainCharacter = nullptr;  // not owned: our child
    ZuTouchItem* _touchedItem = nullptr;    // not owned
    ct::ValueMap _settings;
    std::string _settingsFile;
    int _countDefault = kDefaultCountDefault;
    int _countMax = kDefaultCountMax;
    float _interval = kDefaultInterval;
    int _date = kDefaultDate;
    std::vector<ct::RefPtr<ZuTouchItem>> _items;
    int32_t _collectCount = 0;
    ZuWorldDelegate* _delegate = nullptr;  // not owned: the game scene
    ct::RefPtr<ZuLevelInfo> _levelInfo;
    std::string _bgm;
    // Registered with the event dispatcher, which holds it too.
    ct::RefPtr<ct::TouchListener> _adTouchListener;
};
