"""The play field: the characters (mainChara.plist and one wandering character per era, their
layouts and poses) and each level's world property list with its background.

A character's picture is a layout whose root has the character's size and holds one sprite per
pose; its timeline shows one pose at a time. The animations are those the game plays by status:
"walking" (a two-frame step), "stop", "punch" and "kick". The hero's timeline carries the event
frames "punch" (the blow lands: the player may tap again) and "kickEnd" (the kick is over).
Every picture is drawn facing left; the game mirrors it to face right.
"""

import json
import math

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


# The background is placed at the bottom left and reaches the top of the tallest window. The
# top bar hides the upper 140 points of every window, so a 16:9 window shows the picture up to
# 998 points and a 20:9 one up to 1282. The street runs up to HORIZON, just above where the
# characters' feet reach on 16:9 (the zone's top less their height: 792); each year's place stands
# on it, drawn so that what tells the year sits in its lowest 170 points (all 16:9 shows) and
# the rest rises to 1300 for taller windows.
HEIGHT = art.TALLEST
HORIZON = 820
_GROUND = HEIGHT - HORIZON  # svg y of the horizon
NIGHT = ("1999", "1970")  # the eve and the landing are at night: a darker sky


def _up(h):
    """The svg y of a point h points above the horizon."""
    return _GROUND - h


def _firework(svg, cx, cy, r, color):
    for i in range(12):
        a = math.radians(i * 30)
        svg.line(cx + math.cos(a) * r * 0.3, cy + math.sin(a) * r * 0.3, cx + math.cos(a) * r,
                 cy + math.sin(a) * r, stroke=color, width=4)


def _lanterns(svg, h, xs, colors):
    """Paper lanterns on a line across the street, h points up, one at each x."""
    y = _up(h)
    svg.line(-4, y, 644, y, width=2)
    for i, x in enumerate(xs):
        color = colors[i % len(colors)]
        svg.line(x, y, x, y + 6, width=2)
        svg.ellipse(x, y + 22, 12, 16, color, width=2)
        svg.line(x - 8, y + 22, x + 8, y + 22, stroke=art.shade(color, -0.3), width=1.5)


def _festival(svg, p):  # 2012: a shrine gate behind a row of stalls, lanterns, fireworks
    gate = "#c0392b"
    for x in (236, 404):
        svg.rect(x - 12, _up(330), 24, 330, gate)
    svg.rect(190, _up(340), 260, 22, gate, rx=6)
    svg.rect(210, _up(300), 220, 16, gate)
    for cx, cy, color in ((120, 420, "#f4c542"), (520, 390, "#e8413c"), (330, 450, "#ffffff")):
        _firework(svg, cx, _up(cy), 46, color)
    stalls = (("YAKISOBA", 8), ("GOLDFISH", 168), ("CANDY", 328), ("MASKS", 488))
    for i, (name, x) in enumerate(stalls):
        w = 144
        svg.rect(x + 6, _up(112), 8, 112, p["accent"])  # posts
        svg.rect(x + w - 14, _up(112), 8, 112, p["accent"])
        svg.rect(x, _up(56), w, 56, p["accent2"])  # counter
        svg.rect(x + 8, _up(48), w - 16, 12, art.shade(p["accent2"], -0.2), stroke=None)
        for k in range(6):  # the striped awning
            svg.rect(x + k * w / 6, _up(128), w / 6, 22,
                     "#e8413c" if (k + i) % 2 == 0 else "#ffffff", stroke=None)
        svg.rect(x, _up(128), w, 22, "none")
        svg.rect(x + 14, _up(156), w - 28, 26, p["light"], rx=4)
        svg.text(x + w / 2, _up(136), name, 17, bold=True, fill=p["ink"])
    # Between the stalls' signs, so that none hides a name.
    _lanterns(svg, 178, (6, 160, 320, 480, 634), ("#e8413c", "#f4c542"))


