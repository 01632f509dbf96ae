"""Interface pictures for the screens' layouts (res/ui/): the top bar with its clock and menu,
the time machine's console (digits on dark glass, radar, red button), the panels of the stage
introduction, the rating request and the level pages, and the album's entry pieces.

The layouts that place them come with the screens; the node names they are meant for are
given next to each picture.
"""

import math

import art
from art import ERAS, OUTLINE, PANEL, RED, WHITE, Svg, shade

ORDER = 40

GLASS = "#142033"
NEON = ERAS["future"]["accent"]
DIGIT = (36, 52)  # one glyph of the console's character map
ENTRY = (500, 210)  # one album entry (DataFileItem.csb's root and "Panel_1")
PHOTO = (150, 196)  # its photo frame and no-data picture


def clock_icon(svg, cx, cy, r, face=PANEL, hand=OUTLINE):
    svg.circle(cx, cy, r, face, width=4)
    for i in range(12):
        a = math.radians(i * 30)
        svg.line(cx + math.cos(a) * r * 0.72, cy + math.sin(a) * r * 0.72,
                 cx + math.cos(a) * r * 0.86, cy + math.sin(a) * r * 0.86, stroke=hand,
                 width=2)
    svg.line(cx, cy, cx, cy - r * 0.6, stroke=hand, width=4)
    svg.line(cx, cy, cx + r * 0.4, cy + r * 0.2, stroke=hand, width=4)
    svg.circle(cx, cy, r * 0.1, RED, width=2)


def top_bar():  # TopBar root background
    svg = Svg(640, 140)
    svg.rect(-4, -4, 648, 140, ERAS["present"]["accent"], width=4)
    svg.rect(-4, 120, 648, 16, shade(ERAS["present"]["accent"], -0.3), width=4)
    return svg


def pill_button():  # "Button_Pill": the clock
    svg = Svg(110, 116)
    svg.circle(55, 61, 50, shade("#ffd166", -0.35), width=4)
    svg.circle(55, 55, 50, "#ffd166", width=4)
    clock_icon(svg, 55, 55, 36)
    return svg


def pill_badge():  # "Image_Pill_Count"
    svg = Svg(44, 44)
    svg.circle(22, 22, 19, RED, width=3)
    return svg


def menu():  # "Image_Menu"
    svg = Svg(380, 140)
    svg.panel(4, 18, 366, 110, rx=24)
    svg.polygon(((40, 22), (60, 2), (80, 22)), PANEL)
    svg.line(42, 20, 78, 20, stroke=PANEL, width=5)
    return svg


def menu_button(label, color, icon):  # "Button_Use", "Button_Share", "Button_Video"
    svg = Svg(110, 96)
    svg.button(5, 5, 100, 80, color, rx=18)
    icon(svg)
    svg.text(55, 78, label, 17, fill=WHITE, bold=True, stroke=OUTLINE, stroke_width=2,
             paint_order="stroke")
    return svg


def _use_icon(svg):
    clock_icon(svg, 55, 38, 20)


def _share_icon(svg):
    for x, y in ((40, 38), (70, 24), (70, 52)):
        svg.circle(x, y, 8, WHITE, width=2)
    svg.line(46, 35, 64, 27, width=3)
    svg.line(46, 41, 64, 49, width=3)


def _video_icon(svg):
    svg.rect(32, 22, 46, 32, WHITE, rx=6, width=3)
    svg.polygon(((49, 30), (49, 46), (62, 38)), RED, stroke=None)


def loading_bar(empty):  # "LoadingBar_1" and its track
    svg = Svg(300, 28)
    if empty:
        svg.rect(2, 2, 296, 24, shade(OUTLINE, 0.2), rx=12, width=3)
    else:
        svg.rect(2, 2, 296, 24, "#7cc36b", rx=12, width=3)
        svg.rect(10, 6, 280, 6, shade("#7cc36b", 0.4), rx=3, stroke=None)
    return svg


