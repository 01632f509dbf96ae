"""Pictures of the screens: the level pages of the time machine (one per year, in its era's
palette), hearts, the present's home pictures, the locked future, the stage-end cover, the
play guide's arrow, the album's page and mask, and the closing screens."""

import math

import art
import girl
import homes
import levels
import story
import ui_kit
from art import ERAS, OUTLINE, PANEL, RED, WHITE, Svg, shade

ORDER = 40

IMAGE = (500, 320)   # a page's "imageView"
TITLE = (440, 96)    # "titleView"
TEXT = (500, 120)    # "textView"
HEART = (90, 80)
ALBUM = (560, 800)   # the album's page, and its mask

GROWS = {"economy": "her home", "faces": "her smile", "body": "her style",
         "personality": "her heart", "sound": "her voice"}


def _frame(svg, era):
    w, h = svg.width, svg.height
    svg.rect(3, 3, w - 6, h - 6, "none", stroke=OUTLINE, width=6)
    svg.rect(9, 9, w - 18, h - 18, "none", stroke=ERAS[era]["light"], width=3, opacity=0.6)


def _firework(svg, cx, cy, r, color):
    for i in range(12):
        angle = math.radians(i * 30)
        svg.line(cx + math.cos(angle) * r * 0.3, cy + math.sin(angle) * r * 0.3,
                 cx + math.cos(angle) * r, cy + math.sin(angle) * r, stroke=color, width=4)


def _festival(svg, p):  # 2012
    svg.rect(0, 0, 500, 320, shade(p["accent"], -0.3), stroke=None)
    _firework(svg, 110, 80, 55, p["accent2"])
    _firework(svg, 380, 60, 45, p["light"])
    svg.path("M0,120 Q250,170 500,120", "none", stroke=p["ink"], width=3)
    for i in range(9):
        x = 30 + i * 55
        y = 120 + 50 * (1 - ((x - 250) / 250) ** 2) * 0.4 + 6
        svg.ellipse(x, y + 14, 14, 18, art.RED if i % 2 else p["accent2"], width=2)
    for x, color in ((20, p["accent2"]), (180, p["light"]), (340, p["accent2"])):
        svg.rect(x, 200, 140, 90, color)  # stalls
        svg.path(f"M{x - 10},205 L{x + 70},170 L{x + 150},205 Z", art.RED)
    svg.rect(0, 290, 500, 30, p["ground"], stroke=None)


def _school(svg, p):  # 2005
    svg.rect(0, 0, 500, 320, p["sky"], stroke=None)
    svg.rect(0, 260, 500, 60, p["ground"], stroke=None)
    svg.rect(110, 110, 280, 160, p["light"])
    svg.rect(210, 60, 80, 60, p["light"])
    svg.circle(250, 90, 20, WHITE)
    svg.line(250, 90, 250, 76, width=3)
    svg.line(250, 90, 260, 94, width=3)
    for row in range(2):
        for col in range(5):
            svg.rect(128 + col * 52, 130 + row * 60, 36, 36, "#8fb8c9", width=2)
    svg.rect(230, 220, 40, 50, p["accent"])
    for x in (50, 450):  # cherry trees
        svg.rect(x - 8, 190, 16, 80, p["accent"])
        for dx, dy in ((-30, 0), (0, -20), (30, 0), (-15, 20), (15, 20)):
            svg.circle(x + dx, 180 + dy, 28, "#f2b8c6", width=2)


def _millennium(svg, p):  # 1999
    svg.rect(0, 0, 500, 320, shade(p["ink"], -0.2), stroke=None)
    _firework(svg, 90, 70, 45, p["accent2"])
    _firework(svg, 420, 90, 50, p["light"])
    for x, h in ((0, 120), (60, 180), (120, 90), (170, 220), (240, 140), (300, 200),
                 (360, 110), (420, 170)):
        svg.rect(x, 320 - h, 62, h + 4, p["accent"])
        for wy in range(320 - h + 16, 300, 28):
            svg.rect(x + 14, wy, 10, 12, p["accent2"], stroke=None)
            svg.rect(x + 36, wy, 10, 12, p["accent2"], stroke=None)
    svg.rect(165, 40, 170, 70, OUTLINE, rx=10)
    svg.text(250, 94, "2000", 52, fill=p["accent2"], bold=True)


