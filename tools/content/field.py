"""The play field: the characters (mainChara.plist and one wandering character per era, their
layouts and poses) and each level's world property list with its background.

A character's picture is a layout whose root has the character's size and holds one sprite per
pose; its timeline shows one pose at a time. The animations are those the game plays by status:
"walking" (a two-frame step), "stop", "punch" and "kick". The hero's timeline carries the event
frames "punch" (the blow lands: the player may tap again) and "kickEnd" (the kick is over).
Every picture is drawn facing left; the game mirrors it to face right.
"""

import json

import art
import levels

ORDER = 60

MAIN_CHARACTER = "mainChara.plist"
HERO = {"width": 80, "height": 120}
SUB = {"width": 64, "height": 96}

# Statuses (the numbers are the game's): 2 walking, 3 stop.
WALKING = 2
STOP = 3

# Timeline at 60 frames per second: name -> (first frame, last frame).
HERO_ANIMATIONS = {"walking": (0, 19), "stop": (20, 29), "punch": (30, 53), "kick": (60, 89)}
# The blow lands on frame 44 (input comes back); the kick is over on its last frame.
HERO_EVENTS = {"punch": 44, "kickEnd": 89}
# The pose shown from each frame on: the walk steps every 10 frames.
HERO_POSES = {0: "walk_0", 10: "walk_1", 20: "stop", 30: "punch", 60: "kick"}
SUB_ANIMATIONS = {"walking": (0, 19), "stop": (20, 59)}
SUB_POSES = {0: "walk_0", 10: "walk_1", 20: "stop"}

# How full each level's field is: (countDefault, countMax, interval in seconds).
CROWD = {"present": (3, 5, 3.0), "past": (4, 7, 2.5), "future": (6, 10, 1.5)}

MUSIC = {"present": "bgm_now1.mp3", "past": "bgm_past.mp3", "future": "bgm_stage7.mp3"}

SKIN = "#f2c9a0"
HERO_OUTFIT = "#e8413c"
HERO_CAP = "#2f7fc1"


def sub_name(era):
    return f"field/sub_{era}"


def hero_layout():
    return "field/hero.csb"


def pose_file(character, pose):
    return f"field/{character}_{pose}.png"


def background_file(level):
    return f"field/bg_{level.name}.png"


# --- pictures -------------------------------------------------------------------------------

def _shadow(svg, cx, y, rx):
    svg.ellipse(cx, y, rx, rx * 0.22, art.shade(art.OUTLINE, 0.2), stroke=None, opacity=0.35)


def hero(pose):
    """The hero, 80 x 120, facing left: red outfit, blue cap."""
    svg = art.Svg(HERO["width"], HERO["height"])
    _shadow(svg, 44, 114, 26)
    step = {"walk_0": (-6, 6), "walk_1": (6, -6)}.get(pose, (0, 0))
    # Legs (a kick swings the front leg out to the left).
    if pose == "kick":
        svg.path("M44 86 L40 100 L44 113", "none", width=9)
        svg.path("M38 84 L18 92 L6 90", "none", width=9)
        svg.rect(0, 84, 12, 10, art.OUTLINE, rx=4, stroke=None)
        svg.rect(38, 108, 14, 7, art.OUTLINE, rx=3, stroke=None)
    else:
        for dx, x in zip(step, (36, 50)):
            svg.path(f"M{x} 86 L{x + dx} 112", "none", width=9)
            svg.rect(x + dx - 8, 108, 14, 7, art.OUTLINE, rx=3, stroke=None)
    # Body.
    svg.rect(28, 52, 34, 38, HERO_OUTFIT, rx=10)
    svg.rect(30, 56, 30, 8, art.shade(HERO_OUTFIT, 0.3), rx=4, stroke=None)
    # Arms: the front arm punches out to the left with a fist.
    if pose == "punch":
        svg.path("M32 62 L6 60", "none", width=9)
        svg.circle(6, 60, 7, SKIN)
        svg.polygon(art.star_points(8, 46, 12, 5), "#f4c542")
    else:
        swing = {"walk_0": 6, "walk_1": -6}.get(pose, 0)
        svg.path(f"M32 60 L{26 + swing} 82", "none", width=8)
        svg.circle(26 + swing, 83, 5, SKIN)
    svg.path("M58 60 L62 80", "none", width=8)
    # Head with a cap whose peak points left.
    svg.circle(44, 34, 19, SKIN)
    svg.path("M24 30 Q26 12 46 12 Q64 12 64 30 Z", HERO_CAP)
    svg.path("M26 28 L10 31 L26 33 Z", art.shade(HERO_CAP, -0.25))
    svg.circle(34, 36, 2.8, art.OUTLINE, stroke=None)
    svg.path("M30 45 Q35 48 40 45", "none", width=2)
    return svg