def console():  # ButtomBar "Background"
    svg = Svg(640, 230)
    metal = "#b8c2cc"
    svg.rect(-4, 10, 648, 224, metal, width=4)
    svg.rect(-4, 10, 648, 14, shade(metal, 0.4), width=4)
    svg.rect(14, 40, 400, 90, GLASS, rx=14, width=4)  # date window
    svg.rect(14, 146, 170, 70, GLASS, rx=14, width=4)  # counter window
    for x, y in ((30, 30), (610, 30), (30, 220), (610, 220)):
        svg.circle(x, y, 5, shade(metal, -0.3), width=2)
    return svg


def digit_panel():  # "Image_Year_1" and the other digit panels
    svg = Svg(44, 64)
    svg.rect(2, 2, 40, 60, shade(GLASS, 0.1), rx=8, width=3)
    svg.line(6, 32, 38, 32, stroke=GLASS, width=2)
    return svg


def digits():
    """The console's character map: "0" to "9" side by side, one glyph each."""
    w, h = DIGIT
    svg = Svg(w * 10, h)
    for i in range(10):
        svg.text(i * w + w / 2, h - 10, str(i), 44, fill=NEON, bold=True)
    return svg


def red_button():  # "Button_Red": the time machine's button
    svg = Svg(130, 136)
    svg.circle(65, 71, 58, shade(RED, -0.4), width=4)
    svg.circle(65, 65, 58, RED, width=4)
    svg.ellipse(65, 40, 36, 16, shade(RED, 0.45), stroke=None)
    return svg


def button_socket():  # "Sprite_Button": the plate the red button sits in
    svg = Svg(150, 150)
    svg.circle(75, 75, 70, shade("#b8c2cc", -0.35), width=4)
    svg.circle(75, 75, 62, GLASS, width=3)
    return svg


def radar():  # "Sprite_Radar"
    svg = Svg(100, 100)
    svg.circle(50, 50, 46, GLASS, width=4)
    for r in (15, 30):
        svg.circle(50, 50, r, "none", stroke=NEON, width=1.5, opacity=0.6)
    svg.line(50, 6, 50, 94, stroke=NEON, width=1, opacity=0.5)
    svg.line(6, 50, 94, 50, stroke=NEON, width=1, opacity=0.5)
    return svg


def radar_sweep():  # "Image_3" and "Image_3_0": clipped to the radar's circle
    svg = Svg(80, 80)
    svg.path("M40,40 L40,0 A40,40 0 0 1 80,40 Z", NEON, stroke=None, opacity=0.55)
    svg.line(40, 40, 40, 0, stroke=WHITE, width=2)
    return svg


def intro_panel():  # IntroduceLayer "Image_Background"
    svg = Svg(540, 320)
    svg.panel(6, 6, 524, 300, rx=28)
    svg.rect(20, 20, 496, 272, "none", rx=20, stroke=ERAS["present"]["accent"], width=3)
    clock_icon(svg, 52, 52, 22)
    return svg


def wide_button(label, color, width=180, height=70):
    svg = Svg(width, height + 10)
    svg.button(4, 2, width - 8, height - 4, color, label=label, size=28)
    return svg


def comment_panel():  # Comment "Image_1"
    svg = Svg(500, 320)
    svg.panel(6, 6, 484, 300, rx=28)
    svg.text(248, 70, "Enjoying the trip?", 32, bold=True)
    svg.text(248, 120, "Rate the game and get\n3 clocks as a thank-you!", 24)
    for i in range(5):
        svg.polygon(art.star_points(148 + i * 50, 200, 20, 9), "#ffd166")
    return svg


def album_button():  # FrontLayer "Button_1"
    svg = Svg(120, 100)
    svg.button(6, 4, 108, 84, "#f4a261", rx=18)
    svg.rect(34, 16, 52, 44, WHITE, rx=4, width=3)
    for y in (28, 38, 48):
        svg.line(42, y, 78, y, width=2)
    svg.text(60, 80, "DATA", 18, fill=WHITE, bold=True, stroke=OUTLINE, stroke_width=2,
             paint_order="stroke")
    return svg


def home_bar():  # FrontLayer root: the strip that hangs from the top
    svg = Svg(640, 120)
    svg.rect(-4, -4, 648, 110, shade(PANEL, -0.05), width=4)
    svg.rect(-4, 96, 648, 14, shade(PANEL, -0.3), width=4)
    return svg


