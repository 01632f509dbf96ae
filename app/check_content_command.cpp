/*
 * Checks a resource folder against what the game will ask of it and collects each mismatch as a
 * line of text. It follows the game's own reads: files opened by name first, then the tables,
 * layouts and timelines they lead to, and then a sweep over the whole folder. Parsed tables and
 * layouts are kept, so a file named from many places is parsed once. The order matters in one
 * place: the girl's speeches are read before the sweep, because they tell how long each voice's
 * line is shown, and that bounds the voice's length. The command prints the problems and turns
 * them into an exit code.
 */
#include "check_content_command.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AppDelegate.h"
#include "ButtomBar.h"
#include "Comment.h"
#include "ContentHelpers.h"
#include "ContentSchema.h"
#include "DataFileItem.h"
#include "DataFileView.h"
#include "EndingLayer.h"
#include "FrontLayer.h"
#include "GameConstants.h"
#include "Girl.h"
#include "GuideLayer.h"
#include "Introduce.h"
#include "LevelLayer.h"
#include "LevelLayerReader.h"
#include "PreLoading.h"
#include "TopBar.h"
#include "ZuPlayerInfo.h"
#include "ZuTouchItem.h"
#include "ZuTouchItemRender.h"
#include "ZuWorld.h"
#include "ct/base/log.h"
#include "ct/base/text.h"
#include "ct/layout/layout_loader.h"
#include "ct/scene/picture.h"
#include "ct/sdl/sdl_audio.h"
#include "ct/sdl/sdl_platform.h"
#include "ct/storage/property_list.h"

