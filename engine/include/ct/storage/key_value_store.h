#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ct/base/value.h"

namespace ct {

// The game's settings and progress: typed values by key in an SQLite database. Every set is
// committed before it returns, so an acknowledged write survives a killed process or a power
// loss. Until open() is called the store lives in memory (tests, tools).
//
// Reading a key stored with another type converts where that is meaningful:
// - bool, int and float convert into each other as numbers (true is 1, a float read as an int is
//   truncated toward zero and clamped to the int range, any non-zero number reads as true);
// - any value read as a string is its text ("true"/"false", decimal, shortest float text);
// - a string read as a number or bool is parsed when the whole text is one ("12", "0.5",
//   "true"/"false", "yes"/"no"); any other text reads as the default value.
//
// While a file store is open the process holds an exclusive lock on PATH.lock (the lock file
// is left in place on close: removing it would race with another process taking it).
class KeyValueStore {
  public:
    enum class Type { Bool, Integer, Float, String };
    enum class OpenResult {
        Opened,     // an existing or new store
        Recovered,  // the file was not a usable store: moved aside, a fresh store created
        Locked,     // another chronotap has it open (its lock file); nothing was changed
        Busy,       // another program (an SQLite connection of its own) holds it; nothing changed
        ReadOnly,   // the file, its folder or its lock file cannot be written; nothing changed
        Unusable,   // not a usable store, and asked to leave it be (Damaged::Refuse)
        Failed,     // could not be opened or created for another reason (not a file, ...)
    };
    // What open() does with a file that is there but is not a usable store.
    enum class Damaged {
        SetAside,  // moves it aside and starts a fresh store (Recovered): the game's choice
        Refuse,    // leaves it as it is (Unusable)
    };

    static KeyValueStore* getInstance();
    // Opens the process store at `path` (":memory:" for a store in memory). The store open
    // before is closed first; on anything but Opened and Recovered the store is a fresh one in
    // memory and getOpenProblem() says why. A refusal is not logged: the caller says it.
    static OpenResult open(const std::string& path, Damaged damaged = Damaged::SetAside);
    // Why the last open() gave no file store (a few words after the path: "held by another
    // chronotap (process 12)", "read-only (permission denied)", "not a file (a directory)"), or
    // what it set aside; empty after Opened.
    [[nodiscard]] static std::string getOpenProblem();
    static void close();
    // Opens the process store at `path` for reading only: nothing is created, moved, repaired or
    // written, not even the lock file, so that a save in a read-only folder can be read. Every
    // setter then fails. On anything but Opened the store is a fresh one in memory and `problem`
    // says what is wrong, in a few words after the path.
    enum class ReadResult {
        Opened,
        Missing,   // no file at `path`
        Unusable,  // not a store: another file, a damaged or foreign database
        Locked,    // another chronotap has it open
        Busy,      // another program holds it
        Failed,    // unreadable for another reason
    };
    static ReadResult openForReading(const std::string& path, std::string& problem);
    // $XDG_DATA_HOME/chronotap/store.sqlite, or ~/.local/share/chronotap/store.sqlite.
    [[nodiscard]] static std::string defaultPath();

    // Called with the file's path after every write that committed to a file store (a set, a
    // delete, a reset): where a platform whose files live in memory (a browser page's) writes
    // them through to lasting storage. One observer; answers the one before.
    using CommitObserver = std::function<void(const std::string& path)>;
    static CommitObserver setCommitObserver(CommitObserver observer);

    [[nodiscard]] bool getBoolForKey(std::string_view key, bool defaultValue = false);
    [[nodiscard]] int getIntegerForKey(std::string_view key, int defaultValue = 0);
    [[nodiscard]] float getFloatForKey(std::string_view key, float defaultValue = 0);
    [[nodiscard]] std::string getStringForKey(std::string_view key,
                                              const std::string& defaultValue = {});
    void setBoolForKey(std::string_view key, bool value);
    void setIntegerForKey(std::string_view key, int value);
    void setFloatForKey(std::string_view key, float value);
    void setStringForKey(std::string_view key, std::string_view value);
    // The typed setters in one: `value` is converted to `type` as the getters do. False (and
    // logged with the key) when the write failed.
    bool setValueForKey(std::string_view key, Type type, const Value& value);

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
    // The stored entry of one key, as it is stored.
    [[nodiscard]] std::optional<Entry> getEntry(std::string_view key);
    [[nodiscard]] const std::string& getPath() const;

    ~KeyValueStore();

  private:
    KeyValueStore();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

[[nodiscard]] const char* toString(KeyValueStore::Type type);
// The entry's value as text, as getStringForKey reads it.
[[nodiscard]] std::string toText(const KeyValueStore::Entry& entry);
// "bool", "int", "float" or "string" (the names toString gives).
[[nodiscard]] std::optional<KeyValueStore::Type> parseStoreType(std::string_view name);

}  // namespace ct