def level_page():  # LevelItem root
    svg = Svg(580, 680)
    svg.panel(6, 6, 564, 660, rx=30, fill=shade(PANEL, -0.04))
    svg.rect(22, 22, 532, 628, "none", rx=22, stroke=shade(PANEL, -0.3), width=3)
    return svg


def entry_panel():  # DataFileItem "Panel_1"
    w, h = ENTRY
    svg = Svg(w, h)
    svg.rect(4, 4, w - 8, h - 8, WHITE, rx=20, width=4)
    svg.rect(16, 16, w - 32, h - 32, "none", rx=14, stroke="#efdcc0", width=3)
    return svg


def photo_frame():  # "tex_photo_2": the girl stands in it at 0.28 (her 360 x 640 box: 101 x 179)
    w, h = PHOTO
    svg = Svg(w, h)
    svg.rect(3, 3, w - 6, h - 6, "#e8f6fd", rx=8, width=5)
    return svg


def no_data():  # "tex_nodata_3"
    w, h = PHOTO
    svg = Svg(w, h)
    svg.rect(3, 3, w - 6, h - 6, "#c8c8d0", rx=8, width=5)
    svg.text(w / 2, h / 2 + 8, "?", 80, fill=WHITE, bold=True)
    svg.text(w / 2, h / 2 + 62, "NO DATA", 20, fill=WHITE, bold=True)
    return svg


def value_icon(kind):  # "Image_1" ... : one per value step of faces, body, personality
    svg = Svg(40, 40)
    color = {"face": "#ff8fa3", "body": "#56c2a6", "prop": "#ffa630"}[kind]
    svg.circle(20, 20, 17, color, width=3)
    if kind == "face":
        svg.circle(14, 17, 2.5, OUTLINE, stroke=None)
        svg.circle(26, 17, 2.5, OUTLINE, stroke=None)
        svg.path("M13,24 Q20,30 27,24", "none", width=2)
    elif kind == "body":
        svg.path("M14,12 L26,12 L30,30 L10,30 Z", WHITE, width=2)
    else:
        svg.path("M20,30 C8,22 10,12 16,12 C18,12 20,14 20,16 C20,14 22,12 24,12 "
                 "C30,12 32,22 20,30 Z", WHITE, width=2)
    return svg


def generate(ctx):
    pictures = {
        "ui/top_bar.png": top_bar(),
        "ui/pill_button.png": pill_button(),
        "ui/pill_badge.png": pill_badge(),
        "ui/menu.png": menu(),
        "ui/button_use.png": menu_button("USE", "#2a9d8f", _use_icon),
        "ui/button_share.png": menu_button("SHARE", "#2f7fc1", _share_icon),
        "ui/button_video.png": menu_button("VIDEO", "#e76f51", _video_icon),
        "ui/bar_track.png": loading_bar(True),
        "ui/bar_fill.png": loading_bar(False),
        "ui/console.png": console(),
        "ui/digit_panel.png": digit_panel(),
        "ui/console_digits.png": digits(),
        "ui/button_red.png": red_button(),
        "ui/button_socket.png": button_socket(),
        "ui/radar.png": radar(),
        "ui/radar_sweep.png": radar_sweep(),
        "ui/intro_panel.png": intro_panel(),
        "ui/button_next.png": wide_button("NEXT", "#2a9d8f"),
        "ui/comment_panel.png": comment_panel(),
        "ui/button_cancel.png": wide_button("LATER", "#8d99ae"),
        "ui/button_confirm.png": wide_button("RATE", RED),
        "ui/button_ready.png": wide_button("GO!", RED, 220, 84),
        "ui/album_button.png": album_button(),
        "ui/home_bar.png": home_bar(),
        "ui/level_page.png": level_page(),
        "ui/entry_panel.png": entry_panel(),
        "ui/photo_frame.png": photo_frame(),
        "ui/no_data.png": no_data(),
    }
    for kind in ("face", "body", "prop"):
        pictures[f"ui/icon_{kind}.png"] = value_icon(kind)
    for name, svg in pictures.items():
        ctx.picture(name, svg)