def wanderer(era, pose):
    """A wandering character, 64 x 96, facing left, one silhouette per era."""
    palette = art.ERAS[era]
    svg = art.Svg(SUB["width"], SUB["height"])
    _shadow(svg, 32, 91, 20)
    step = {"walk_0": (-5, 5), "walk_1": (5, -5)}.get(pose, (0, 0))
    for dx, x in zip(step, (26, 38)):
        svg.path(f"M{x} 70 L{x + dx} 88", "none", width=7)
    if era == "future":  # a small robot with an antenna
        body = palette["light"]
        svg.rect(16, 44, 32, 28, body, rx=6, stroke=palette["accent"])
        svg.rect(14, 14, 36, 30, body, rx=8, stroke=palette["accent"])
        svg.line(32, 14, 32, 4, stroke=palette["accent"])
        svg.circle(32, 4, 3, palette["accent2"], stroke=None)
        svg.rect(18, 24, 16, 8, palette["accent"], rx=3, stroke=None)
    elif era == "past":  # a gentleman in a bowler hat and a waistcoat
        svg.rect(18, 44, 28, 28, palette["accent"], rx=8)
        svg.rect(28, 46, 8, 24, palette["accent2"], stroke=None)
        svg.circle(32, 30, 15, SKIN)
        svg.ellipse(32, 18, 19, 4, palette["ink"], stroke=None)
        svg.path("M19 18 Q20 4 32 4 Q44 4 45 18 Z", palette["ink"])
        svg.circle(24, 30, 2.4, art.OUTLINE, stroke=None)
        svg.path("M18 38 Q24 35 30 38", "none", width=2)  # moustache
    else:  # a kid in a green hoodie
        svg.rect(18, 44, 28, 28, palette["ground"], rx=9)
        svg.circle(32, 30, 16, SKIN)
        svg.path("M16 30 Q16 12 32 12 Q48 12 48 30 L44 24 Q32 18 20 24 Z", "#4a3020")
        svg.circle(24, 31, 2.4, art.OUTLINE, stroke=None)
        svg.path("M21 39 Q25 41 29 39", "none", width=2)
    if pose == "stop":  # punched: stars turn around the head
        for cx, cy in ((12, 8), (52, 6), (32, 0)):
            svg.polygon(art.star_points(cx, cy + 4, 6, 2.5), "#f4c542", width=1.5)
    return svg


# The background is placed at the bottom left and reaches the top of the tallest window. The play
# zone's top (300 points below the window's top) is 1194 points above the bottom on 21:9, so the
# ground runs up to HORIZON: characters high in the zone walk on the far street, in front of the
# scenery standing on the horizon.
HEIGHT = art.TALLEST
HORIZON = 1210
_GROUND = HEIGHT - HORIZON  # svg y of the horizon