def _wall(svg, p):  # 1989
    svg.rect(0, 0, 500, 320, p["sky"], stroke=None)
    svg.rect(0, 150, 500, 130, p["light"])
    for x in range(0, 500, 62):
        svg.line(x, 150, x, 280, stroke=shade(p["light"], -0.3), width=3)
    for x, color in ((40, art.RED), (150, p["accent2"]), (270, "#6a8caf"), (380, p["accent"])):
        svg.path(f"M{x},250 C{x + 20},170 {x + 60},230 {x + 80},180", "none", stroke=color,
                 width=10)
    for i in range(14):  # the crowd on top of the wall
        x = 20 + i * 34
        svg.circle(x, 122, 13, p["accent"], width=2)
        svg.rect(x - 12, 134, 24, 18, p["accent"], rx=6, width=2)
    svg.line(60, 100, 60, 70, width=3)
    svg.rect(60, 70, 40, 24, p["accent2"], width=2)  # a flag
    svg.rect(0, 280, 500, 40, p["ground"], stroke=None)


def _moon(svg, p):  # 1970
    svg.rect(0, 0, 500, 320, shade(p["ink"], -0.4), stroke=None)
    for i, (x, y) in enumerate(((40, 40), (120, 90), (220, 30), (300, 110), (460, 60),
                                (400, 140), (180, 150))):
        svg.circle(x, y, 2 + i % 2, p["light"], stroke=None)
    svg.circle(400, 70, 36, "#8fb8c9")  # the earth
    svg.path("M380,60 C392,50 410,62 404,80 C396,92 384,84 380,60 Z", p["ground"], width=2)
    svg.path("M0,230 C120,200 300,250 500,215 L500,320 L0,320 Z", p["light"])
    for x, y, r in ((80, 270, 18), (300, 280, 12), (420, 262, 22)):
        svg.ellipse(x, y, r, r * 0.4, shade(p["light"], -0.2), width=2)
    svg.rect(170, 170, 90, 50, p["accent2"])  # the lander
    svg.polygon(((190, 170), (240, 170), (230, 140), (200, 140)), p["light"])
    for x1, x2 in ((175, 150), (255, 280)):
        svg.line(x1, 215, x2, 250, width=4)
    svg.line(330, 250, 330, 170, width=4)
    svg.rect(330, 170, 50, 30, WHITE, width=2)


def _future(svg, p):  # 20XX
    svg.rect(0, 0, 500, 320, p["sky"], stroke=None)
    for x, h, color in ((10, 200, p["accent"]), (90, 260, p["accent2"]), (180, 170, p["accent"]),
                        (250, 280, p["accent2"]), (340, 210, p["accent"]),
                        (420, 240, p["accent2"])):
        svg.rect(x, 320 - h, 70, h + 4, p["ground"], stroke=color, width=3)
        for wy in range(320 - h + 14, 310, 24):
            svg.rect(x + 12, wy, 46, 6, color, stroke=None, opacity=0.7)
    for x, y in ((120, 70), (330, 110)):  # flying cars
        svg.ellipse(x, y, 34, 12, p["accent2"], stroke=p["accent"], width=3)
        svg.ellipse(x, y - 8, 16, 8, p["light"], stroke=p["accent"], width=2)


SCENES = {"2012": _festival, "2005": _school, "1999": _millennium, "1989": _wall,
          "1970": _moon, "20XX": _future}


def page_image(level):
    svg = Svg(*IMAGE)
    SCENES[level.name](svg, ERAS[level.era])
    _frame(svg, level.era)
    return svg


def present_image(economy):
    """The present's page: her home as it is now."""
    svg = Svg(*IMAGE)
    room = Svg(homes.WIDTH, homes.HEIGHT)
    homes.HOMES[economy](room)
    svg.embed(room, 0, 0, *IMAGE, view=(0, 470, 640, 560))
    svg.rect(20, 20, 150, 44, ERAS["present"]["accent"], rx=22)
    svg.text(95, 51, "HOME", 26, fill=WHITE, bold=True)
    _frame(svg, "present")
    return svg


def locked_future():
    svg = Svg(*IMAGE)
    p = ERAS["future"]
    svg.rect(0, 0, *IMAGE, p["sky"], stroke=None)
    for y in range(12, IMAGE[1], 16):  # static
        svg.line(0, y, IMAGE[0], y, stroke=p["light"], width=2, opacity=0.6)
    svg.rect(205, 110, 90, 80, p["ground"], rx=12, stroke=p["accent"], width=4)
    svg.path("M222,110 L222,88 A28,28 0 0 1 278,88 L278,110", "none", stroke=p["accent"],
             width=8)
    svg.circle(250, 148, 10, p["accent2"], stroke=None)
    svg.text(250, 250, "NO DATA", 46, fill=p["accent2"], bold=True)
    _frame(svg, "future")
    return svg


