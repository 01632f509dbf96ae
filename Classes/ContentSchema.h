#pragma once
// What the game accepts in its content, declared once: the rule of every number it reads (key,
// kind, range, the default it goes on with) and the names of the nodes and pictures it looks
// up. The game reads through these and `chronotap check-content` checks by them, so the check
// passes exactly what the game takes.

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "ct/base.h"

// How a value broke its rule.
enum class ContentFault { None, Missing, WrongKind, OutOfRange };

// What reading one value gave: the value the game goes on with and, when the content broke the
// rule, the fault and the game's words for it ("51 is out of range, expected ...; using 4").
template <typename T>
struct ContentRead {
    T value{};
    ContentFault fault = ContentFault::None;
    std::string problem;

    [[nodiscard]] bool ok() const { return fault == ContentFault::None; }
};

// An integer from min to max; anything else reads as the fallback.
struct IntegerRule {
    const char* key;
    int min;
    int max;
    int fallback;
};
// A finite number (integer or real) greater than 0 that a float holds.
struct PositiveRule {
    const char* key;
    float fallback;
};
// An integer that is a calendar date yyyymmdd (years 1 to 9999, leap years counted).
struct DateRule {
    const char* key;
    int fallback;
};
// A bool that may be absent (the fallback, without a word).
struct OptionalBoolRule {
    const char* key;
    bool fallback;
};

// `value` is the entry as looked up (null when absent).
[[nodiscard]] ContentRead<int> readValue(const IntegerRule& rule, const ct::Value& value);
[[nodiscard]] ContentRead<float> readValue(const PositiveRule& rule, const ct::Value& value);
[[nodiscard]] ContentRead<int> readValue(const DateRule& rule, const ct::Value& value);
[[nodiscard]] ContentRead<bool> readValue(const OptionalBoolRule& rule, const ct::Value& value);

// Whether yyyymmdd is a real calendar date.
[[nodiscard]] bool isCalendarDate(long long yyyymmdd);