def _past_motif(svg, year, palette):
    """What tells one past year from another, in the strip of sky above the rooftops."""
    with svg.group(transform=f"translate(0,{_GROUND - 420})"):
        if year == "2012":  # summer festival: a string of lanterns
            svg.path("M0 300 Q320 360 640 300", "none", stroke=palette["ink"], width=2)
            for i in range(9):
                x = 40 + i * 70
                y = 300 + 60 * (1 - ((x - 320) / 320) ** 2) - 8
                svg.ellipse(x, y + 14, 11, 15, "#e8413c", width=2)
        elif year == "2005":  # school days: the school clock on its tower
            svg.rect(280, 250, 80, 170, palette["light"])
            svg.circle(320, 300, 26, "#ffffff")
            svg.line(320, 300, 320, 282, width=3)
            svg.line(320, 300, 334, 300, width=3)
        elif year == "1999":  # millennium eve: fireworks
            for cx, cy, color in ((140, 320, "#f4c542"), (470, 300, "#e8413c"),
                                  (330, 350, "#ffffff")):
                svg.polygon(art.star_points(cx, cy, 30, 8, points=8), color, width=2)
        elif year == "1989":  # the wall, painted, across the horizon
            svg.rect(0, 360, 640, 60, "#d8d2c4")
            for i, color in enumerate(("#e8413c", "#2f7fc1", "#f4c542", "#7cc36b")):
                svg.path(f"M{40 + i * 150} 410 q30 -40 60 -10 t50 -20", "none", stroke=color,
                         width=6)
        elif year == "1970":  # moon landing night: the moon (the sky is darker, see background)
            svg.circle(480, 320, 40, "#f5f0dc")
            svg.circle(468, 310, 7, "#ddd6bd", stroke=None)
            svg.circle(492, 334, 5, "#ddd6bd", stroke=None)


def _ground(svg, palette, era):
    """The street from the horizon to the viewer: bands that darken towards the viewer and
    lines that meet far away, so a character's height on the screen reads as distance."""
    ground = palette["ground"]
    svg.rect(0, _GROUND, 640, HEIGHT - _GROUND, ground, stroke=None)
    far = art.shade(ground, 0.18 if era != "future" else 0.1)
    for depth in (0.06, 0.14, 0.26):  # stacked: the farther, the hazier
        svg.rect(0, _GROUND, 640, depth * (HEIGHT - _GROUND), far, stroke=None, opacity=0.3)
    lines = palette["accent"] if era == "future" else art.shade(ground, -0.18)
    for x in range(-320, 961, 80):
        svg.line(320 + (x - 320) * 0.2, _GROUND + 14, x, HEIGHT, stroke=lines, width=2,
                 opacity=0.6 if era == "future" else 0.45)
    # Cross lines closer together far away.
    for k in range(1, 9):
        y = _GROUND + 14 + (HEIGHT - _GROUND - 14) * (k / 8) ** 2
        svg.line(0, y, 640, y, stroke=palette["accent2"] if era == "future" else lines,
                 width=2, opacity=0.5 if era == "future" else 0.3)
    svg.rect(0, _GROUND, 640, 14, art.shade(ground, -0.2), stroke=None)  # the kerb far away


def background(level):
    """640 x HEIGHT: sky and scenery above HORIZON, the street below it."""
    palette = art.ERAS[level.era]
    svg = art.Svg(640, HEIGHT)
    sky = art.shade(palette["sky"], -0.35) if level.name == "1970" else palette["sky"]
    svg.rect(0, 0, 640, HEIGHT, sky, stroke=None)
    _ground(svg, palette, level.era)
    if level.era == "past":
        seed = int(level.name)
        for i, x in enumerate(range(20, 640, 120)):
            h = 70 + (seed * (i + 3) * 37) % 70
            svg.rect(x, _GROUND - h, 90, h, art.shade(palette["accent2"], -0.1 * (i % 2)))
            svg.rect(x + 30, _GROUND - h + 16, 22, 26, palette["light"], stroke=None)
        _past_motif(svg, level.name, palette)
    elif level.era == "future":
        for i, x in enumerate(range(30, 640, 110)):
            h = 140 + (i * 53) % 120
            svg.rect(x, _GROUND - h, 70, h, palette["light"])
            svg.rect(x + 5, _GROUND - h + 5, 60, h - 5, "none", stroke=palette["accent"], width=2)
    else:
        for i, x in enumerate(range(10, 640, 100)):
            h = 120 + (i * 41) % 100
            svg.rect(x, _GROUND - h, 80, h, art.shade(palette["accent"], 0.2 * (i % 3)))
        for x in (80, 300, 520):
            svg.circle(x, _GROUND - 20, 34, "#4caf50")
    # Ground details over the play zone, so that walking reads as moving; smaller far away.
    detail = art.shade(palette["ground"], -0.12 if level.era != "future" else 0.15)
    for i in range(40):
        x = (i * 173) % 620 + 10
        t = ((i * 97) % 100) / 100
        y = _GROUND + 40 + t * (HEIGHT - _GROUND - 60)
        k = 0.45 + 0.55 * t
        if level.era == "past":
            svg.ellipse(x, y, 16 * k, 7 * k, detail, stroke=None)
        elif level.era == "present":
            svg.path(f"M{x} {y} l{6 * k} {-14 * k} l{6 * k} {14 * k} l{6 * k} {-10 * k} "
                     f"l{4 * k} {10 * k}", "none", stroke=detail, width=3)
        else:
            svg.circle(x, y, 3, palette["accent2"], stroke=None, opacity=0.7)
    return svg


