/*
 * Checks one level's configuration entry, keeps it in memory, and works out the level's state from
 * it and the stored progress. A stage runs as a cycle: addPoint raises the points up to the
 * stage's maximum, then changeToNextStage moves on, until the stage number equals the number of
 * stages and the level is done. The store may hold values of any size, so arithmetic and list
 * access based on them are bounded.
 */
#include "ZuLevelInfo.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ContentSchema.h"
#include "GameConstants.h"
#include "ct/base.h"
#include "ct/storage.h"

namespace {

// These suffixes are part of the stored keys; with a changed one, progress saved so far would no
// longer be found and the level would read as new.
constexpr const char kStageSuffix[] = "StageSaveKey";
constexpr const char kCurPointSuffix[] = "CurPointSaveKey";
constexpr const char kDiveInfoSuffix[] = "kDiveInfoKey";

ct::KeyValueStore& store() {
    return *ct::KeyValueStore::getInstance();
}

// The result points at the value inside the entry, so initWith copies what it needs before
// returning.
const ct::Value* requireKey(const ct::ValueMap& entry, const std::string& prefix, const char* key,
                            ct::Value::Type expected) {
    const ct::Value& value = ct::lookup(entry, key);
    if (value.getType() == expected) {
        return &value;
    }
    ct::logContentError(ZuLevelInfo::kConfigFile, prefix + key,
                        value.isNull() ? std::string("missing, expected ") + ct::toString(expected)
                                       : std::string("expected ") + ct::toString(expected) +
                                             ", found " + ct::toString(value.getType()));
    return nullptr;
}

}  // namespace

ZuLevelInfo* ZuLevelInfo::create(const std::string& name, const ct::ValueMap& entry) {
    return ct::createAutoreleased<ZuLevelInfo>(&ZuLevelInfo::initWith, name, entry);
}

bool ZuLevelInfo::initWith(const std::string& name, const ct::ValueMap& entry) {
    // Keys in errors read as the path inside the file: "2012.times".
    const std::string prefix = name + ".";
    // All four keys are looked up before any verdict, and the lists below are checked even if
    // another key failed, so one load can report several faults.
    const ct::Value* map =
        requireKey(entry, prefix, content::kLevelMapKey, ct::Value::Type::String);
    const ct::Value* lock =
        requireKey(entry, prefix, content::kLevelLockKey, ct::Value::Type::List);
    const ct::Value* times =
        requireKey(entry, prefix, content::kLevelTimesKey, ct::Value::Type::List);
    const ct::Value* last =
        requireKey(entry, prefix, content::kLevelLastKey, ct::Value::Type::Bool);
    bool valid = map && lock && times && last;
    if (lock) {
        const ct::ValueList& names = lock->asValueList();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i].getType() != ct::Value::Type::String || names[i].asString().empty()) {
                ct::logContentError(kConfigFile,
                                    prefix + content::kLevelLockKey + "." + std::to_string(i),
                                    "expected a level name");
                valid = false;
            }
        }
    }
    if (times) {
        const ct::ValueList& points = times->asValueList();
        if (points.empty()) {
            ct::logContentError(kConfigFile, prefix + content::kLevelTimesKey,
                                "needs at least one stage");
            valid = false;
        }
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!readValue(content::kStagePoints, points[i]).ok()) {
                ct::logContentError(kConfigFile,
                                    prefix + content::kLevelTimesKey + "." + std::to_string(i),
                                    "expected a positive number of points");
                valid = false;
            }
        }
    }
    // No member is set until the whole entry has passed, so a refused record has taken nothing
    // over.
    if (!valid) {
        return false;
    }
    _name = name;
    _map = map->asString();
    _lockArray = lock->asValueList();
    _times = times->asValueList();
    _lastLevelFlag = last->asBool();
    return true;
}

ZuLevelInfo::~ZuLevelInfo() = default;

std::string ZuLevelInfo::getName() const {
    return _name;
}

// The name also forms the store keys, so after a rename the progress is read and written under the
// new name.
void ZuLevelInfo::setName(const std::string& name) {
    _name = name;
}

std::string ZuLevelInfo::getMap() const {
    return _map;
}

void ZuLevelInfo::setMap(const std::string& map) {
    _map = map;
}

