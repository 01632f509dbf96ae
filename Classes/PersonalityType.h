#pragma once

// One of the girl's five attributes. The values are fixed: screens pass them as numbers, and
// the fixed underlying type keeps any other number a valid (unknown) value.
enum PersonalityType : int {
    PersonalityTypeSound = 0,
    PersonalityTypeEconomy = 1,
    PersonalityTypePersonality = 2,
    PersonalityTypeBody = 3,
    PersonalityTypeFaces = 4,
};

// The attribute's key in "personalityConfigration.plist": "sound", "economy", "personality",
// "body" or "faces"; "" for any other value (a key that is never present).
[[nodiscard]] const char* getPersonalityKey(PersonalityType type);
