/*
 * Translates an attribute value into its config key through a switch without a default, so an
 * unlisted number falls through to the empty string.
 */
#include "PersonalityType.h"

#include "GameConstants.h"

const char* getPersonalityKey(PersonalityType type) {
    switch (type) {
        case PersonalityTypeSound:
            return "sound";
        case PersonalityTypeEconomy:
            return "economy";
        case PersonalityTypePersonality:
            return "personality";
        case PersonalityTypeBody:
            return "body";
        case PersonalityTypeFaces:
            return "faces";
    }
    return "";
}
