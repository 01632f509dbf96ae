#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "PersonalityType.h"
#include "ZuLevelInfo.h"
#include "ct/base.h"

// The player's progress across levels: the level and personality configurations, one level
// record per level, pills, turns and the girl's attributes. Everything that outlives the
// process is in the key-value store; the getters read it afresh.
//
// The present year (kPresentLevelName) is a configured level that is never played (its page in
// the level selection only leads home), so it counts neither as unfinished nor as unvisited:
// otherwise a play-through could never end.
class ZuPlayerInfo : public ct::Ref {
  public:
    static constexpr const char* kLevelConfigFile = ZuLevelInfo::kConfigFile;
    static constexpr const char* kPersonalityConfigFile = "personalityConfigration.plist";
    static constexpr const char* kPresentLevelName = "2015";

    // Created on first use (loading both configurations and every level record), then kept
    // for the life of the process.
    static ZuPlayerInfo* getInstance();
    // Drops the instance; the next getInstance reads everything anew (tests, tools).
    static void destroyInstance();

    // Reads both configuration files, writes the first-launch defaults, loads the pills.
    void loadConfigeration();
    // Makes sure every configured level has its record.
    void loadAllLevelInfo();
    // The level's record, created on first request; null for a name the level configuration
    // does not define or whose entry is malformed (logged once).
    ZuLevelInfo* getLevelInfo(const std::string& name);

    // True when every level of the lock array is 100 % complete. An unknown level, or a lock
    // naming one, is a content error and reads as locked.
    bool isUnlock(const std::string& name);
    // Levels not done (logs each name it visits), levels not entered since their last reset;
    // both leave out the present year.
    int unfinishedLevelCount();
    int uncheckLevelCount();
    bool getIsAllTaskDone();

    // Sum over the attribute's levels: 1 for a level at 50 %, 2 at 100 %. A level name the
    // level configuration does not define is a content error and adds nothing.
    int getPersonalityValue(PersonalityType type);
    // Stores true under the status key of the present faces, body and personality.
    void updataGirlStatus();

    int getPills();
    // A rise of the count is a gift (the rating's, a video's); it waits, in memory only, for a
    // top bar to show it, so one given where no bar is on screen shows on the next one.
    void setPills(int pills);
    // Never below 0.
    void usePills(int pills);
    // The pills given since the last call.
    int takeGivenPills() { return std::exchange(_givenPills, 0); }
    int getTurn();
    // Stores turn + n and answers it.
    int turnAdd(int n);
    // Every level back to stage 0, points 0, not entered.
    void resetAllLevel();
    // One more turn, every level reset; status keys and pills remain.
    void startNewTurn();

    bool isShowComment() const { return _showComment; }
    void setShowComment(bool show) { _showComment = show; }
    bool isShowAD() const { return _showAD; }

    // Taps counted for full-screen advertisements; in memory only, shared by every user.
    static int getTouchCount() { return touch_count_ad; }
    static void addTouchCount() { ++touch_count_ad; }

    // The cached records by level name.
    [[nodiscard]] const std::map<std::string, ct::RefPtr<ZuLevelInfo>>& getLevelInfos() const {
        return _levelInfos;
    }
    [[nodiscard]] const ct::ValueMap& getLevelConfig() const { return _levelConfig; }
    [[nodiscard]] const ct::ValueMap& getPersonalityConfig() const { return _personalityConfig; }

    ZuPlayerInfo() = default;

  protected:
    ~ZuPlayerInfo() override;

  private:
    // Content errors of the configurations are logged once each, not at every question.
    void reportOnce(const char* file, const std::string& key, const std::string& what);
    // A level named by a lock array or an attribute list; logged with `file` and `key` when
    // the level configuration gives no record for it.
    ZuLevelInfo* referencedLevel(const ct::Value& name, const char* file, const std::string& key);

    ct::ValueMap _levelConfig;
    std::map<std::string, ct::RefPtr<ZuLevelInfo>> _levelInfos;
    bool _showComment = false;
    bool _showAD = true;
    ct::ValueMap _personalityConfig;
    int _pills = 0;
    int _givenPills = 0;

    // Malformed entries already reported, so that each is reported once.
    std::set<std::string, std::less<>> _reported;

    static int touch_count_ad;
};