def page_title(level):
    svg = Svg(*TITLE)
    p = ERAS[level.era]
    svg.panel(6, 6, TITLE[0] - 16, TITLE[1] - 20, rx=20, fill=p["accent"])
    svg.text(26, 68, level.name, 50, fill=WHITE if level.era != "future" else p["sky"],
             anchor="start", bold=True)
    svg.text(TITLE[0] - 28, 60, level.subtitle, 24, fill=p["light"] if level.era != "future"
             else p["sky"], anchor="end")
    return svg


def page_text(level):
    svg = Svg(*TEXT)
    p = ERAS[level.era]
    if level.name == levels.PRESENT:
        lines = "Today, at her place.\nTravel here to go home."
    elif level.last:
        lines = "The future, where you two meet.\nOpens when every other year\nis set right."
    else:
        stages = len(level.times)
        lines = (f"Set {level.name} right to change\n{GROWS[level.attribute]}. "
                 f"{stages} stages.")
    svg.panel(6, 6, TEXT[0] - 16, TEXT[1] - 20, rx=18, fill=PANEL)
    svg.rect(14, 14, TEXT[0] - 32, TEXT[1] - 36, "none", rx=12, stroke=p["accent"], width=3)
    svg.text(TEXT[0] / 2 - 4, 46 if lines.count("\n") < 2 else 36, lines, 20, fill=OUTLINE)
    return svg


HEART_PATH = ("M45,72 C20,54 6,40 6,25 C6,13 15,6 25,6 C34,6 41,12 45,20 "
              "C49,12 56,6 65,6 C75,6 84,13 84,25 C84,40 70,54 45,72 Z")


def heart(percent):
    svg = Svg(*HEART)
    svg.path(HEART_PATH, "#f3e9ee" if percent == 0 else "#ffffff", width=4)
    if percent:
        if percent < 100:
            svg.raw('<clipPath id="half"><rect x="0" y="0" width="45" height="80"/></clipPath>')
            svg.path(HEART_PATH, RED, stroke=None, clip_path="url(#half)")
        else:
            svg.path(HEART_PATH, RED, stroke=None)
            svg.ellipse(27, 22, 9, 6, WHITE, stroke=None, opacity=0.8)
        svg.path(HEART_PATH, "none", width=4)
    return svg


def guide_arrow():
    """Points up at the clock button of the top bar."""
    svg = Svg(70, 90)
    svg.polygon(((35, 5), (65, 42), (47, 42), (47, 85), (23, 85), (23, 42), (5, 42)),
                "#ffd166", width=5)
    svg.polygon(((35, 18), (51, 37), (19, 37)), WHITE, stroke=None, opacity=0.6)
    return svg


def time_change():
    """The stage-end cover: the clock spins the years."""
    svg = Svg(520, 520)
    c = 260
    svg.circle(c, c, 250, ERAS["future"]["sky"], opacity=0.85, stroke=None)
    for i in range(12):
        angle = math.radians(i * 30)
        svg.polygon(art.star_points(c + math.cos(angle) * 222, c + math.sin(angle) * 222,
                                    14, 6, 4), ERAS["future"]["accent"], stroke=None)
    svg.circle(c, c, 170, PANEL, width=6)
    for i in range(12):
        angle = math.radians(i * 30)
        svg.line(c + math.cos(angle) * 140, c + math.sin(angle) * 140,
                 c + math.cos(angle) * 160, c + math.sin(angle) * 160, width=6)
    svg.line(c, c, c, c - 110, width=10)
    svg.line(c, c, c + 70, c + 40, width=10)
    svg.circle(c, c, 14, RED)
    svg.path(f"M{c - 200},{c} A200,200 0 0 1 {c},{c - 200}", "none",
             stroke=ERAS["future"]["accent2"], width=12)
    svg.polygon(((c, c - 228), (c + 36, c - 200), (c, c - 172)), ERAS["future"]["accent2"],
                stroke=None)
    svg.rect(60, 390, 400, 84, RED, rx=20, width=5)
    svg.text(c, 450, "TIME CHANGE!", 46, fill=WHITE, bold=True)
    return svg


def album_page():
    svg = Svg(*ALBUM)
    svg.rect(4, 4, ALBUM[0] - 8, ALBUM[1] - 8, PANEL, rx=28, width=6)
    for y in range(100, ALBUM[1] - 40, 40):
        svg.line(30, y, ALBUM[0] - 30, y, stroke="#efdcc0", width=2)
    return svg