# --- layouts -------------------------------------------------------------------------------

def character_layout(name, size, character, animations, poses, events=None):
    """A layout (docs/layout-format.md): a root of the character's size holding one sprite per
    pose; the timeline shows one of them at a time (visibility, not a change of picture, so that
    a frame of walking characters allocates nothing). The root's box is the touch area."""
    width, height = size["width"], size["height"]
    names = list(dict.fromkeys(poses.values()))
    changes = sorted(poses.items())
    document = {
        "version": 1,
        "root": {
            "type": "Node",
            "name": name,
            "size": [width, height],
            "anchor": [0.5, 0.5],
            "children": [{
                "type": "Sprite",
                "name": pose,
                "picture": pose_file(character, pose),
                "anchor": [0.5, 0.5],
                "position": [width / 2, height / 2],
                "visible": pose == poses[0],
            } for pose in names],
        },
        "timeline": {
            "duration": max(end for _, end in animations.values()),
            "animations": [{"name": key, "start": start, "end": end}
                           for key, (start, end) in animations.items()],
            "tracks": [{
                "node": pose,
                "property": "visible",
                "frames": [{"frame": frame, "value": shown == pose} for frame, shown in changes],
            } for pose in names],
            "events": [{"frame": frame, "name": event}
                       for event, frame in sorted((events or {}).items(), key=lambda e: e[1])],
        },
    }
    return json.dumps(document, indent=1) + "\n"


# --- property lists ------------------------------------------------------------------------

def main_character():
    return {"Status": STOP, "notTouch": True, "Render": {"csd": hero_layout()}}


def sub_character(era):
    return {"Status": WALKING, "notTouch": False, "Render": {"csd": sub_name(era) + ".csb"}}


def introduce(level):
    pages = (
        f"The time machine lands in {level.name}.",
        f"{level.title}: someone here is out of their time.",
        "Tap a wandering visitor: your hero walks over and stops them.",
        "Tap them again, and the hero kicks them back where they belong.",
    )
    return {str(i): text for i, text in enumerate(pages)}


def world(level):
    count_default, count_max, interval = CROWD[level.era]
    return {
        "background": background_file(level),
        "bgm": MUSIC[level.era],
        "subCharacter": sub_name(level.era) + ".plist",
        "countDefault": count_default,
        "countMax": count_max,
        "interval": interval,
        "title": level.title,
        "date": level.date,
        # Shown once the stage's visitors are all sent home.
        "message": f"Stage cleared! {level.name}'s visitors are back in their own time.",
        "msgbox": f"Travel to {level.name}?",
        "introduce": introduce(level),
    }


def generate(ctx):
    for pose in HERO_POSES.values():
        ctx.picture(pose_file("hero", pose), hero(pose))
    ctx.path(hero_layout()).write_text(
        character_layout("Hero", HERO, "hero", HERO_ANIMATIONS, HERO_POSES, HERO_EVENTS),
        encoding="utf-8")
    for era in art.ERAS:
        character = f"sub_{era}"
        for pose in SUB_POSES.values():
            ctx.picture(pose_file(character, pose), wanderer(era, pose))
        ctx.path(sub_name(era) + ".csb").write_text(
            character_layout(f"Visitor_{era}", SUB, character, SUB_ANIMATIONS, SUB_POSES),
            encoding="utf-8")
        ctx.plist(sub_name(era) + ".plist", sub_character(era))
    ctx.plist(MAIN_CHARACTER, main_character())
    for level in levels.LEVELS:
        ctx.plist(level.map, world(level))
        ctx.picture(background_file(level), background(level))