namespace chronotap {
namespace {

namespace fs = std::filesystem;
using ct::LayoutDocument;
using ct::NodeOptions;
using ct::Value;
using ct::ValueList;
using ct::ValueMap;
using Type = ct::Value::Type;

constexpr const char* kUsage = "usage: chronotap check-content [--res DIR]\n";

// Files the game opens by name, not through another content file.
constexpr std::array kTables = {Girl::kGirlConfigFile,
                                GuideLayer::kConfigFile,
                                "GameOver.plist",
                                ZuPlayerInfo::kLevelConfigFile,
                                ZuPlayerInfo::kPersonalityConfigFile,
                                LevelLayer::kPagesFile,
                                ZuWorld::kMainCharacterFile};
constexpr std::array kPictures = {FrontLayer::kEcoPicture,
                                  GuideLayer::kPicture,
                                  content::kHeartPictures[0],
                                  content::kHeartPictures[1],
                                  content::kHeartPictures[2],
                                  content::kPresentPagePictures[0],
                                  content::kPresentPagePictures[1],
                                  content::kPresentPagePictures[2],
                                  content::kLockedFuturePicture,
                                  content::kGuideArrowPicture,
                                  EndingLayer::kPicture,
                                  FrontLayer::kAlbumBackground,
                                  DataFileView::kMaskFile};
constexpr std::array kLayouts = {FrontLayer::kBarFile,        LevelLayer::kLayoutFile,
                                 LevelLayer::kPageLayoutFile, TopBar::kLayoutFile,
                                 ButtomBar::kLayoutFile,      DataFileItem::kLayoutFile,
                                 Introduce::kLayoutFile,      Comment::kLayoutFile};
constexpr std::array kFonts = {"fonts/DejaVuSans.ttf"};
constexpr std::array kAttributes = {"sound", "economy", "personality", "body", "faces"};
constexpr const char* kFirstLevel = "2012";
constexpr const char* kPresentLevel = ZuPlayerInfo::kPresentLevelName;
constexpr const char* kLastLevel = LevelLayer::kFuturePage;
constexpr int kStatusValues = DataFileView::kValueCount;
constexpr int kEconomies = 3;
// The album lists every status once.
constexpr int kAlbumEntries = kStatusValues * kStatusValues * kStatusValues;

// Full-screen pictures cover the tallest window, 21:9, from where the game places them, so no
// screen from 4:3 to 21:9 shows a band above them.
const int kTallestWindowHeight =
    static_cast<int>(std::ceil(AppDelegate::kDesignWidth * 21.0 / 9.0));
// The home screen's pictures stand on the display offset (50 at scale 1) plus its own 120.
constexpr int kHomePictureY = 50 + 120;

// The launch preloads every sound: they stay short.
constexpr double kMaxEffectSeconds = 2.5;
// Music that loops under a screen may run far longer than an effect, hence a limit of its own;
// checkSound picks between the two by list and by name.
constexpr double kMaxMusicSeconds = 40.0;
// Grace in seconds added to whichever limit applies: an effect held to 2.5 s passes up to 2.6 s.
constexpr double kSoundSlack = 0.1;

// A string in a content file that ends in one of these is taken for a file name. Strings with
// other endings are not looked up, so a new kind of asset has to be added here to be followed.
constexpr std::array kFileSuffixes = {".png", ".jpg", ".plist", ".csb", ".mp3",
                                      ".wav", ".ogg", ".ttf",   ".fnt"};

// A node the game looks up (names among direct children from the root) and the kinds it
// needs; no kinds: any node.
struct NodeRule {
    // Names joined by slashes, starting below the root. findNode splits the path at each slash, so
    // a node whose own name holds a slash cannot be reached by a rule.
    std::string path;
    std::vector<std::string> kinds;
};

// For places where some widget is needed but its kind is open. Unlike an empty list, this still
// refuses a node such as a Sprite.
const std::vector<std::string> kAnyWidget = {"Widget",    "Button",     "Text",  "CharMapLabel",
                                             "ImageView", "LoadingBar", "Panel", "PageView"};

// Joins names into a rule's path, with no slash before the first: {"A", "B"} gives "A/B".
std::string under(std::initializer_list<std::string_view> names) {
    std::string path;
    for (std::string_view name : names) {
        path.append(path.empty() ? "" : "/").append(name);
    }
    return path;
}

// Builds the table that checkLayouts goes through: each layout file with the nodes looked up in
// it. Most names come from constants shared with the game's classes, so a rename there moves the
// rule along. Each rule holds a full path, so when a parent is missing, the rules for nodes below
// it report theirs as missing too.
std::vector<std::pair<std::string, std::vector<NodeRule>>> layoutRules() {
    using namespace content;
    const std::string background = kButtomBarBackground;
    std::vector<NodeRule> bar = {
        {under({background, kButtomBarButtonHolder, kButtomBarRedButton}), {"Button"}}};
    // One rule per digit, four names deep: a digit called "7" gives the path
    // Panel_7/Image_7/Label_7 below the background.
    for (const char* digit : kButtomBarDigits) {
        const std::string name = digit;
        bar.push_back({under({background, "Panel_" + name, "Image_" + name, "Label_" + name}),
                       {"CharMapLabel"}});
    }
    const std::string radar = under({background, kButtomBarRadar});
    const std::string holder = under({radar, kButtomBarRadarHolder});
    bar.insert(bar.end(), {{under({background, kButtomBarCountTens}), {"Text"}},
                           {under({background, kButtomBarCountUnits}), {"Text"}},
                           {radar, {"Sprite"}},
                           {holder, {}},
                           {under({holder, kButtomBarSweep}), {"ImageView"}},
                           {under({holder, kButtomBarSweepShadow}), {"ImageView"}}});
    const std::string panel = DataFileItem::kPanelName;
    const std::string photo = panel + "/" + DataFileItem::kPhotoName;
    std::vector<NodeRule> item = {{panel, {"Panel"}},
                                  {photo, {}},
                                  {photo + "/" + DataFileItem::kNoDataName, {}},
                                  {panel + "/" + DataFileItem::kNumberName, {"Text"}}};
    // The marks come in groups, hence two loops. Their kinds are left open: it is enough that the
    // icon exists under its holder.
    for (const auto& marks : kAlbumMarks) {
        for (const AlbumMark& mark : marks) {
            item.push_back({under({panel, mark.holder, mark.icon}), {}});
        }
    }
    const std::string image = Comment::kImageName;
    const std::string strip = kTopBarStrip;
    const std::string intro = kIntroduceBackground;
    return {
        {TopBar::kLayoutFile,
         {{strip, {}},
          {under({strip, kTopBarMaxText}), {"Text"}},
          {under({strip, kTopBarCurrentText}), {"Text"}},
          {under({strip, kTopBarTitleText}), {"Text"}},
          {under({strip, kTopBarProgress}), {"LoadingBar"}},
          {kTopBarPillButton, {"Button"}},
          {kTopBarPillBadge, {"ImageView"}},
          {kTopBarMenu, {"ImageView"}},
          {under({kTopBarPillBadge, kTopBarPillCount}), {"Text"}},
          {under({kTopBarMenu, kTopBarUseButton}), {"Button"}},
          {under({kTopBarMenu, kTopBarShareButton}), {"Button"}},
          {under({kTopBarMenu, kTopBarVideoButton}), {"Button"}}}},
        {ButtomBar::kLayoutFile, bar},
        {FrontLayer::kBarFile, {{FrontLayer::kAlbumButtonName, {"Button"}}}},
        {LevelLayer::kLayoutFile, {{LevelLayer::kPageViewName, {"PageView"}}}},
        {LevelLayer::kPageLayoutFile,
         {{kPageImage, {"ImageView"}},
          {kPageTitle, {"ImageView"}},
          {kPageText, {"ImageView"}},
          {kPageHeart, {"ImageView"}},
          {LevelLayer::kReadyButtonName, {"Button"}}}},
        {DataFileItem::kLayoutFile, item},
        {Introduce::kLayoutFile,
         {{intro, kAnyWidget},
          {under({intro, kIntroduceText}), {"Text"}},
          {under({intro, kIntroduceNextButton}), {"Button"}},
          {kIntroduceBlocker, kAnyWidget}}},
        {Comment::kLayoutFile,
         {{image, {"ImageView"}},
          {image + "/" + Comment::kCancelName, {"Button"}},
          {image + "/" + Comment::kConfirmName, {"Button"}}}},
    };
}

// The words fit into messages of the form "is an array, not a string". With no default case a
// compiler can warn when a kind is added to Type but not here; the last return serves a value
// outside the enum.
const char* kindName(Type type) {
    switch (type) {
        case Type::Map:
            return "a dictionary";
        case Type::List:
            return "an array";
        case Type::String:
            return "a string";
        case Type::Integer:
            return "an integer";
        case Type::Real:
            return "a real";
        case Type::Bool:
            return "a boolean";
        case Type::Null:
            return "nothing";
    }
    return "a value";
}

// Extends a key path by one step: "A" and "b" give "A/b". An empty where stands for the top of the
// file and adds no slash.
std::string join(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "/" + key;
}

// %g drops trailing zeros, so 640.0 reads as 640 while 0.5 stays 0.5.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// What one read logged at warning level or above (the readers report content errors there).
class LogCapture {
  public:
    // Takes over the log for as long as the object lives: warnings and errors are stored, lower
    // levels are dropped, and nothing is passed on to the previous sink. The lambda holds this,
    // hence no copies. Captures have to be nested, since each destructor puts back the sink its
    // constructor found.
    LogCapture()
        : _previous(ct::setLogSink([this](ct::LogLevel level, std::string_view message) {
              if (level >= ct::LogLevel::Warning) {
                  _lines.emplace_back(message);
              }
          })) {}
    ~LogCapture() { ct::setLogSink(std::move(_previous)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& lines() const { return _lines; }

  private:
    // Declared before _previous because members are built in this order: the list has to exist
    // before the sink that writes to it is installed.
    std::vector<std::string> _lines;
    ct::LogSink _previous;
};

// Lower and upper edge of the album's last entry once a drag has settled at the upper clamp.
// Each step of a drag squeezes the entries by where the previous step left them (full height
// at the page's middle, half at and beyond its edges) and stacks them down from the first
// entry's centre.
std::pair<double, double> albumReach(double entryHeight, double pageHeight) {
    // The scale by height on the page. For a page 800 high, half is 400: an entry at 400 has scale
    // 1, at 200 or 600 it has 0.75, and at 0, 800 or beyond it has 0.5.
    const double half = pageHeight / 2;
    auto drum = [&](double y) {
        if (y > 0 && y <= half) {
            return y / half * 0.5 + 0.5;
        }
        if (y > half && y < pageHeight) {
            return (half - (y - half)) / half * 0.5 + 0.5;
        }
        return 0.5;
    };
    std::vector<double> ys(kAlbumEntries);
    for (int i = 0; i < kAlbumEntries; ++i) {
        ys[static_cast<std::size_t>(i)] = half - i * entryHeight;
    }
    std::vector<double> scales(ys.size());
    // Repeats the drag's step until the stack has settled. The scales are all taken from the old
    // positions before any position changes, then the entries are stacked down again from
    // kMaxTopItemY. Neighbouring centres lie half of each scaled height apart: entries 100 high
    // with scales 1 and 0.5 stand 50 * 1.5 = 75 apart.
    for (int pass = 0; pass < 200; ++pass) {
        std::transform(ys.begin(), ys.end(), scales.begin(), drum);
        ys[0] = DataFileView::kMaxTopItemY;
        for (std::size_t i = 1; i < ys.size(); ++i) {
            ys[i] = ys[i - 1] - entryHeight / 2 * (scales[i - 1] + scales[i]);
        }
    }
    // Half the squeezed height on either side of the centre, with the scale taken from the final
    // position and not from the pass before.
    const double reach = entryHeight / 2 * drum(ys.back());
    return {ys.back() - reach, ys.back() + reach};
}

bool endsWithFileSuffix(const std::string& text) {
    // Text with white space in it counts as prose even when it ends like a file: "see a.png" is
    // passed over. The parameter is an unsigned char because isspace is undefined for negative
    // values, which bytes above 127 can be as plain char.
    if (text.empty() || std::any_of(text.begin(), text.end(),
                                    [](unsigned char c) { return std::isspace(c) != 0; })) {
        return false;
    }
    // The suffixes are written in lower case, so "A.PNG" counts as a file name too. The size test
    // comes first, as it keeps the start position in compare from wrapping for a text shorter than
    // the suffix.
    const std::string lower = ct::asciiLowercase(text);
    return std::any_of(kFileSuffixes.begin(), kFileSuffixes.end(), [&](std::string_view suffix) {
        return lower.size() >= suffix.size() &&
               lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
}

// Holds the state of one check. A failed lookup records its problem and answers null or nothing;
// the caller then skips what depends on it and goes on, so one run reports as much as it can. The
// problem list and the counts of references are not reset, so each object is meant for a single
// run().
class Checker {
  public:
    explicit Checker(fs::path res) : _res(std::move(res)) {}

    // checkGirl fills _voiceIntervals and checkEveryFile reads it through checkSound, so the first
    // must come before the second; otherwise voices would go without the limit of their line.
    // Problems are listed in the order in which they are found.
    void run() {
        checkFiles();
        checkGirl();
        checkGuide();
        checkGameOver();
        checkLevels();
        checkLayouts();
        checkAlbum();
        checkMainCharacter();
        checkEveryFile();
        checkCoveringPictures();
    }

    [[nodiscard]] const std::vector<std::string>& problems() const { return _problems; }
    [[nodiscard]] int references() const { return _references; }
    [[nodiscard]] int files() const { return _files; }

  private:
    // What the checks across levels need to know of one level: the levels it is locked behind and
    // its number of stages. stages stays 0 when the level has no usable list of times; as 0 is
    // even, checkPersonality adds no second complaint about it.
    struct Level {
        std::vector<std::string> lock;
        std::size_t stages = 0;
    };

    // where is relative to the checked folder and may carry a key path. The prefix stays "res/"
    // whichever folder was chosen.
    void problem(const std::string& where, const std::string& what) {
        _problems.push_back("res/" + where + ": " + what);
    }

    // The error_code form makes a path that cannot be examined count as absent instead of
    // throwing. A folder of that name does not count as the file.
    [[nodiscard]] bool exists(const std::string& name) const {
        std::error_code error;
        return fs::is_regular_file(_res / name, error);
    }

    // With an empty namedBy the name comes from code, so the problem is put on the file itself.
    // Otherwise it is put on the content that names the file, since that is the place to look;
    // namedBy may hold a key path after the file name.
    bool requireFile(const std::string& name, const std::string& namedBy = {}) {
        if (exists(name)) {
            return true;
        }
        if (namedBy.empty()) {
            problem(name, "missing");
        } else {
            problem(namedBy, "names \"" + name + "\", which is not in res/");
        }
        return false;
    }

    // The property list `name`, or null (problem recorded) when it is missing or unreadable.
    const ValueMap* table(const std::string& name) {
        // The outcome is kept even when it is empty, so an unreadable file is reported once and
        // later calls just get null. A file that does not exist gives null without a word from
        // here, as requireFile is what reports it. Callers may hold the pointer while other tables
        // are read, because a std::map does not move its entries when it grows.
        auto it = _tables.find(name);
        if (it == _tables.end()) {
            std::optional<ValueMap> value;
            if (exists(name)) {
                LogCapture log;
                ValueMap read = ct::PropertyList::readFile((_res / name).string());
                // One warning refuses the whole table. Otherwise a key lost with the damaged part
                // would be reported as missing, away from the real cause.
                if (log.lines().empty()) {
                    value = std::move(read);
                } else {
                    problem(name, "not a readable property list (" + log.lines().front() + ")");
                }
            }
            it = _tables.emplace(name, std::move(value)).first;
        }
        return it->second ? &*it->second : nullptr;
    }

    // The parsed layout `name`, or null (problem recorded) when it is missing or has no root.
    const LayoutDocument* layout(const std::string& name) {
        // Cached in the same way as the tables, with null kept for a file that gave nothing. A
        // layout that logged errors is still returned, so its nodes can be checked as far as they
        // were read. Only a document with a root is handed out, which is why the callers use root
        // without testing it.
        auto it = _layouts.find(name);
        if (it == _layouts.end()) {
            std::shared_ptr<const LayoutDocument> document;
            if (exists(name)) {
                std::ifstream in(_res / name, std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                LogCapture log;
                document = ct::LayoutLoader::parse(text.str(), name);
                // Every content error the loader logs leaves something out of what is built.
                for (const std::string& line : log.lines()) {
                    problem(name, "does not load as it stands (" + line + ")");
                }
                if (!document->root) {
                    problem(name, "has no \"root\" node");
                    document = nullptr;
                }
            }
            it = _layouts.emplace(name, std::move(document)).first;
        }
        return it->second.get();
    }

    // Also false when the layout is missing or has no timeline. A caller that must tell those
    // cases from a missing animation asks layout() first, as checkStatus does.
    bool hasAnimation(const std::string& layoutFile, const std::string& animation) {
        const LayoutDocument* document = layout(layoutFile);
        if (document == nullptr || !document->timeline) {
            return false;
        }
        const auto& animations = document->timeline->animations;
        return std::any_of(animations.begin(), animations.end(),
                           [&](const ct::AnimationInfo& info) { return info.name == animation; });
    }

    // Typed lookups: each records a problem naming the file and key path and answers null.

    const Value* get(const std::string& file, const ValueMap* map, const std::string& key,
                     const std::vector<Type>& kinds, const std::string& where = {}) {
        // The full key path goes into the message, so a nested fault reads like "a/b" is a string,
        // not an integer. A null map is treated as one without the key.
        const std::string path = join(where, key);
        // The empty iterator only gives both branches one type. The test for a null map comes
        // first on the next line, so it is neither compared nor read.
        const auto it = map != nullptr ? map->find(key) : ValueMap::const_iterator{};
        if (map == nullptr || it == map->end()) {
            problem(file, "\"" + path + "\" is missing");
            return nullptr;
        }
        const Type type = it->second.getType();
        if (std::find(kinds.begin(), kinds.end(), type) == kinds.end()) {
            std::string names;
            for (Type kind : kinds) {
                names += (names.empty() ? "" : " or ") + std::string(kindName(kind));
            }
            problem(file, "\"" + path + "\" is " + kindName(type) + ", not " + names);
            return nullptr;
        }
        return &it->second;
    }

    // The pointer leads into the map it was given, so it stays good as long as the table that map
    // came from, which the cache keeps.
    const ValueMap* dict(const std::string& file, const ValueMap* map, const std::string& key,
                         const std::string& where = {}) {
        const Value* value = get(file, map, key, {Type::Map}, where);
        return value != nullptr ? &value->asValueMap() : nullptr;
    }

    // The kinds a rule takes, for the check's own words on a value of another kind.
    static std::vector<Type> kindsOf(const IntegerRule&) { return {Type::Integer}; }
    static std::vector<Type> kindsOf(const DateRule&) { return {Type::Integer}; }
    static std::vector<Type> kindsOf(const OptionalBoolRule&) { return {Type::Bool}; }
    static std::vector<Type> kindsOf(const PositiveRule&) { return {Type::Integer, Type::Real}; }

    // A value the game reads by `rule` (ContentSchema.h), under `key` (the rule's own when
    // null): whatever the game's reader refuses is a problem. Absent or of another kind is
    // said as the other lookups say it; out of range by `outOfRange` when given, else in the
    // game's words.
    template <typename Rule>
    auto ruled(const std::string& file, const ValueMap* map, const Rule& rule,
               const std::string& where = {}, const char* key = nullptr,
               const std::function<std::string(const Value&)>& outOfRange = {}) {
        const std::string name = key != nullptr ? key : rule.key;
        const auto it = map != nullptr ? map->find(name) : ValueMap::const_iterator{};
        // Null stands in for an absent key, so it is the rule that decides whether absence is a
        // fault: for a value that may be left out, nothing is recorded.
        const Value& value = map != nullptr && it != map->end() ? it->second : Value::Null;
        auto read = readValue(rule, value);
        if (read.fault == ContentFault::Missing || read.fault == ContentFault::WrongKind) {
            get(file, map, name, kindsOf(rule), where);
        } else if (read.fault == ContentFault::OutOfRange) {
            problem(file, "\"" + join(where, name) + "\" " +
                              (outOfRange ? outOfRange(value) : read.problem));
        }
        // Returned with or without a fault. A caller that goes on to use the number tests ok()
        // first, as checkSpeech does before it notes an interval.
        return read;
    }

    // An empty string is a problem and gives nothing, so a caller that gets a value can use it as
    // a name without testing for emptiness.
    std::optional<std::string> text(const std::string& file, const ValueMap* map,
                                    const std::string& key, const std::string& where = {}) {
        const Value* value = get(file, map, key, {Type::String}, where);
        if (value == nullptr) {
            return std::nullopt;
        }
        std::string found = value->asString();
        if (found.empty()) {
            problem(file, "\"" + join(where, key) + "\" is empty");
            return std::nullopt;
        }
        return found;
    }

    // A dictionary of numbered pages "0", "1", ... of text.
    void pages(const std::string& file, const ValueMap* map, const std::string& key,
               const std::string& where = {}) {
        const ValueMap* found = dict(file, map, key, where);
        if (found == nullptr) {
            return;
        }
        const std::string path = join(where, key);
        if (found->empty()) {
            problem(file, "\"" + path + "\" has no pages");
        }
        // The number of entries decides which keys are expected, so the pages must run from "0"
        // without a gap. With entries "0", "1" and "3" the loop asks for "0", "1" and "2" and
        // reports page "2" as missing.
        for (std::size_t index = 0; index < found->size(); ++index) {
            const std::string page = std::to_string(index);
            if (found->find(page) == found->end()) {
                problem(file, "\"" + path + "\" has " + std::to_string(found->size()) +
                                  " pages but no page \"" + page + "\"");
            } else if (const auto shown = text(file, found, page, path)) {
                // An introduction panel shows its pages as they stand.
                shownAsItStands(file, join(path, page), *shown);
            }
        }
    }

    // A text a screen shows unchanged: a backslash-n in it would show as those two characters.
    void shownAsItStands(const std::string& file, const std::string& path,
                         const std::string& shown) {
        if (shown.find("\\n") != std::string::npos) {
            problem(file, "\"" + path +
                              "\" holds backslash-n, which the screen shows as it stands; use "
                              "real line breaks");
        }
    }

    // What the game reads.

    void checkFiles() {
        for (const char* name : kTables) {
            requireFile(name);
        }
        // Asked of PreLoading itself, so a sound added to its lists is required here without a
        // further entry.
        for (const std::string& name : PreLoading::effectFiles()) {
            requireFile(name);
        }
        for (const std::string& name : PreLoading::musicFiles()) {
            requireFile(name);
        }
        for (const char* name : kPictures) {
            requireFile(name);
        }
        for (const char* name : kLayouts) {
            requireFile(name);
        }
        for (const char* name : kFonts) {
            requireFile(name);
        }
    }

    void checkGirl() {
        const std::string file = Girl::kGirlConfigFile;
        const ValueMap* config = table(file);
        if (config == nullptr) {
            return;
        }
        // Several statuses may share a speech file. The set has each one checked once, after all
        // statuses are read.
        std::set<std::string> speechFiles;
        // Each mix of the three attributes needs an entry of its own: 3 values each make 27 keys.
        for (int faces = 0; faces < kStatusValues; ++faces) {
            for (int body = 0; body < kStatusValues; ++body) {
                for (int personality = 0; personality < kStatusValues; ++personality) {
                    const std::string key = getStatusString(faces, body, personality);
                    const auto status = text(file, config, key);
                    // The status is read only when its file exists, so a missing file is reported
                    // against the key that names it and leads to no further messages.
                    if (status && requireFile(*status, file + ": " + key)) {
                        if (auto speech = checkStatus(*status)) {
                            speechFiles.insert(*speech);
                        }
                    }
                }
            }
        }
        // Only the presence of the two names is checked here. Whether the files exist comes up in
        // the sweep of checkEveryFile, and the size of the background in checkCoveringPictures.
        for (int economy = 0; economy < kEconomies; ++economy) {
            const std::string key = getEconomyString(economy);
            if (const ValueMap* entry = dict(file, config, key)) {
                for (const char* field : {"bgm", "background"}) {
                    text(file, entry, field, key);
                }
            }
        }
        for (const std::string& speech : speechFiles) {
            checkSpeech(speech);
        }
    }

    // Checks one status file and hands back the speech file it names, for checkGirl to collect.
    // Nothing comes back when the status cannot be read or names no speech.
    std::optional<std::string> checkStatus(const std::string& file) {
        const ValueMap* status = table(file);
        if (status == nullptr) {
            return std::nullopt;
        }
        const auto layoutFile = text(file, status, kCsbFileKey);
        for (const char* key : {kBlinkKey, kSpeakKey}) {
            const auto animation = text(file, status, key);
            // The tests build on each other: the animation is looked for only once the layout is
            // named, present and parsed. A fault further up is thus not repeated as a missing
            // animation.
            if (animation && layoutFile && requireFile(*layoutFile, file + ": " + kCsbFileKey) &&
                layout(*layoutFile) != nullptr && !hasAnimation(*layoutFile, *animation)) {
                problem(*layoutFile, "has no animation \"" + *animation + "\" (named by " + file +
                                         ": " + key + ")");
            }
        }
        // Her tap area and the place of her bubble follow the layout's own size.
        if (layoutFile && exists(*layoutFile)) {
            if (const LayoutDocument* document = layout(*layoutFile)) {
                const auto& size = document->root->size;
                // Written as "not greater than 0" rather than "at most 0", so that a NaN is
                // refused as well.
                if (!size || !(size->width > 0) || !(size->height > 0)) {
                    problem(
                        *layoutFile,
                        "the root has size " +
                            (size ? "[" + number(size->width) + ", " + number(size->height) + "]"
                                  : std::string("None")) +
                            "; the girl needs a positive width and height (named by " + file +
                            ": " + kCsbFileKey + ")");
                }
            }
        }
        text(file, status, kTextBackgroundKey);
        // The home screen makes her touchable, and a touchable girl needs lines.
        return text(file, status, kSpeakContentKey);
    }

    // A speech file maps each line of text to entries "0", "1", ... by sound value, and each entry
    // names a voice and the time the line is shown. Besides checking them, this collects the time
    // each voice has, which checkSound uses later.
    void checkSpeech(const std::string& file) {
        if (!requireFile(file, "a girl status file")) {
            return;
        }
        const ValueMap* speech = table(file);
        if (speech == nullptr) {
            return;
        }
        if (speech->empty()) {
            problem(file, "has no lines");
        }
        for (const auto& [line, voices] : *speech) {
            if (voices.getType() != Type::Map) {
                problem(file,
                        "\"" + line + "\" is " + kindName(voices.getType()) + ", not a dictionary");
                continue;
            }
            const ValueMap& byValue = voices.asValueMap();
            // Every sound value the girl can have speaks the line.
            const std::size_t count =
                std::max(static_cast<std::size_t>(kStatusValues), byValue.size());
            // At least one entry per sound value is asked for, and extra ones are checked as well.
            // With 3 values, a line with 2 entries is reported for the missing "2", and one with 5
            // has "0" to "4" looked up.
            for (std::size_t sound = 0; sound < count; ++sound) {
                const ValueMap* entry = dict(file, &byValue, std::to_string(sound), line);
                if (entry == nullptr) {
                    continue;
                }
                const std::string where = line + "/" + std::to_string(sound);
                const auto voice = text(file, entry, kSoundKey, where);
                const auto interval =
                    ruled(file, entry, content::kSpeechInterval, where, kIntervalKey,
                          [](const Value& shown) {
                              // Zero and negative times get plainer words of their own; another
                              // value out of range is described by the rule itself.
                              return shown.asInt64() <= 0
                                         ? "is " + std::to_string(shown.asInt64()) +
                                               ", not a positive time"
                                         : readValue(content::kSpeechInterval, shown).problem;
                          });
                if (voice && interval.ok()) {
                    // A voice used by several lines is held to the shortest time: 3000 and 2000 ms
                    // leave 2000 in either order. try_emplace leaves an entry that is already
                    // there alone, and the min then lowers it if needed.
                    const auto [it, added] = _voiceIntervals.try_emplace(*voice, interval.value);
                    it->second = std::min<int64_t>(it->second, interval.value);
                }
            }
        }
    }

    void checkGuide() {
        const std::string file = GuideLayer::kConfigFile;
        const ValueMap* guide = table(file);
        if (guide == nullptr) {
            return;
        }
        for (const char* key : {"introduce", "firstplay", "useitem"}) {
            pages(file, guide, key);
        }
        // These are single texts and not numbered pages. Only their presence is asked for; a
        // backslash-n in them is accepted.
        for (const char* key : {GuideLayer::kStoryKey, GuideLayer::kClosingKey}) {
            text(file, guide, key);
        }
    }

    // Both closing screens need a background and a text. For the background only the name is
    // checked here; its file and its size are covered by the later checks over the whole folder.
    void checkGameOver() {
        const std::string file = "GameOver.plist";
        const ValueMap* over = table(file);
        if (over == nullptr) {
            return;
        }
        for (const char* turn : {"1", "2"}) {
            if (const ValueMap* entry = dict(file, over, turn)) {
                text(file, entry, "background", turn);
                // The closing screen shows the text as it stands, unlike the guide's story.
                if (const auto content = text(file, entry, kContentKey, turn)) {
                    shownAsItStands(file, std::string(turn) + "/" + kContentKey, *content);
                }
            }
        }
    }

    // Goes through the table once and checks each level by itself, gathering its locks and stage
    // count on the way. The gathered map then serves the checks that need all levels at once:
    // unlocking, attributes and pages.
    void checkLevels() {
        const std::string file = ZuPlayerInfo::kLevelConfigFile;
        const ValueMap* config = table(file);
        if (config == nullptr) {
            return;
        }
        std::map<std::string, Level> levels;
        for (const auto& [name, value] : *config) {
            if (value.getType() != Type::Map) {
                problem(file,
                        "\"" + name + "\" is " + kindName(value.getType()) + ", not a dictionary");
                continue;
            }
            const ValueMap& entry = value.asValueMap();
            const auto world = text(file, &entry, content::kLevelMapKey, name);
            const Value* lock = get(file, &entry, content::kLevelLockKey, {Type::List}, name);
            const Value* times = get(file, &entry, content::kLevelTimesKey, {Type::List}, name);
            get(file, &entry, content::kLevelLastKey, {Type::Bool}, name);
            // Entered before its lists are looked at, so a level with a faulty list still counts
            // as a level for the later checks and is not also reported as unknown there.
            Level& level = levels[name];
            if (times != nullptr) {
                const ValueList& stages = times->asValueList();
                for (std::size_t index = 0; index < stages.size(); ++index) {
                    const Value& points = stages[index];
                    const auto read = readValue(content::kStagePoints, points);
                    const std::string where = "\"" + name + "/" + content::kLevelTimesKey + "[" +
                                              std::to_string(index) + "]\" is " + describe(points);
                    // A positive number that is out of range can only be too large, so it gets a
                    // message with the limit. What else the rule refuses, such as a zero, a
                    // negative number or a string, falls to the branch below.
                    if (read.fault == ContentFault::OutOfRange && points.asInt64() > 0) {
                        problem(file, where + ", more points than a stage can count (" +
                                          std::to_string(content::kStagePoints.max) + ")");
                    } else if (!read.ok()) {
                        problem(file, where + ", not a positive integer");
                    }
                }
                if (stages.empty()) {
                    problem(file, "\"" + name + "/" + content::kLevelTimesKey +
                                      "\" is empty: a level needs a stage");
                }
                level.stages = stages.size();
            }
            if (lock != nullptr) {
                const ValueList& others = lock->asValueList();
                for (std::size_t index = 0; index < others.size(); ++index) {
                    const Value& other = others[index];
                    if (other.getType() != Type::String ||
                        config->find(other.asString()) == config->end()) {
                        problem(file, "\"" + name + "/" + content::kLevelLockKey + "[" +
                                          std::to_string(index) + "]\" names " + describe(other) +
                                          ", which is no level");
                    } else {
                        level.lock.push_back(other.asString());
                    }
                }
            }
            if (world) {
                checkWorld(*world, file + ": " + name + "/map");
            }
        }
        // Levels whose entry is no dictionary are no levels.
        for (auto it = levels.begin(); it != levels.end();) {
            const auto entry = config->find(it->first);
            it = entry->second.getType() == Type::Map ? std::next(it) : levels.erase(it);
        }
        // These names come from constants and not from the table, so a table can agree with itself
        // and still lack them.
        for (const char* name : {kFirstLevel, kPresentLevel, kLastLevel}) {
            if (config->find(name) == config->end()) {
                problem(file, "level \"" + std::string(name) + "\" is missing");
            }
        }
        if (const auto present = levels.find(kPresentLevel);
            present != levels.end() && !present->second.lock.empty()) {
            problem(file, "\"" + std::string(kPresentLevel) +
                              "/lock\" must be empty: the present always leads home");
        }
        checkUnlocking(file, levels);
        checkPersonality(levels);
        checkPages(levels);
    }

    // Words for a value inside a message: strings in quotes, numbers and booleans by their value,
    // and the rest by kind, since a whole dictionary would not fit on the line.
    static std::string describe(const Value& value) {
        switch (value.getType()) {
            case Type::String:
                return quoted(value.asString());
            case Type::Integer:
            case Type::Real:
                return value.asString();
            case Type::Bool:
                return value.asBool() ? "True" : "False";
            default:
                return kindName(value.getType());
        }
    }

    // Every level can be unlocked (no lock cycles), and the last one is behind all others, so
    // a play-through can end.
    void checkUnlocking(const std::string& file, const std::map<std::string, Level>& levels) {
        // Depth-first without recursion: a long chain of locks must not exhaust the stack.
        enum class Mark { New, Open, Done };
        // New means not met yet, Open means on the current trail with locks still to follow, Done
        // means that all its locks were followed. Running into an Open level closes a cycle. A
        // Done one needs no second visit, as nothing below it leads back to the trail.
        std::map<std::string, Mark> marks;
        for (const auto& [name, level] : levels) {
            marks[name] = Mark::New;
        }
        // Starts from each level not reached so far, so a cycle that no other level leads into is
        // found too.
        for (const auto& [start, unused] : levels) {
            if (marks[start] != Mark::New) {
                continue;
            }
            // Each entry is a level and the position of the lock to follow next, which takes the
            // place of a recursive call's frame. For a level locked behind B and C the position
            // goes from 0 to 1 when B is entered, and the walk comes back to C once B is done.
            std::vector<std::pair<std::string, std::size_t>> trail = {{start, 0}};
            marks[start] = Mark::Open;
            while (!trail.empty()) {
                auto& [name, next] = trail.back();
                const std::vector<std::string>& lock = levels.at(name).lock;
                if (next == lock.size()) {
                    marks[name] = Mark::Done;
                    trail.pop_back();
                    continue;
                }
                // next is advanced here because it refers into trail: the emplace_back below may
                // move the storage and leave both name and next dangling.
                const std::string other = lock[next++];
                if (marks[other] == Mark::Open) {
                    std::string cycle;
                    bool inCycle = false;
                    for (const auto& [step, unusedIndex] : trail) {
                        // Leaves out the steps that only lead up to the cycle. With the trail A,
                        // B, C and a lock back to B, the text becomes "B -> C -> B".
                        inCycle = inCycle || step == other;
                        if (inCycle) {
                            cycle += step + " -> ";
                        }
                    }
                    problem(file, "lock cycle: " + cycle + other);
                } else if (marks[other] == Mark::New) {
                    marks[other] = Mark::Open;
                    trail.emplace_back(other, 0);
                }
            }
        }
        const auto last = levels.find(kLastLevel);
        if (last == levels.end()) {
            return;
        }
        // Collects the levels the last one is locked behind, directly or through others. A level's
        // own locks are added only on the first visit, so the search ends even when locks are
        // shared or form a cycle.
        std::set<std::string> behind;
        std::vector<std::string> todo = last->second.lock;
        while (!todo.empty()) {
            const std::string name = todo.back();
            todo.pop_back();
            if (behind.insert(name).second) {
                const auto& lock = levels.at(name).lock;
                todo.insert(todo.end(), lock.begin(), lock.end());
            }
        }
        std::string missing;
        for (const auto& [name, level] : levels) {
            // The last level is where the search started, and the present is exempt because it has
            // to be open without any lock; all others must have been reached.
            if (name != kLastLevel && name != kPresentLevel && behind.count(name) == 0) {
                missing += (missing.empty() ? "" : ", ") + name;
            }
        }
        if (!missing.empty()) {
            problem(file, "\"" + std::string(kLastLevel) + "\" is not locked behind " + missing);
        }
    }

    void checkPersonality(const std::map<std::string, Level>& levels) {
        const std::string file = ZuPlayerInfo::kPersonalityConfigFile;
        const ValueMap* config = table(file);
        if (config == nullptr) {
            return;
        }
        // The match is checked both ways: here a key in the table that is no attribute, such as a
        // misspelt one, and below an attribute that the table lacks.
        for (const auto& [key, value] : *config) {
            if (std::find(kAttributes.begin(), kAttributes.end(), key) == kAttributes.end()) {
                problem(file, "\"" + key +
                                  "\" is no attribute (one of sound, economy, personality, body, "
                                  "faces)");
            }
        }
        for (const char* attribute : kAttributes) {
            const Value* names = get(file, config, attribute, {Type::List});
            if (names == nullptr) {
                continue;
            }
            const ValueList& list = names->asValueList();
            std::vector<std::string> known;
            for (std::size_t index = 0; index < list.size(); ++index) {
                const bool isLevel = list[index].getType() == Type::String &&
                                     levels.count(list[index].asString()) != 0;
                // Only real levels go into known, so the lookup of a stage count further down
                // cannot meet a name without an entry.
                if (isLevel) {
                    known.push_back(list[index].asString());
                } else {
                    problem(file, "\"" + std::string(attribute) + "[" + std::to_string(index) +
                                      "]\" names " + describe(list[index]) + ", which is no level");
                }
            }
            // The girl's content covers values 0..2: one level of an even number of stages
            // (50 % gives 1, 100 % gives 2).
            if (known.size() != 1) {
                problem(file, "\"" + std::string(attribute) + "\" lists " +
                                  std::to_string(list.size()) +
                                  " levels; the values 0..2 need exactly one");
            } else if (levels.at(known[0]).stages % 2 != 0) {
                // The value follows the share of stages finished. With 3 stages the shares are 0,
                // 33, 67 and 100 %, so half is never met; with 4 stages, two of them make 50 %.
                problem(file, "\"" + std::string(attribute) + "\": level " + known[0] + " has " +
                                  std::to_string(levels.at(known[0]).stages) +
                                  " stages, so it never reads 50 %");
            }
        }
    }

    void checkPages(const std::map<std::string, Level>& levels) {
        const std::string file = LevelLayer::kPagesFile;
        const ValueMap* root = table(file);
        if (root == nullptr) {
            return;
        }
        const Value* pageList = get(file, root, "Levels", {Type::List});
        if (pageList == nullptr) {
            return;
        }
        const ValueList& all = pageList->asValueList();
        // The level names met on pages so far. It shows a second page for the same level during
        // the loop and, after it, the levels that have no page.
        std::set<std::string> named;
        for (std::size_t index = 0; index < all.size(); ++index) {
            const std::string where = "Levels[" + std::to_string(index) + "]";
            if (all[index].getType() != Type::Map) {
                problem(file, "\"" + where + "\" is " + kindName(all[index].getType()) +
                                  ", not a dictionary");
                continue;
            }
            const ValueMap& page = all[index].asValueMap();
            const auto name = text(file, &page, "name", where);
            for (const char* key : {"image", "title", "text", "heart"}) {
                text(file, &page, key, where);
            }
            if (name) {
                if (levels.count(*name) == 0) {
                    problem(file,
                            "\"" + where + "/name\" is " + quoted(*name) + ", which is no level");
                }
                if (!named.insert(*name).second) {
                    problem(file, "\"" + where + "/name\": " + quoted(*name) + " has two pages");
                }
            }
        }
        if (all.size() < 2) {
            problem(file, "needs at least two pages (the second is shown first)");
        }
        for (const auto& [name, level] : levels) {
            if (named.count(name) == 0) {
                problem(file, "level \"" + name + "\" has no page, so it can never be played");
            }
        }
    }

    // namedBy is used only when the file is missing; faults inside the world are reported against
    // the world file itself.
    void checkWorld(const std::string& file, const std::string& namedBy) {
        if (!requireFile(file, namedBy)) {
            return;
        }
        const ValueMap* world = table(file);
        if (world == nullptr) {
            return;
        }
        for (const char* key : {"title", "msgbox", "message", "bgm"}) {
            text(file, world, key);
        }
        // The results are dropped: ruled() has recorded any problem, and nothing further on
        // depends on these numbers.
        ruled(file, world, content::kCountDefault);
        ruled(file, world, content::kCountMax);
        ruled(file, world, content::kSpawnInterval);
        // The bottom bar rolls in to this date: yyyymmdd, a real day.
        ruled(file, world, content::kWorldDate, {}, nullptr, [](const Value& date) {
            return std::to_string(date.asInt64()) + " is not a date written yyyymmdd";
        });
        // The game scene shows these pages the first time the level is entered.
        pages(file, world, "introduce");
        if (const auto sub = text(file, world, "subCharacter")) {
            checkItem(*sub, file + ": subCharacter", {"walking", "stop"}, {});
        }
    }

    void checkMainCharacter() {
        // The main character is named by code, so namedBy is empty. It needs more than a world's
        // sub character does: a punch and a kick besides walking and standing, and the two event
        // frames.
        checkItem(ZuWorld::kMainCharacterFile, {}, {"walking", "stop", "punch", "kick"},
                  {"punch", "kickEnd"});
    }

    // A character's property list: its render layout holds the animations of the statuses it
    // takes and the event frames the world waits for.
    void checkItem(const std::string& file, const std::string& namedBy,
                   const std::vector<std::string>& animations,
                   const std::vector<std::string>& events) {
        // A character used by several worlds is checked once. It enters _items only after its file
        // was found, so a missing file is reported for each place that names it.
        if (_items.count(file) != 0 || !requireFile(file, namedBy)) {
            return;
        }
        _items.insert(file);
        const ValueMap* item = table(file);
        if (item == nullptr) {
            return;
        }
        // Read before the status, because the rule for the status is built from whether the item
        // can be touched.
        const bool touchable = !ruled(file, item, content::kNotTouch).value;
        ruled(file, item, content::itemStatus(touchable));
        const ValueMap* render = dict(file, item, ZuTouchItem::kRenderKey);
        if (render == nullptr) {
            return;
        }
        const auto csd = text(file, render, ZuTouchItemRender::kLayoutKey, ZuTouchItem::kRenderKey);
        if (!csd || !requireFile(*csd, file + ": " + ZuTouchItem::kRenderKey + "/" +
                                           ZuTouchItemRender::kLayoutKey)) {
            return;
        }
        const LayoutDocument* document = layout(*csd);
        if (document == nullptr) {
            return;
        }
        for (const std::string& name : animations) {
            if (!hasAnimation(*csd, name)) {
                problem(*csd, "has no animation \"" + name + "\" (the character of " + file +
                                  " plays it)");
            }
        }
        for (const std::string& name : events) {
            // Without a timeline each event counts as missing; testing for it first also guards
            // the accesses that follow.
            const bool found =
                document->timeline &&
                std::any_of(document->timeline->events.begin(), document->timeline->events.end(),
                            [&](const ct::TimelineEvent& event) { return event.name == name; });
            if (!found) {
                problem(*csd, "has no event frame \"" + name + "\" (the world waits for it)");
            }
        }
    }

    // Follows the path one name at a time among direct children; the first child of a name counts.
    // For "A/B" the first round takes "A" and moves start to 2, the second takes "B" and moves it
    // to 4, past the length of 3, which ends the loop. The min turns "no further slash" into the
    // end of the text. A name that is not found ends the walk with null.
    static const NodeOptions* findNode(const NodeOptions& root, const std::string& path) {
        const NodeOptions* found = &root;
        std::size_t start = 0;
        while (found != nullptr && start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string name = path.substr(start, end - start);
            const auto it =
                std::find_if(found->children.begin(), found->children.end(),
                             [&](const NodeOptions& child) { return child.name == name; });
            found = it != found->children.end() ? &*it : nullptr;
            start = end + 1;
        }
        return found;
    }

    // Goes through the table of rules first. What follows concerns the roots and a timeline, which
    // no rule can express, since a rule names a node below the root.
    void checkLayouts() {
        for (const auto& [file, rules] : layoutRules()) {
            const LayoutDocument* document = layout(file);
            if (document == nullptr) {
                continue;
            }
            for (const NodeRule& rule : rules) {
                const NodeOptions* node = findNode(*document->root, rule.path);
                if (node == nullptr) {
                    problem(file, "node \"" + rule.path + "\" is missing");
                } else if (!rule.kinds.empty() && std::find(rule.kinds.begin(), rule.kinds.end(),
                                                            node->type) == rule.kinds.end()) {
                    std::string kinds;
                    for (const std::string& kind : rule.kinds) {
                        kinds += (kinds.empty() ? "" : " or ") + kind;
                    }
                    problem(file,
                            "node \"" + rule.path + "\" is a " + node->type + ", not a " + kinds);
                }
            }
        }
        if (const LayoutDocument* page = layout(LevelLayer::kPageLayoutFile);
            page != nullptr && page->root->type != "Panel") {
            problem(LevelLayer::kPageLayoutFile,
                    "the root is not a Panel (pages of a page view are)");
        }
        if (const LayoutDocument* levels = layout(LevelLayer::kLayoutFile)) {
            if (levels->root->reader != LevelLayerReader::kName) {
                problem(LevelLayer::kLayoutFile, "the root is not built by \"" +
                                                     std::string(LevelLayerReader::kName) + "\"");
            }
            // The layer places its page view in screen points and moves itself by y only.
            const ct::Vec2 anchor = levels->root->anchor.value_or(ct::Vec2{0.5f, 0.5f});
            // A layout that states no anchor is taken as anchored at its middle and so is
            // reported: the corner has to be written out.
            if (anchor.x != 0 || anchor.y != 0) {
                problem(LevelLayer::kLayoutFile, "the root is anchored at [" + number(anchor.x) +
                                                     ", " + number(anchor.y) +
                                                     "], not at its corner [0, 0]");
            }
        }
        if (const LayoutDocument* bar = layout(ButtomBar::kLayoutFile)) {
            // A bar without a timeline counts as 0 frames long, so it is reported as too short
            // instead of being passed over.
            const int duration = bar->timeline ? bar->timeline->duration : 0;
            if (duration < ButtomBar::kTimelineEndFrame) {
                problem(ButtomBar::kLayoutFile, "the timeline has " + std::to_string(duration) +
                                                    " frames; the bar loops frames " +
                                                    std::to_string(ButtomBar::kTimelineStartFrame) +
                                                    " to " +
                                                    std::to_string(ButtomBar::kTimelineEndFrame));
            }
        }
    }

    // With the album dragged to its upper clamp, its last entry lies whole on the page.
    void checkAlbum() {
        const LayoutDocument* item = layout(DataFileItem::kLayoutFile);
        const std::optional<ct::sdl::Image> page = picture(FrontLayer::kAlbumBackground);
        if (item == nullptr || !page) {
            return;
        }
        const auto& size = item->root->size;
        if (!size || !(size->height > 0)) {
            problem(DataFileItem::kLayoutFile,
                    "the root has no size; the album stacks its entries by it");
            return;
        }
        // The height of an entry comes from its layout and that of the page from a picture, so a
        // change to either one can push the last entry over the edge.
        const auto [bottom, top] = albumReach(size->height, page->height);
        // Heights are measured upwards from the page's lower edge. On a page 1000 high with insets
        // of 50 at the bottom and 80 at the top, the entry has to lie within 50 to 920.
        const double low = DataFileView::kClipBottomInset;
        const double high = page->height - DataFileView::kClipTopInset;
        if (bottom < low || top > high) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "entries %g high: at the album's upper clamp the last one spans "
                          "%.0f..%.0f, not inside the page's %g..%g",
                          static_cast<double>(size->height), bottom, top, low, high);
            problem(DataFileItem::kLayoutFile, line);
        }
    }

    // The picture decoded; nothing (problem recorded) when it does not decode.
    std::optional<ct::sdl::Image> picture(const std::string& name) {
        // A missing file gives nothing and records nothing, since whoever requires or names it
        // reports that.
        if (!exists(name)) {
            return std::nullopt;
        }
        const std::string path = (_res / name).string();
        // A non-empty answer is the reason for the refusal in words fit for the report, and it
        // ends the attempt before the file is decoded.
        if (const std::string refusal = ct::getDecodeRefusal(path); !refusal.empty()) {
            // The same picture may be asked for by the album, the sweep and the covering check.
            // The set keeps its problem to one line, although the picture itself is decoded anew
            // each time.
            if (_undecodable.insert(name).second) {
                problem(name, refusal);
            }
            return std::nullopt;
        }
        ct::sdl::Image image = ct::sdl::readPng(path);
        if (image.empty()) {
            if (_undecodable.insert(name).second) {
                problem(name, "is not a picture the game can decode");
            }
            return std::nullopt;
        }
        return image;
    }

    void checkSound(const std::string& name) {
        // Opened at the first sound and then kept for the rest of the run, so a folder without
        // sounds opens no device.
        if (!_audio) {
            _audio = std::make_unique<ct::sdl::SdlAudioBackend>();
        }
        if (_audio->isMuted()) {
            // A muted backend can decode none of the sounds, so this is said once, on the first
            // sound met, and not for each file.
            if (!_soundUnchecked) {
                _soundUnchecked = true;
                problem(name, "sounds cannot be decoded here: SDL opened no sound device");
            }
            return;
        }
        const std::string path = (_res / name).string();
        // Its lines are not read. It keeps the loader's own warnings out of the log, as the
        // problem recorded below says what is needed.
        LogCapture log;
        if (!_audio->loadEffect(path)) {
            problem(name, "is not a sound the game can decode");
            return;
        }
        const double seconds = _audio->getEffectSeconds(path);
        if (seconds <= 0) {
            problem(name, "is not a sound the game can decode (it holds no sound)");
            return;
        }
        // A voice is bounded by the time its line is shown; a voice whose speech file did not
        // read is left alone rather than held to the effects' limit.
        const auto voice = _voiceIntervals.find(name);
        const auto& music = PreLoading::musicFiles();
        const auto& effects = PreLoading::effectFiles();
        double limit = 0;
        // The order decides which limit applies: a voice is held to its line even if its name
        // begins like an effect's. The lists come with a prefix test, so a file called bgm_ or se_
        // something is bounded even when it is not preloaded. A sound that fits none of these is
        // only decoded.
        if (voice != _voiceIntervals.end()) {
            // The interval is in milliseconds, the length in seconds: 2500 gives a limit of 2.5 s.
            limit = static_cast<double>(voice->second) / 1000.0;
        } else if (std::find(music.begin(), music.end(), name) != music.end() ||
                   name.rfind("bgm_", 0) == 0) {
            limit = kMaxMusicSeconds;
        } else if (std::find(effects.begin(), effects.end(), name) != effects.end() ||
                   name.rfind("se_", 0) == 0) {
            limit = kMaxEffectSeconds;
        } else {
            return;
        }
        if (seconds > limit + kSoundSlack) {
            char line[160];
            std::snprintf(
                line, sizeof line, "lasts %.1f s; %s %.1f s", seconds,
                voice != _voiceIntervals.end() ? "its line is shown" : "sounds stay under", limit);
            problem(name, line);
        }
    }

    // Every file loads with its reader, and every file a content file names exists.
    void checkEveryFile() {
        // The names are gathered and sorted before any file is read. The order of a directory walk
        // is unspecified, and without the sort the report could differ between machines.
        std::vector<std::string> names;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(_res, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file(error)) {
                // Relative to the folder and with forward slashes, the form in which content files
                // name each other, so a file reached both ways shares one cache entry.
                names.push_back(fs::relative(it->path(), _res, error).generic_string());
            }
        }
        std::sort(names.begin(), names.end());
        _files = static_cast<int>(names.size());
        for (const std::string& name : names) {
            // Lower case, so that the suffix is recognised however it is written. Files with other
            // suffixes are counted but not opened here.
            const std::string suffix = ct::asciiLowercase(fs::path(name).extension().string());
            if (suffix == ".plist") {
                if (const ValueMap* map = table(name)) {
                    // The table is wrapped in a Value so that the walk can treat the top like any
                    // nested value. The temporary lives until the call returns, which is as long
                    // as the walk keeps pointers into it.
                    referencesIn(name, Value(*map), "");
                }
            } else if (suffix == ".csb") {
                if (const LayoutDocument* document = layout(name)) {
                    referencesIn(name, *document);
                }
            } else if (suffix == ".png") {
                picture(name);
            } else if (suffix == ".mp3") {
                checkSound(name);
            }
        }
    }

    // A string without a known suffix is ignored. The others are counted before the file is looked
    // for, so the total includes those that are missing.
    void reference(const std::string& file, const std::string& where, const std::string& name) {
        if (endsWithFileSuffix(name)) {
            ++_references;
            requireFile(name, file + ": " + (where.empty() ? "root" : where));
        }
    }

    // Iterative: the readers bound the depth, but the walk need not rely on it.
    void referencesIn(const std::string& file, const Value& root, const std::string& rootWhere) {
        std::vector<std::pair<const Value*, std::string>> todo = {{&root, rootWhere}};
        while (!todo.empty()) {
            // Copied out before the pop, which destroys the entry; a reference to it would dangle
            // in the lines below.
            auto [value, where] = todo.back();
            todo.pop_back();
            if (value->getType() == Type::Map) {
                const ValueMap& map = value->asValueMap();
                // Reversed onto the stack, so they come out in order.
                for (auto it = map.rbegin(); it != map.rend(); ++it) {
                    todo.emplace_back(&it->second, join(where, it->first));
                }
            } else if (value->getType() == Type::List) {
                const ValueList& list = value->asValueList();
                // Counts down to 0 with an unsigned index: a list of 3 gives 2, 1, 0, and an empty
                // one ends at once. Pushed in this order, the first element is the next to be
                // taken.
                for (std::size_t i = list.size(); i-- > 0;) {
                    todo.emplace_back(&list[i], where + "[" + std::to_string(i) + "]");
                }
            } else if (value->getType() == Type::String) {
                reference(file, where, value->asString());
            }
        }
    }

    // Does for a layout what the walk above does for a table, with node paths in place of key
    // paths. The root can be used directly because layout() hands out no document without one.
    void referencesIn(const std::string& file, const LayoutDocument& document) {
        std::vector<const NodeOptions*> todo = {&*document.root};
        while (!todo.empty()) {
            const NodeOptions* node = todo.back();
            todo.pop_back();
            // The options of a node that can name a file. Each may be unset and is then skipped; a
            // font given by a name without a file suffix is passed over by reference().
            for (const auto& [key, value] :
                 {std::pair{"picture", &node->picture}, std::pair{"pressed", &node->pressed},
                  std::pair{"disabled", &node->disabled}, std::pair{"fontName", &node->fontName},
                  std::pair{"charMap", &node->charMap}}) {
                if (*value) {
                    reference(file, node->path + "/" + key, **value);
                }
            }
            for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
                todo.push_back(&*it);
            }
        }
        // A timeline can change a node's picture, and such a picture may be named nowhere else.
        // The place reads like "timeline/face@12", the node's path and the frame; tracks of other
        // properties are skipped.
        if (document.timeline) {
            for (const ct::TimelineTrack& track : document.timeline->tracks) {
                if (track.property != ct::TimelineProperty::Picture) {
                    continue;
                }
                for (const ct::KeyFrame& frame : track.frames) {
                    reference(file,
                              "timeline/" + track.nodePath + "@" + std::to_string(frame.frame),
                              frame.text);
                }
            }
        }
    }

    // Where each full-screen picture stands: centred in the window (the guide's, which takes
    // the touches on it), or its lower left corner at a height above the bottom.
    struct FullScreen {
        bool centred = false;
        // Stays 0 for a centred picture, so one subtraction gives the height needed in both cases.
        int bottom = 0;
        // The content that names the picture, for the message; empty when code names it.
        std::string namedBy;
    };

    // The names are read quietly: their kinds and files are the other rules' business. One
    // picture may be placed in several ways, each its own requirement.
    std::vector<std::pair<std::string, FullScreen>> fullScreenPictures() {
        std::vector<std::pair<std::string, FullScreen>> found;
        // Adds a picture if the map has a non-empty string under the key, and otherwise does
        // nothing, whatever the cause.
        const auto note = [&](const ValueMap* map, const char* key, int bottom,
                              const std::string& namedBy) {
            const auto it = map != nullptr ? map->find(key) : ValueMap::const_iterator{};
            if (map != nullptr && it != map->end() && it->second.getType() == Type::String &&
                !it->second.asString().empty()) {
                found.emplace_back(it->second.asString(), FullScreen{false, bottom, namedBy});
            }
        };
        // A null map gives null, and note() accepts null too. The calls can therefore be chained
        // straight from table(), and an unreadable file just adds no picture.
        const auto entry = [](const ValueMap* map, const std::string& key) -> const ValueMap* {
            const auto it = map != nullptr ? map->find(key) : ValueMap::const_iterator{};
            return map != nullptr && it != map->end() && it->second.getType() == Type::Map
                       ? &it->second.asValueMap()
                       : nullptr;
        };
        found.emplace_back(GuideLayer::kPicture, FullScreen{true, 0, {}});
        found.emplace_back(FrontLayer::kEcoPicture, FullScreen{false, kHomePictureY, {}});
        const std::string girls = Girl::kGirlConfigFile;
        for (int economy = 0; economy < kEconomies; ++economy) {
            const std::string key = getEconomyString(economy);
            note(entry(table(girls), key), "background", kHomePictureY, girls + ": " + key);
        }
        const std::string over = "GameOver.plist";
        for (const char* turn : {"1", "2"}) {
            note(entry(table(over), turn), "background", 0, over + ": " + turn);
        }
        const std::string levels = ZuPlayerInfo::kLevelConfigFile;
        if (const ValueMap* config = table(levels)) {
            // The level only names its world, and the background is named in the world's own file,
            // so this goes one table further than the loops above.
            for (const auto& [name, value] : *config) {
                const ValueMap* level = entry(config, name);
                const auto map = level != nullptr ? level->find("map") : ValueMap::const_iterator{};
                if (level != nullptr && map != level->end() &&
                    map->second.getType() == Type::String && exists(map->second.asString())) {
                    const std::string world = map->second.asString();
                    note(table(world), "background", 0, world);
                }
            }
        }
        return found;
    }

    void checkCoveringPictures() {
        const int width = static_cast<int>(AppDelegate::kDesignWidth);
        for (const auto& [name, place] : fullScreenPictures()) {
            const auto image = picture(name);
            // The higher a picture stands, the less of the window it has to fill: in a window 1680
            // high, one at y 170 needs 1510 rows and one at y 0 needs all 1680. The width asked
            // for is the full design width in each case.
            const int height = kTallestWindowHeight - place.bottom;
            // A picture that is missing or does not decode is skipped, as its size is unknown and
            // its absence is reported by other checks.
            if (!image || (image->width >= width && image->height >= height)) {
                continue;
            }
            const std::string size =
                std::to_string(image->width) + " x " + std::to_string(image->height);
            if (place.centred) {
                problem(name, "is " + size + "; centred, it must cover the tallest window (" +
                                  std::to_string(width) + " x " +
                                  std::to_string(kTallestWindowHeight) + ")");
            } else {
                problem(name, "is " + size + "; placed at y " + std::to_string(place.bottom) +
                                  ", it must reach the top of the tallest window (" +
                                  std::to_string(width) + " x " + std::to_string(height) +
                                  (place.namedBy.empty() ? "" : ", named by " + place.namedBy) +
                                  ")");
            }
        }
    }

    fs::path _res;
    std::vector<std::string> _problems;
    std::map<std::string, std::optional<ValueMap>> _tables;
    std::map<std::string, std::shared_ptr<const LayoutDocument>> _layouts;
    std::map<std::string, int64_t> _voiceIntervals;  // voice file -> shortest time shown (ms)
    std::set<std::string> _items;
    std::set<std::string> _undecodable;
    std::unique_ptr<ct::sdl::SdlAudioBackend> _audio;
    bool _soundUnchecked = false;
    int _references = 0;
    int _files = 0;
};

// Prints to stderr and returns 2, so that a wrong call can be told from a check that found
// problems, which exits with 1. Callers return the result directly.
int usage(const std::string& problem) {
    std::fprintf(stderr, "chronotap check-content: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

// Runs the same check without printing. It leaves the log level and the sound driver as the caller
// has set them, while the command below sets both. The problems are copied out, as the checker
// ends with the call.
std::vector<std::string> checkContent(const std::string& res) {
    Checker checker(res);
    checker.run();
    return checker.problems();
}

int runCheckContentCommand(int argc, char** argv) {
    // The folder is chosen in three steps: --res wins over the environment variable, and that over
    // "res". A variable that is set but empty counts as unset.
    const char* fromEnvironment = std::getenv("CHRONOTAP_RES");
    std::string res =
        fromEnvironment != nullptr && fromEnvironment[0] != '\0' ? fromEnvironment : "res";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // --res as the last argument, with no folder behind it, fails this test and ends in the
        // usage message. Given twice, the later one holds.
        if (arg == "--res" && i + 1 < argc) {
            res = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            return usage(arg == "--res" ? "--res needs a folder"
                                        : "unknown argument " + std::string(arg));
        }
    }
    std::error_code error;
    if (!fs::is_directory(res, error)) {
        return usage(res + " is not a folder");
    }
    // Sounds are decoded, never played: no sound card is needed.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ct::setMinimumLogLevel(ct::LogLevel::Warning);
    // Comes after the driver is set: the sound device is opened during run() and takes the driver
    // from the environment at that time.
    Checker checker(res);
    checker.run();
    for (const std::string& line : checker.problems()) {
        std::printf("%s\n", line.c_str());
    }
    const std::size_t count = checker.problems().size();
    std::printf("check-content: %d files, %d file references, %zu problem%s\n", checker.files(),
                checker.references(), count, count == 1 ? "" : "s");
    return checker.problems().empty() ? 0 : 1;
}

}  // namespace chronotap
