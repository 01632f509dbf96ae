/*
 * Holds the player's state as one shared object: a cached record per usable level, the personality
 * configuration, and the pills and turn kept in the store. The first getInstance loads both
 * configurations and then builds the level records, in that order, since the records come from the
 * loaded entries. The questions over all levels walk that cache, and faults found in entries are
 * remembered in _reported so that repeated calls do not log them again.
 */
#include "ZuPlayerInfo.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ContentHelpers.h"
#include "GameConstants.h"
#include "ct/base.h"
#include "ct/storage.h"

namespace {

// Set to true once the starting values are stored, so a true value means the first load is over.
constexpr const char kIsFirstLoadKey[] = "kIsFirstLoad";
constexpr const char kDefaultPillsKey[] = "kKeyDefaultPills";
constexpr const char kTurnNumberKey[] = "kKeyTurnNumber";

ct::KeyValueStore& store() {
    return *ct::KeyValueStore::getInstance();
}

ZuPlayerInfo* gInstance = nullptr;

// Sums of stored counts, which the store may hold at any size, kept inside int.
int clampedSum(int a, int64_t b) {
    return static_cast<int>(std::clamp<int64_t>(a + b, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

int ZuPlayerInfo::touch_count_ad = 0;

ZuPlayerInfo* ZuPlayerInfo::getInstance() {
    if (!gInstance) {
        // gInstance is set before loading, so a getInstance call made during the load would return
        // this object instead of building a second one.
        gInstance = new ZuPlayerInfo();
        gInstance->loadConfigeration();
        gInstance->loadAllLevelInfo();
    }
    return gInstance;
}

void ZuPlayerInfo::destroyInstance() {
    if (gInstance) {
        std::exchange(gInstance, nullptr)->release();
    }
}

ZuPlayerInfo::~ZuPlayerInfo() = default;

void ZuPlayerInfo::loadConfigeration() {
    loadConfig(_levelConfig, kLevelConfigFile);
    loadConfig(_personalityConfig, kPersonalityConfigFile);
    if (!store().getBoolForKey(kIsFirstLoadKey, false)) {
        store().setBoolForKey(kIsFirstLoadKey, true);
        store().setIntegerForKey(kDefaultPillsKey, 1);
        store().setIntegerForKey(kTurnNumberKey, 0);
    }
    _pills = store().getIntegerForKey(kDefaultPillsKey, 0);
}

// Called for its side effect: getLevelInfo fills the cache that the counting and resetting methods
// walk. Entries with faults leave no record there.
void ZuPlayerInfo::loadAllLevelInfo() {
    for (const auto& [name, entry] : _levelConfig) {
        getLevelInfo(name);
    }
}

// Looks in the cache, then builds the record from the configuration. Unknown and malformed levels
// both answer null; a malformed one is remembered, so it is not parsed and logged again.
ZuLevelInfo* ZuPlayerInfo::getLevelInfo(const std::string& name) {
    if (auto cached = _levelInfos.find(name); cached != _levelInfos.end()) {
        return cached->second.get();
    }
    const auto entry = _levelConfig.find(name);
    if (entry == _levelConfig.end()) {
        return nullptr;
    }
    const std::string malformedKey = "level " + name;
    if (_reported.contains(malformedKey)) {
        return nullptr;
    }
    if (entry->second.getType() != ct::Value::Type::Map) {
        reportOnce(kLevelConfigFile, name,
                   std::string("expected a level entry (dict), found ") +
                       ct::toString(entry->second.getType()));
        _reported.insert(malformedKey);
        return nullptr;
    }
    ZuLevelInfo* info = ZuLevelInfo::create(name, entry->second.asValueMap());
    if (!info) {
        // ZuLevelInfo has named the key; remember the level so that it is not logged again.
        _reported.insert(malformedKey);
        return nullptr;
    }
    _levelInfos.emplace(name, info);
    return info;
}

// Unlocked when each level in the lock list stands at 100 percent or more; an empty list unlocks
// at once. A gate that cannot be resolved keeps the level locked.
bool ZuPlayerInfo::isUnlock(const std::string& name) {
    ZuLevelInfo* info = getLevelInfo(name);
    if (!info) {
        reportOnce(kLevelConfigFile, name, "no usable level of this name; it reads as locked");
        return false;
    }
    const ct::ValueList locks = info->getLockArray();
    for (std::size_t i = 0; i < locks.size(); ++i) {
        ZuLevelInfo* gate =
            referencedLevel(locks[i], kLevelConfigFile, name + ".lock." + std::to_string(i));
        if (!gate || gate->getPercentageComplete() <= 99) {
            return false;
        }
    }
    return true;
}

int ZuPlayerInfo::unfinishedLevelCount() {
    int count = 0;
    for (const auto& [name, info] : _levelInfos) {
        if (name == kPresentLevelName) {
            continue;
        }
        ct::log("%s", name.c_str());
        count += !info->isLevelDone();
    }
    return count;
}

int ZuPlayerInfo::uncheckLevelCount() {
    int count = 0;
    for (const auto& [name, info] : _levelInfos) {
        if (name != kPresentLevelName) {
            count += !info->hasDiveInto();
        }
    }
    return count;
}

// Levels refused while loading are not in the cache, so a broken entry does not keep the
// play-through from ending.
bool ZuPlayerInfo::getIsAllTaskDone() {
    return unfinishedLevelCount() < 1;
}

// Adds 1 for a level at exactly 50 percent and 2 for one at exactly 100, so levels at 50, 100 and
// 33 score 1 + 2 + 0 = 3. A level of three stages goes 33, 66, 100 and skips the single point.
int ZuPlayerInfo::getPersonalityValue(PersonalityType type) {
    const char* key = getPersonalityKey(type);
    const ct::Value& list = ct::lookup(_personalityConfig, key);
    if (list.isNull()) {
        return 0;
    }
    if (list.getType() != ct::Value::Type::List) {
        reportOnce(
            kPersonalityConfigFile, key,
            std::string("expected an array of level names, found ") + ct::toString(list.getType()));
        return 0;
    }
    int value = 0;
    const ct::ValueList& names = list.asValueList();
    for (std::size_t i = 0; i < names.size(); ++i) {
        ZuLevelInfo* info =
            referencedLevel(names[i], kPersonalityConfigFile, key + ("." + std::to_string(i)));
        if (!info) {
            continue;
        }
        const int percentage = info->getPercentageComplete();
        if (percentage == 50) {
            value += 1;
        } else if (percentage == 100) {
            value += 2;
        }
    }
    return value;
}

// Marks the combination of the three current scores as reached. The flag is only ever set here, so
// combinations reached earlier stay marked, also after resetAllLevel.
void ZuPlayerInfo::updataGirlStatus() {
    const int faces = getPersonalityValue(PersonalityTypeFaces);
    const int body = getPersonalityValue(PersonalityTypeBody);
    const int personality = getPersonalityValue(PersonalityTypePersonality);
    store().setBoolForKey(getStatusString(faces, body, personality), true);
}

int ZuPlayerInfo::getPills() {
    _pills = store().getIntegerForKey(kDefaultPillsKey, 0);
    return _pills;
}

// _givenPills sums the increases only: going from 1 to 4 adds 3, and using pills later takes
// nothing off.
void ZuPlayerInfo::setPills(int pills) {
    const int before = store().getIntegerForKey(kDefaultPillsKey, 0);
    if (pills > before) {
        _givenPills = clampedSum(_givenPills, static_cast<int64_t>(pills) - before);
    }
    _pills = pills;
    store().setIntegerForKey(kDefaultPillsKey, _pills);
}

// The negation is done in 64 bits, as the smallest int has no positive counterpart. Using 2 pills
// out of 1 gives -1, which is stored as 0.
void ZuPlayerInfo::usePills(int pills) {
    setPills(std::max(clampedSum(getPills(), -static_cast<int64_t>(pills)), 0));
}

int ZuPlayerInfo::getTurn() {
    return store().getIntegerForKey(kTurnNumberKey, 0);
}

int ZuPlayerInfo::turnAdd(int n) {
    const int turn = clampedSum(getTurn(), n);
    store().setIntegerForKey(kTurnNumberKey, turn);
    return turn;
}

void ZuPlayerInfo::resetAllLevel() {
    loadAllLevelInfo();
    for (const auto& [name, info] : _levelInfos) {
        info->reset();
    }
}

// Pills and status flags carry over; the turn and the levels' progress are what change.
void ZuPlayerInfo::startNewTurn() {
    turnAdd(1);
    resetAllLevel();
}

// The id includes the message, so a different fault at the same key is still logged.
void ZuPlayerInfo::reportOnce(const char* file, const std::string& key, const std::string& what) {
    const std::string id = std::string(file) + '\n' + key + '\n' + what;
    if (_reported.insert(id).second) {
        ct::logContentError(file, key, what);
    }
}

ZuLevelInfo* ZuPlayerInfo::referencedLevel(const ct::Value& name, const char* file,
                                           const std::string& key) {
    if (name.getType() != ct::Value::Type::String) {
        reportOnce(file, key,
                   std::string("expected a level name, found ") + ct::toString(name.getType()));
        return nullptr;
    }
    ZuLevelInfo* info = getLevelInfo(name.asString());
    // getLevelInfo may have logged the broken level itself; this adds the place that refers to it,
    // such as 2013.lock.0.
    if (!info) {
        reportOnce(file, key,
                   "names level '" + name.asString() + "', which " + kLevelConfigFile +
                       " does not define (or defines badly)");
    }
    return info;
}
