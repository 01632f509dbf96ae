#pragma once

#include <string>

#include "ct/base.h"

// The record of one level: its description from one entry of the level configuration, and its
// progress, which lives only in the key-value store under keys made of the level's name and a
// suffix (2012StageSaveKey, 2012CurPointSaveKey, 2012kDiveInfoKey). Every getter reads the
// store afresh and every setter writes through at once; nothing of the progress is cached.
class ZuLevelInfo : public ct::Ref {
  public:
    // The file level entries come from; content errors name it.
    static constexpr const char* kConfigFile = "levelConfigration.plist";

    // Null when the entry breaks a rule of the level entry (see initWith).
    static ZuLevelInfo* create(const std::string& name, const ct::ValueMap& entry);
    // Takes "map" (text), "lock" (level names), "times" (at least one positive integer) and
    // "LastLevelFlag" (boolean) from the entry. A missing key or a value of another kind is a
    // content error naming the file and the key (e.g. '2012.times'); the record is then not
    // built and initWith answers false.
    bool initWith(const std::string& name, const ct::ValueMap& entry);

    [[nodiscard]] virtual std::string getName() const;
    virtual void setName(const std::string& name);
    [[nodiscard]] virtual std::string getMap() const;
    virtual void setMap(const std::string& map);
    [[nodiscard]] virtual ct::ValueList getLockArray() const;
    virtual void setLockArray(const ct::ValueList& lockArray);
    [[nodiscard]] virtual ct::ValueList getTimes() const;
    virtual void setTimes(const ct::ValueList& times);

    // Stages completed, which is also the index of the stage being played.
    [[nodiscard]] int getStage() const;
    // The stored stage of another level.
    [[nodiscard]] int getStage(const std::string& name) const;
    void setStage(int stage);

    [[nodiscard]] int getStageTotalCount() const;
    // Stage total - 1 when that is above 0, else 0.
    [[nodiscard]] int getMaxStage() const;
    // The points of the last stage.
    [[nodiscard]] int getMaxPoint() const;
    // The points the current stage asks for (the last stage's once the level is done).
    [[nodiscard]] int getMaxPointInCurrentStage() const;
    // stage * 100 / max(stage total, 1), in integer division.
    [[nodiscard]] int getPercentageComplete() const;

    // Points collected in the current stage.
    [[nodiscard]] int getCurPoint() const;
    [[nodiscard]] int getCurPoint(const std::string& name) const;
    void setCurPoint(int points);
    // One point more, never beyond the maximum point in the current stage.
    void addPoint();
    [[nodiscard]] bool isCurrentStageDone() const;
    // Advances the stage and answers it; the points restart at 0 unless that was the last stage.
    int changeToNextStage();
    [[nodiscard]] bool isLevelDone() const;

    // Whether the player has entered the level since its last reset.
    [[nodiscard]] bool hasDiveInto() const;
    void diveInto();
    // Stage 0, points 0, not entered.
    void reset();

    ZuLevelInfo() = default;

  protected:
    ~ZuLevelInfo() override;

  private:
    // times[stage], with the stage clamped into the list.
    [[nodiscard]] int pointsOfStage(int stage) const;

    std::string _name;
    std::string _map;
    ct::ValueList _lockArray;
    ct::ValueList _times;
    bool _lastLevelFlag = false;
};