def _school(svg, p):  # 2005: the school with its clock tower, its gate and cherry trees
    wall = p["light"]
    svg.rect(270, _up(330), 100, 180, wall)  # the tower
    svg.polygon(((262, _up(330)), (320, _up(380)), (378, _up(330))), p["accent"])
    svg.circle(320, _up(270), 32, "#ffffff", width=4)
    svg.line(320, _up(270), 320, _up(292), width=4)
    svg.line(320, _up(270), 336, _up(262), width=4)
    svg.rect(30, _up(168), 580, 168, wall)  # two floors
    svg.rect(22, _up(180), 596, 14, p["accent"])
    for row, h in enumerate((150, 82)):
        for col in range(9):
            if row == 1 and col == 4:
                continue
            svg.rect(48 + col * 62, _up(h), 40, 44, "#8fb8c9", width=2)
            svg.line(68 + col * 62, _up(h), 68 + col * 62, _up(h - 44), width=1.5)
    svg.rect(286, _up(70), 68, 70, p["accent"])  # the entrance
    svg.line(320, _up(70), 320, _up(0), width=2)
    svg.rect(262, _up(108), 116, 28, p["ink"], rx=4)
    svg.text(320, _up(88), "SCHOOL", 18, bold=True, fill=p["light"])
    for x in (40, 600):  # cherry trees in front of the corners
        svg.rect(x - 7, _up(90), 14, 90, p["accent"])
        for dx, dy in ((-32, 96), (0, 124), (32, 96), (-18, 140), (18, 140), (0, 92)):
            svg.circle(x + dx, _up(dy), 26, "#f2b8c6", width=2)
    for x in (150, 490):  # the gate's pillars
        svg.rect(x - 12, _up(64), 24, 64, "#b8b0a0")


def _millennium(svg, p):  # 1999: the city on the eve, the countdown board, fireworks
    for x, h in ((0, 300), (110, 380), (230, 260), (400, 350), (520, 300)):
        svg.rect(x, _up(h), 120, h, art.shade(p["ink"], 0.15))
        for wy in range(h - 30, 150, -34):
            for wx in (16, 52, 88):
                if (x + wy + wx) % 3:
                    svg.rect(x + wx, _up(wy), 16, 18, "#f4c542", stroke=None, opacity=0.85)
    for cx, cy, color in ((90, 420, "#f4c542"), (560, 440, "#e8413c"), (330, 470, "#ffffff")):
        _firework(svg, cx, _up(cy), 44, color)
    for i, x in enumerate(range(0, 640, 128)):  # lit shop fronts
        svg.rect(x, _up(96), 128, 96, art.shade(p["accent"], 0.1 * (i % 2)))
        svg.rect(x + 14, _up(70), 100, 52, "#f4c542", opacity=0.9)
        svg.rect(x + 4, _up(110), 120, 16, "#e8413c" if i % 2 else p["accent2"])
    svg.rect(180, _up(176), 280, 64, art.OUTLINE, rx=10)  # the countdown board
    svg.text(320, _up(135), "1999 \u2192 2000", 34, bold=True, fill="#f4c542")
    svg.line(200, _up(112), 200, _up(96), width=5)
    svg.line(440, _up(112), 440, _up(96), width=5)


def _wall(svg, p):  # 1989: the painted wall across the street, people on it, a watchtower
    svg.rect(500, _up(320), 44, 320, "#9a948a")  # the watchtower behind
    svg.rect(478, _up(370), 88, 56, "#b8b0a0")
    svg.rect(490, _up(358), 64, 20, "#4a5560", stroke=None)
    for x, h in ((20, 230), (120, 280), (260, 200), (360, 250)):
        svg.rect(x, _up(h), 90, h, art.shade(p["accent2"], -0.15))
        for wy in range(h - 30, 130, -40):
            svg.rect(x + 20, _up(wy), 16, 20, p["light"], stroke=None)
            svg.rect(x + 54, _up(wy), 16, 20, p["light"], stroke=None)
    svg.rect(-4, _up(120), 648, 120, "#d8d2c4")
    for x in range(0, 640, 80):
        svg.line(x, _up(118), x, _up(0), stroke=art.shade("#d8d2c4", -0.25), width=3)
    svg.rect(-4, _up(132), 648, 16, "#c8c2b4", rx=8)  # the round top
    colors = ("#e8413c", "#2f7fc1", "#f4c542", "#7cc36b", "#ff3fc8")
    for i in range(8):
        x = 10 + i * 80
        color = colors[i % len(colors)]
        svg.path(f"M{x} {_up(20)} q20 -70 40 -30 t30 -50", "none", stroke=color, width=7)
        svg.circle(x + 52, _up(88), 10, "none", stroke=colors[(i + 2) % 5], width=5)
    for i in range(11):  # people up on the wall
        x = 30 + i * 56 + (i % 3) * 6
        color = (p["accent"], "#2f7fc1", "#e8413c")[i % 3]
        svg.rect(x - 9, _up(168), 18, 30, color, rx=6, width=2)
        svg.circle(x, _up(176), 9, "#f2c9a0", width=2)
        if i % 4 == 1:
            svg.line(x + 8, _up(160), x + 18, _up(186), width=3)  # a raised arm
    svg.line(330, _up(168), 330, _up(230), width=3)
    svg.rect(330, _up(230), 46, 28, "#f4c542", width=2)  # a flag


