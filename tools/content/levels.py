"""Levels: levelConfigration.plist, personalityConfigration.plist and Levels.plist.

One play-through: "2015" is the present (the home year; its page leads home and it is never
played); five past years, each the one level behind one of the girl's five attributes, with two
stages, so each attribute grows 0 -> 1 -> 2; "20XX" is the last level, locked until the five are
complete. Each past level unlocks the next one back in time.

Other generators (the play field's worlds, the level pages) read LEVELS from here.
"""

from dataclasses import dataclass, field

ORDER = 10


@dataclass(frozen=True)
class Level:
    name: str
    era: str                      # "past", "present" or "future": the palette (ART.md)
    times: tuple                  # points per stage
    lock: tuple = ()              # levels that must be 100 % complete first
    attribute: str = ""           # key in personalityConfigration.plist, or "" for none
    date: int = 0                 # yyyymmdd shown on the date console when arriving
    title: str = ""               # how the level is called on its page and in the game
    last: bool = False            # "LastLevelFlag"
    extra: dict = field(default_factory=dict, compare=False)

    @property
    def map(self):
        """The level's world property list (made by the play field's generator)."""
        return f"world_{self.name}.plist"

    @property
    def page_image(self):
        # The present's page always shows her home (stage0_<economy + 1>_image.png).
        if self.name == PRESENT:
            return "stage0_1_image.png"
        return f"level/stage_{self.name}_image.png"

    @property
    def subtitle(self):
        return self.title.replace(self.name, "").strip()

    @property
    def page_title(self):
        return f"level/stage_{self.name}_title.png"

    @property
    def page_text(self):
        return f"level/stage_{self.name}_text.png"


PRESENT = "2015"
LAST = "20XX"
ATTRIBUTES = ("sound", "economy", "personality", "body", "faces")  # PersonalityType 0..4

_PAST = (
    Level("2012", "past", (12, 15), (), "economy", 20120704, "Summer Festival 2012"),
    Level("2005", "past", (14, 16), ("2012",), "faces", 20050918, "School Days 2005"),
    Level("1999", "past", (15, 18), ("2005",), "body", 19991231, "Millennium Eve 1999"),
    Level("1989", "past", (16, 18), ("1999",), "personality", 19891109, "The Wall 1989"),
    Level("1970", "past", (18, 20), ("1989",), "sound", 19700721, "Moon Landing 1970"),
)

LEVELS = (
    Level(PRESENT, "present", (10,), (), "", 20150401, "Today 2015"),
    *_PAST,
    Level(LAST, "future", (20, 20), tuple(level.name for level in _PAST), "", 20991231,
          "The Future 20XX", last=True),
)

# Page order of the level selection; the second page (index 1) is the one shown first, so the
# first level to play greets the player, the present sits to its left and the future at the end.
PAGE_ORDER = (PRESENT, "2012", "2005", "1999", "1989", "1970", LAST)


def by_name(name):
    return next(level for level in LEVELS if level.name == name)


def level_configuration():
    return {
        level.name: {
            "map": level.map,
            "lock": list(level.lock),
            "times": list(level.times),
            "LastLevelFlag": level.last,
        }
        for level in LEVELS
    }


def personality_configuration():
    return {
        attribute: [level.name for level in LEVELS if level.attribute == attribute]
        for attribute in ATTRIBUTES
    }


def pages():
    return {
        "Levels": [
            {
                "name": level.name,
                "image": level.page_image,
                "title": level.page_title,
                "text": level.page_text,
                "heart": "heart_0.png",
            }
            for level in map(by_name, PAGE_ORDER)
        ]
    }


def generate(ctx):
    ctx.plist("levelConfigration.plist", level_configuration())
    ctx.plist("personalityConfigration.plist", personality_configuration())
    ctx.plist("Levels.plist", pages())
