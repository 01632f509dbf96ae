/*
 * Runs the `store` subcommand, which prints or edits a saved game from the command line. The
 * arguments are first split into the --store path and plain words, then the command, its operand
 * count and any typed value are checked, and only then is the store opened. Bad arguments thus
 * answer 2 without touching the save, while trouble with the store itself answers 1. The store is
 * a single shared instance: it has to be opened before dump() or any other access, and is closed
 * once the command has run.
 */
#include "store_command.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ct/base/text.h"
#include "ct/storage/key_value_store.h"
#include "driver_json.h"

namespace chronotap {
namespace {

using ct::KeyValueStore;

constexpr const char* kUsage =
    "usage: chronotap store dump|get KEY|set KEY TYPE VALUE|reset [--store PATH]"
    " (TYPE: bool, int, float or string)\n";

// Answers the exit status so that callers can report and leave in one return statement. Without a
// problem, as when no command was given, only the usage line is printed.
int usage(const std::string& problem = {}) {
    if (!problem.empty()) {
        std::fprintf(stderr, "chronotap store: %s\n", problem.c_str());
    }
    std::fputs(kUsage, stderr);
    return 2;
}

// For a well-formed command that could not be carried out; the usage line would not help there, so
// it is left out.
int failure(const std::string& problem) {
    std::fprintf(stderr, "chronotap store: %s\n", problem.c_str());
    return 1;
}

// The command line's VALUE in TYPE; strict, unlike the store's own conversions: "3.7" is not
// an int here and "maybe" is not a bool.
std::optional<ct::Value> parseValue(KeyValueStore::Type type, std::string_view text) {
    switch (type) {
        case KeyValueStore::Type::Bool: {
            // Lowercasing first lets "True" and "YES" through; words outside these six are
            // refused.
            const std::string word = ct::asciiLowercase(text);
            if (word == "true" || word == "yes" || word == "1") {
                return ct::Value(true);
            }
            if (word == "false" || word == "no" || word == "0") {
                return ct::Value(false);
            }
            return std::nullopt;
        }
        case KeyValueStore::Type::Integer:
            if (const auto value = ct::parseNumber<int>(text)) {
                return ct::Value(*value);
            }
            return std::nullopt;
        case KeyValueStore::Type::Float:
            // Infinity and NaN are refused even if they parse as a float.
            if (const auto value = ct::parseNumber<float>(text); value && std::isfinite(*value)) {
                return ct::Value(*value);
            }
            return std::nullopt;
        case KeyValueStore::Type::String:
            // Any text is a string, the empty one included, so this type never refuses.
            return ct::Value(text);
    }
    return std::nullopt;
}

// Needs the store to be open already. The whole object is built in memory and written in one go.
int dump() {
    const std::vector<KeyValueStore::Entry> entries = KeyValueStore::getInstance()->entries();
    if (entries.empty()) {
        std::puts("{}");
        return 0;
    }
    // One key a line, for a person to read and a script to parse.
    std::string out = "{\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const KeyValueStore::Entry& entry = entries[i];
        out += "  ";
        json_text::appendString(out, entry.key);
        out += ": {\"type\": ";
        json_text::appendString(out, ct::toString(entry.type));
        out += ", \"value\": ";
        appendStoreValue(out, entry);
        out += '}';
        // JSON allows no comma after the last member: with two entries, i = 0 gives 1 < 2 and a
        // comma, i = 1 gives 2 < 2 and only the line break.
        out += i + 1 < entries.size() ? ",\n" : "\n";
    }
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

int runStoreCommand(int argc, char** argv) {
    // Stays empty until --store is met, which tells a repeated option from a first one and later
    // selects the default path.
    std::optional<std::string> path;
    std::vector<std::string> words;
    // After a bare "--" each argument is a plain word, so a key or a string value may itself begin
    // with two dashes.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded) {
            words.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--store" || arg.rfind("--store=", 0) == 0) {
            if (path) {
                return usage("--store given twice");
            }
            if (arg == "--store") {
                if (i + 1 >= argc) {
                    return usage("--store needs a PATH");
                }
                path = argv[++i];
            } else {
                // Skips the eight characters of "--store=", so "--store=a.db" gives "a.db".
                // Nothing after the sign gives an empty path, refused below just like an empty
                // separate argument.
                path = std::string(arg.substr(8));
            }
            if (path->empty()) {
                return usage("--store needs a PATH");
            }
        } else if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
            return usage("unknown option " + std::string(arg));
        } else {
            // A single dash does not make an option, apart from -h, so a negative number such as
            // -5 can be given as VALUE without "--".
            words.emplace_back(arg);
        }
    }
    if (words.empty()) {
        return usage();
    }
    const std::string& command = words[0];
    // Counts the words after the command: "set KEY int 5" is four words and three operands.
    const size_t operands = words.size() - 1;
    std::optional<KeyValueStore::Type> type;
    std::optional<ct::Value> value;
    if (command == "dump" || command == "reset") {
        if (operands != 0) {
            return usage(command + " takes no KEY");
        }
    } else if (command == "get") {
        if (operands != 1) {
            return usage("get takes one KEY");
        }
    } else if (command == "set") {
        if (operands != 3) {
            return usage("set takes KEY TYPE VALUE");
        }
        type = ct::parseStoreType(words[2]);
        if (!type) {
            return usage("unknown TYPE '" + words[2] + "'");
        }
        // Parsed before the store is opened, so a mistyped value cannot lead to a write.
        value = parseValue(*type, words[3]);
        if (!value) {
            return usage("'" + words[3] + "' is not a value of type " + words[2]);
        }
    } else {
        return usage("unknown command '" + command + "'");
    }

    const std::string storePath = path ? *path : KeyValueStore::defaultPath();
    if (command == "dump" || command == "get") {
        // Looking never changes the save: a damaged one stays where it is for the game (or
        // `store reset`) to set aside, and a script can tell it from an empty one.
        std::string problem;
        if (KeyValueStore::openForReading(storePath, problem) !=
            KeyValueStore::ReadResult::Opened) {
            KeyValueStore::close();
            return failure(storePath + ": " + problem);
        }
    } else {
        std::error_code error;
        if (command == "reset" && !std::filesystem::exists(storePath, error)) {
            return 0;  // nothing to reset, and nothing is created
        }
        // Only `reset` sets a damaged save aside: a `set` would leave the player a fresh save
        // holding that one key.
        const auto damaged =
            command == "reset" ? KeyValueStore::Damaged::SetAside : KeyValueStore::Damaged::Refuse;
        switch (KeyValueStore::open(storePath, damaged)) {
            case KeyValueStore::OpenResult::Opened:
            case KeyValueStore::OpenResult::Recovered:
                break;
            case KeyValueStore::OpenResult::Locked:
                return failure(storePath + ": " + KeyValueStore::getOpenProblem() +
                               " (is the game running?)");
            case KeyValueStore::OpenResult::Unusable:
                return failure(storePath + ": " + KeyValueStore::getOpenProblem() +
                               " (`chronotap store reset` sets it aside)");
            case KeyValueStore::OpenResult::Busy:
            case KeyValueStore::OpenResult::ReadOnly:
            case KeyValueStore::OpenResult::Failed:
                return failure(storePath + ": " + KeyValueStore::getOpenProblem());
        }
    }
    KeyValueStore* store = KeyValueStore::getInstance();
    int status = 0;
    if (command == "dump") {
        status = dump();
    } else if (command == "get") {
        // A key that is not set fails with status 1 instead of printing an empty line, so a script
        // can tell the two apart.
        if (const auto entry = store->getEntry(words[1])) {
            const std::string text = ct::toText(*entry) + "\n";
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else {
            status = failure(words[1] + " is not set");
        }
    } else if (command == "set") {
        // Both optionals are filled here, since the checks above return early for a `set` without
        // a valid type and value.
        if (!store->setValueForKey(words[1], *type, *value)) {
            status = failure("cannot set " + words[1]);
        }
    } else {
        // Only `reset` can get here, as unknown commands were turned away before the store was
        // opened.
        store->reset();
    }
    // The branches above keep their result in `status` instead of returning, so a failed get or
    // set also reaches this close.
    KeyValueStore::close();
    return status;
}

}  // namespace chronotap