# The album holds its first entry at the page's middle (y 400 up, 210 high): from the title
# band down to just above that entry a fixed heading fills what would be empty lines; the list
# scrolls up under it.
ALBUM_HEADING = 282  # svg y of the heading's lower edge (518 up: 13 above the first entry)


def _album_heading(svg, w):
    top, bottom = 78, ALBUM_HEADING
    svg.rect(7, top, w - 14, bottom - top, PANEL, stroke=None)
    svg.text(w / 2, 128, "HER LOOKS", 30, bold=True, fill=RED)
    svg.text(w / 2, 166, "Every look her past gives her is filed\nhere. Can you find all 27?", 21)
    for i, (kind, label) in enumerate((("face", "FACE"), ("body", "STYLE"), ("prop", "HEART"))):
        x = 100 + i * 150
        svg.embed(ui_kit.value_icon(kind), x - 20, 222, 40, 40)
        svg.text(x + 30, 250, label, 18, anchor="start", bold=True)
    svg.rect(7, bottom - 2, w - 14, 8, shade(OUTLINE, 0.25), stroke=None, opacity=0.35)
    svg.line(4, bottom - 2, w - 4, bottom - 2, width=4)


def album_mask():
    """Lies over the album's list: its title band and heading, its foot and its frame."""
    svg = Svg(*ALBUM)
    w, h = ALBUM
    _album_heading(svg, w)
    svg.rect(4, 4, w - 8, 74, "#e8413c", rx=28, width=6)
    svg.rect(7, 40, w - 14, 36, "#e8413c", stroke=None)
    svg.line(4, 78, w - 4, 78, width=6)
    svg.text(w / 2, 56, "DATA FILE", 36, fill=WHITE, bold=True)
    # Down into the frame's line, so nothing of the list shows between the two.
    svg.rect(7, h - 48, w - 14, 44, shade(PANEL, -0.1), stroke=None)
    svg.line(4, h - 48, w - 4, h - 48, width=4)
    svg.rect(4, 4, w - 8, h - 8, "none", rx=28, width=6)
    return svg


def game_over(playthrough):
    """Light, calm pictures: the closing text scrolls over them in black."""
    w, h = homes.WIDTH, art.TALLEST  # placed at the origin
    svg = Svg(w, h)
    bands = (("#fff1d6", "#ffe3b3", "#ffd59e", "#ffc78a") if playthrough == 1 else
             ("#f6e8ff", "#f0d9f7", "#ecc8ee", "#e8b7e2"))
    for i, color in enumerate(bands):
        svg.rect(0, i * h / 4 - 2, w, h / 4 + 4, color, stroke=None)
    if playthrough == 1:
        svg.circle(w / 2, h - 300, 120, "#ffd166", opacity=0.8, stroke=None)
        svg.path(f"M0,{h - 250} C200,{h - 330} 420,{h - 300} {w},{h - 260} L{w},{h} L0,{h} Z",
                 "#b7e4a8", stroke=None)
        svg.path(f"M0,{h - 160} C260,{h - 210} 400,{h - 170} {w},{h - 190} L{w},{h} L0,{h} Z",
                 "#8fd18a", stroke=None)
    else:
        for i in range(24):
            x = (i * 97) % w
            y = 60 + (i * 151) % (h - 360)
            svg.polygon(art.star_points(x, y, 9, 4, 4), WHITE, stroke=None, opacity=0.9)
        svg.circle(w / 2, h - 250, 110, PANEL, stroke="#c9a7d9", width=6)
        svg.line(w / 2, h - 250, w / 2, h - 330, stroke="#c9a7d9", width=8)
        svg.line(w / 2, h - 250, w / 2 + 50, h - 220, stroke="#c9a7d9", width=8)
        svg.rect(0, h - 120, w, 120, "#d8b4e2", stroke=None)
    return svg


def generate(ctx):
    for level in levels.LEVELS:
        if level.name in SCENES:
            ctx.picture(level.page_image, page_image(level))
        ctx.picture(level.page_title, page_title(level))
        ctx.picture(level.page_text, page_text(level))
    for economy in girl.VALUES:
        ctx.picture(f"stage0_{economy + 1}_image.png", present_image(economy))
    ctx.picture("stage7_image_nodata.png", locked_future())
    for percent in (0, 50, 100):
        ctx.picture(f"heart_{percent}.png", heart(percent))
    ctx.picture("guide_arrow.png", guide_arrow())
    ctx.picture("timechange.png", time_change())
    ctx.picture("tex_background.png", album_page())
    ctx.picture("view_mask.png", album_mask())
    for playthrough in (1, 2):
        ctx.picture(story.gameover_background(playthrough), game_over(playthrough))