def _moon(svg, p):  # 1970: night; the street's houses, the shop whose TVs show the landing
    svg.circle(470, _up(420), 44, "#f5f0dc")
    svg.circle(456, _up(430), 8, "#ddd6bd", stroke=None)
    svg.circle(484, _up(404), 6, "#ddd6bd", stroke=None)
    for i, (x, y) in enumerate(((60, 460), (150, 400), (250, 480), (330, 380), (590, 470),
                                (560, 360), (200, 340), (400, 470))):
        svg.polygon(art.star_points(x, _up(y), 6 - i % 2, 2.5, 4), "#fff3b0", stroke=None)
    for x, w, h in ((0, 200, 190), (440, 200, 200)):  # houses with roof antennas
        svg.rect(x, _up(h - 40), w, h - 40, art.shade(p["accent2"], -0.3))
        svg.polygon(((x - 6, _up(h - 40)), (x + w / 2, _up(h)), (x + w + 6, _up(h - 40))),
                    p["accent"])
        svg.line(x + w / 2, _up(h), x + w / 2, _up(h + 50), width=3)
        svg.line(x + w / 2 - 24, _up(h + 40), x + w / 2 + 24, _up(h + 40), width=3)
        for wx in (30, w - 70):
            svg.rect(x + wx, _up(110), 40, 44, "#f4c542", opacity=0.85)
    svg.rect(200, _up(150), 240, 150, art.shade(p["accent"], -0.1))  # the TV shop
    svg.rect(214, _up(148), 212, 30, art.OUTLINE, rx=4)
    svg.text(320, _up(126), "TV \u00b7 RADIO", 20, bold=True, fill="#f4c542")
    svg.rect(214, _up(106), 212, 96, "#2b2b3a")  # its window, three TVs in it
    for i in range(3):
        x = 222 + i * 68
        svg.rect(x, _up(98), 60, 50, "#b8c2cc", rx=6, width=2)
        svg.rect(x + 6, _up(92), 48, 38, "#dfe6ea", rx=4, stroke=None)
        svg.ellipse(x + 30, _up(60), 22, 6, "#9aa3a8", stroke=None)  # the moon's ground
        svg.circle(x + 30, _up(74), 7, "#ffffff", width=1.5)  # the astronaut
        svg.rect(x + 25, _up(68), 10, 10, "#ffffff", width=1.5)
        svg.line(x + 44, _up(64), x + 44, _up(86), width=1.5)
        svg.rect(x + 44, _up(86), 9, 6, "#e8413c", stroke=None)  # the flag
        svg.line(x + 20, _up(48), x + 16, _up(12), width=3)
        svg.line(x + 40, _up(48), x + 44, _up(12), width=3)


PLACES = {"2012": _festival, "2005": _school, "1999": _millennium, "1989": _wall, "1970": _moon}


def _present(svg, p):  # 2015: the town in daylight, trees along the street
    for i, x in enumerate(range(0, 640, 106)):
        h = 150 + (i * 53) % 130
        svg.rect(x, _up(h), 100, h, art.shade(p["accent"], 0.2 * (i % 3)))
        for wy in range(h - 26, 40, -36):
            svg.rect(x + 18, _up(wy), 22, 20, p["light"], stroke=None)
            svg.rect(x + 60, _up(wy), 22, 20, p["light"], stroke=None)
    for x in (70, 300, 530):
        svg.rect(x - 6, _up(60), 12, 60, "#7a4f2a")
        svg.circle(x, _up(90), 40, "#4caf50")


def _future(svg, p):  # 20XX: neon towers
    for i, x in enumerate(range(20, 640, 110)):
        h = 220 + (i * 67) % 200
        svg.rect(x, _up(h), 80, h, p["light"])
        svg.rect(x + 6, _up(h - 6), 68, h - 6, "none", stroke=p["accent"], width=2)
        for wy in range(h - 30, 20, -30):
            svg.rect(x + 14, _up(wy), 52, 6, p["accent2"] if i % 2 else p["accent"],
                     stroke=None, opacity=0.7)
    for x, h in ((150, 300), (470, 260)):  # flying cars
        svg.ellipse(x, _up(h), 34, 12, p["accent2"], stroke=p["accent"], width=3)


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
    """640 x HEIGHT: sky and the year's place above HORIZON, the street below it."""
    palette = art.ERAS[level.era]
    svg = art.Svg(640, HEIGHT)
    sky = art.shade(palette["sky"], -0.6) if level.name in NIGHT else palette["sky"]
    svg.rect(0, 0, 640, HEIGHT, sky, stroke=None)
    _ground(svg, palette, level.era)
    if level.era == "past":
        PLACES[level.name](svg, palette)
    elif level.era == "future":
        _future(svg, palette)
    else:
        _present(svg, palette)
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