ct::ValueList ZuLevelInfo::getLockArray() const {
    return _lockArray;
}

void ZuLevelInfo::setLockArray(const ct::ValueList& lockArray) {
    _lockArray = lockArray;
}

ct::ValueList ZuLevelInfo::getTimes() const {
    return _times;
}

// Skips the checks made in initWith. An empty list is still tolerated: the stage total becomes 0,
// and getMaxStage and pointsOfStage answer 0.
void ZuLevelInfo::setTimes(const ct::ValueList& times) {
    _times = times;
}

int ZuLevelInfo::getStage() const {
    return getStage(_name);
}

int ZuLevelInfo::getStage(const std::string& name) const {
    return store().getIntegerForKey(name + kStageSuffix, 0);
}

void ZuLevelInfo::setStage(int stage) {
    store().setIntegerForKey(_name + kStageSuffix, stage);
}

int ZuLevelInfo::getStageTotalCount() const {
    return static_cast<int>(_times.size());
}

int ZuLevelInfo::getMaxStage() const {
    return std::max(getStageTotalCount() - 1, 0);
}

int ZuLevelInfo::getMaxPoint() const {
    return pointsOfStage(getMaxStage());
}

// Once a level of three stages is done, its stage is 3; min(3, 2) picks index 2, so the last
// stage's points still answer.
int ZuLevelInfo::getMaxPointInCurrentStage() const {
    return pointsOfStage(std::min(getStage(), getMaxStage()));
}

// With three stages the answers run 0, 33, 66 and 100, so 99 is passed only by finishing them all.
// A stored stage beyond the total gives more than 100: stage 3 of 2 is 150.
int ZuLevelInfo::getPercentageComplete() const {
    // In 64 bits: a stored stage far out of range must not overflow (the store can hold any).
    const int64_t percentage =
        static_cast<int64_t>(getStage()) * 100 / std::max(getStageTotalCount(), 1);
    return static_cast<int>(std::clamp<int64_t>(percentage, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

int ZuLevelInfo::getCurPoint() const {
    return getCurPoint(_name);
}

int ZuLevelInfo::getCurPoint(const std::string& name) const {
    return store().getIntegerForKey(name + kCurPointSuffix, 0);
}

void ZuLevelInfo::setCurPoint(int points) {
    store().setIntegerForKey(_name + kCurPointSuffix, points);
}

void ZuLevelInfo::addPoint() {
    const int maximum = getMaxPointInCurrentStage();
    const int points = getCurPoint();
    if (points < maximum) {
        setCurPoint(points + 1);
    }
}

bool ZuLevelInfo::isCurrentStageDone() const {
    return getCurPoint() >= getMaxPointInCurrentStage();
}

int ZuLevelInfo::changeToNextStage() {
    const int stored = getStage();
    // At the largest int the stage stays put, because adding one would be undefined signed
    // overflow.
    const int stage = stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
    setStage(stage);
    // In a level of two stages, going from 0 to 1 clears the points, as 1 < 2. Going from 1 to 2
    // keeps them, so a level finished by its points still reads as full in isCurrentStageDone.
    if (stage < getStageTotalCount()) {
        setCurPoint(0);
    }
    return stage;
}

bool ZuLevelInfo::isLevelDone() const {
    return getStage() >= getStageTotalCount();
}

bool ZuLevelInfo::hasDiveInto() const {
    return store().getBoolForKey(_name + kDiveInfoSuffix, false);
}

void ZuLevelInfo::diveInto() {
    store().setBoolForKey(_name + kDiveInfoSuffix, true);
}

void ZuLevelInfo::reset() {
    setStage(0);
    setCurPoint(0);
    store().setBoolForKey(_name + kDiveInfoSuffix, false);
}

int ZuLevelInfo::pointsOfStage(int stage) const {
    // A negative stored stage (out of range, used as it is) reads the first stage.
    if (_times.empty()) {
        return 0;
    }
    // The clamp comes before the conversion: -1 becomes 0, where converting it directly to size_t
    // would give a huge index, and stage 5 of three stages becomes 2. The range is valid because
    // getMaxStage is at least 0.
    const auto index = static_cast<std::size_t>(std::clamp(stage, 0, getMaxStage()));
    return _times[index].asInt();
}
