#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/value.h"

namespace ct {

// The game's settings and progress: typed values by key in an SQLite database. Every set is
// committed before it returns, so an acknowledged write survives a killed process or a power
// loss. Until open() is called the store lives in memory (tests, tools).
class KeyValueStore {
public:
    enum class Type { Bool, Integer, Float, String };
    enum class OpenResult {
        Opened,     // an existing or new store
        Recovered,  // the file was not a usable store: moved aside, a fresh store created
        Locked,     // another process has it open; nothing was changed
        Failed,     // could not be opened or created (logged); the store stays in memory
    };

    static KeyValueStore* getInstance();
    // Opens the process store at `path` (":memory:" for a store in memory).
    static OpenResult open(const std::string& path);
    static void close();
    // $XDG_DATA_HOME/chronotap/store.sqlite, or ~/.local/share/chronotap/store.sqlite.
    [[nodiscard]] static std::string defaultPath();

    [[nodiscard]] bool getBoolForKey(std::string_view key, bool defaultValue = false);
    [[nodiscard]] int getIntegerForKey(std::string_view key, int defaultValue = 0);
    [[nodiscard]] float getFloatForKey(std::string_view key, float defaultValue = 0);
    [[nodiscard]] std::string getStringForKey(std::string_view key,
                                              const std::string& defaultValue = {});
    void setBoolForKey(std::string_view key, bool value);
    void setIntegerForKey(std::string_view key, int value);
    void setFloatForKey(std::string_view key, float value);
    void setStringForKey(std::string_view key, std::string_view value);

    [[nodiscard]] bool hasKey(std::string_view key);
    void deleteKey(std::string_view key);
    // Removes every key.
    void reset();

    struct Entry {
        std::string key;
        Type type;
        Value value;
    };
    // Every key, sorted.
    [[nodiscard]] std::vector<Entry> entries();
    [[nodiscard]] const std::string& getPath() const;

    ~KeyValueStore();

private:
    KeyValueStore();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

[[nodiscard]] const char* toString(KeyValueStore::Type type);

}  // namespace ct