namespace content {

// World settings, the file a level's "map" names. The field holds up to kMaxTouchItemLimit
// characters; most levels start with 4 and grow to 7, one every 2.5 s.
inline constexpr int kMaxTouchItemLimit = 50;
inline constexpr IntegerRule kCountDefault{"countDefault", 0, kMaxTouchItemLimit, 4};
inline constexpr IntegerRule kCountMax{"countMax", 0, kMaxTouchItemLimit, 7};
inline constexpr PositiveRule kSpawnInterval{"interval", 2.5f};
// 0 shows no real date.
inline constexpr DateRule kWorldDate{"date", 0};

// A character's property list: "Status" is one of the statuses with behaviour, 2 (walking) to
// 6 (kick); the untouchable main character otherwise stands (3), others walk (2).
inline constexpr int kMinItemStatus = 2;
inline constexpr int kMaxItemStatus = 6;
[[nodiscard]] constexpr IntegerRule itemStatus(bool touchable) {
    return {"Status", kMinItemStatus, kMaxItemStatus, touchable ? 2 : 3};
}
inline constexpr OptionalBoolRule kNotTouch{"notTouch", false};

// A voice entry of a speech file: how long the line is shown, in milliseconds.
inline constexpr IntegerRule kSpeechInterval{"interval", 1, 60000, 3000};

// A level entry of the level configuration: the world settings file, the levels that must be
// complete first, the points of each stage and whether it is the last level.
inline constexpr const char kLevelMapKey[] = "map";
inline constexpr const char kLevelLockKey[] = "lock";
inline constexpr const char kLevelTimesKey[] = "times";
inline constexpr const char kLevelLastKey[] = "LastLevelFlag";
// A stage of a level entry's "times": the points it asks for. A stage of no points would be
// done on entry; one of more than an int holds cannot be counted. A level with a bad stage is
// not built (the fallback is never used).
inline constexpr IntegerRule kStagePoints{kLevelTimesKey, 1, std::numeric_limits<int>::max(), 0};

// Node names the screens look up in their layouts (each among its parent's children) and the
// pictures they load by name. check-content requires each node and picture in res/.

// TopBar.csb: the strip with the stage's texts and progress, the pill button, badge and menu.
inline constexpr const char kTopBarStrip[] = "TopBar";
inline constexpr const char kTopBarMaxText[] = "Text_Max";
inline constexpr const char kTopBarCurrentText[] = "Text_Current";
inline constexpr const char kTopBarTitleText[] = "Text_Title";
inline constexpr const char kTopBarProgress[] = "LoadingBar_1";
inline constexpr const char kTopBarPillButton[] = "Button_Pill";
inline constexpr const char kTopBarPillBadge[] = "Image_Pill_Count";
inline constexpr const char kTopBarPillCount[] = "Text_Pill_Count";  // in the badge
inline constexpr const char kTopBarMenu[] = "Image_Menu";
inline constexpr const char kTopBarUseButton[] = "Button_Use";  // the three in the menu
inline constexpr const char kTopBarShareButton[] = "Button_Share";
inline constexpr const char kTopBarVideoButton[] = "Button_Video";

// ButtomBar.csb: all under "Background"; each date digit is Panel_D/Image_D/Label_D.
inline constexpr const char kButtomBarBackground[] = "Background";
inline constexpr const char kButtomBarButtonHolder[] = "Sprite_Button";
inline constexpr const char kButtomBarRedButton[] = "Button_Red";
inline constexpr std::array<const char*, 8> kButtomBarDigits = {
    "Year_1", "Year_2", "Year__3", "Year_4", "Month__1", "Month_2", "Day_1", "Day_2"};
inline constexpr const char kButtomBarCountTens[] = "Text_Count_1";
inline constexpr const char kButtomBarCountUnits[] = "Text_Count_2";
inline constexpr const char kButtomBarRadar[] = "Sprite_Radar";
inline constexpr const char kButtomBarRadarHolder[] = "Node_1";
inline constexpr const char kButtomBarSweep[] = "Image_3";  // the two in the holder
inline constexpr const char kButtomBarSweepShadow[] = "Image_3_0";

// IntroduceLayer.csb.
inline constexpr const char kIntroduceBackground[] = "Image_Background";
inline constexpr const char kIntroduceText[] = "Text_Content";  // the two in the background
inline constexpr const char kIntroduceNextButton[] = "Button_Next";
inline constexpr const char kIntroduceBlocker[] = "Panel_1";

// LevelItem.csb, a page of the level selection, and the pictures it shows.
inline constexpr const char kPageImage[] = "imageView";
inline constexpr const char kPageTitle[] = "titleView";
inline constexpr const char kPageText[] = "textView";
inline constexpr const char kPageHeart[] = "heartView";
// The heart at 0, 50 and 100 % complete.
inline constexpr std::array<const char*, 3> kHeartPictures = {"heart_0.png", "heart_50.png",
                                                              "heart_100.png"};
// The present's page by the girl's economy (0 to 2), the future's while it is locked.
inline constexpr std::array<const char*, 3> kPresentPagePictures = {
    "stage0_1_image.png", "stage0_2_image.png", "stage0_3_image.png"};
inline constexpr const char kLockedFuturePicture[] = "stage7_image_nodata.png";

// DataFileItem.csb: the two marks of each attribute value (0 to 2), each a holder and its icon
// under the entry's panel.
struct AlbumMark {
    const char* holder;
    const char* icon;
};
inline constexpr std::array<std::array<AlbumMark, 2>, 3> kAlbumMarks{{
    {{{"Image_face_1", "Image_1"}, {"Image_face_2", "Image_1_5"}}},
    {{{"Image_body_1", "Image_1_11"}, {"Image_body_2", "Image_1_5_14"}}},
    {{{"Image_prop_1", "Image_1_11_17"}, {"Image_prop_2", "Image_1_5_14_20"}}},
}};

// The arrow that points at the top bar in the game scene's guide.
inline constexpr const char kGuideArrowPicture[] = "guide_arrow.png";

}  // namespace content
