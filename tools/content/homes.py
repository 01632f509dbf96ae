"""The girl's homes by economy value (0 a small room, 1 a tidy apartment, 2 a bright house with
a view), the opening guide's night picture and the eco picture that covers her home until her
first year is set right.

The rooms are drawn on 640 x 1138. The home screen anchors its pictures at their lower left
corner 170 points above the screen's bottom, so they are HOME_HEIGHT tall, the room at the
bottom and more wall above it, to reach the top of the tallest window; the girl stands in the
middle (x 140..500) in front of the wall, her feet near the floor line. The guide's start picture
is centred, see START_HEIGHT.
"""

import art
import girl
from art import PANEL, Svg, shade

ORDER = 40

WIDTH, HEIGHT = 640, 1138
FLOOR = 1040
# Display offset 50 plus the screen's own 120 points.
HOME_Y = 170
HOME_HEIGHT = art.TALLEST - HOME_Y
_HOME_TOP = HOME_HEIGHT - HEIGHT


def _window(svg, x, y, w, h, sky, frame="#ffffff", night=False, view=None):
    svg.rect(x - 10, y - 10, w + 20, h + 20, frame)
    svg.rect(x, y, w, h, sky)
    if view:
        view(svg, x, y, w, h)
    elif night:
        svg.circle(x + w * 0.72, y + h * 0.3, min(w, h) * 0.12, "#fff3b0", stroke=None)
        for i, (fx, fy) in enumerate(((0.2, 0.2), (0.4, 0.55), (0.15, 0.7), (0.55, 0.15),
                                      (0.85, 0.7), (0.3, 0.35))):
            svg.polygon(art.star_points(x + w * fx, y + h * fy, 6 - i % 3, 2, 4), "#ffffff",
                        stroke=None)
    else:
        for cx, cy, r in ((0.3, 0.35, 0.12), (0.45, 0.3, 0.15), (0.6, 0.36, 0.11)):
            svg.circle(x + w * cx, y + h * cy, min(w, h) * r, "#ffffff", stroke=None,
                       opacity=0.9)
    svg.line(x + w / 2, y, x + w / 2, y + h, stroke=frame, width=8)
    svg.line(x, y + h / 2, x + w, y + h / 2, stroke=frame, width=8)
    svg.rect(x, y, w, h, "none")


def _floor(svg, color, boards=True):
    svg.rect(-4, FLOOR, WIDTH + 8, HEIGHT - FLOOR + 4, color)
    if boards:
        for x in range(40, WIDTH, 110):
            svg.line(x, FLOOR + 8, x - 30, HEIGHT, stroke=shade(color, -0.25), width=3)
    svg.rect(-4, FLOOR - 14, WIDTH + 8, 16, shade(color, -0.3))  # skirting board


def small_room(svg, night=False, top=0):
    """`top`: points of wall above the room's own 1138 (drawn at negative y)."""
    wall = "#2d3561" if night else "#cfc6b8"
    svg.rect(0, -top, WIDTH, HEIGHT + top, wall, stroke=None)
    for x, y, w, h in ((470, 300, 90, 60), (90, 820, 70, 44), (300, 180, 60, 40)):
        svg.rect(x, y, w, h, shade(wall, -0.08), rx=14, stroke=None)  # worn patches
    svg.path("M520,380 L540,430 L528,470 L548,520", "none", stroke=shade(wall, -0.3), width=3)
    # At night the guide's closing line crosses the room's middle (y 500..640): the window and
    # the bulb sit higher, so the line never lies over them while the room shows again.
    lift = 200 if night else 0
    _window(svg, 50, 470 - lift, 170, 170, "#141b3d" if night else "#aab4bf", frame="#b8ad9c",
            night=night)
    svg.line(420, -top, 420, 470 - lift, width=3)  # bare bulb
    svg.circle(420, 490 - lift, 22, "#fff3b0" if night else "#f2ead0")
    _floor(svg, "#6d5a4b" if night else "#8f7d6a")
    svg.rect(10, 990, 200, 44, "#d6d0e0" if not night else "#6b6f9c", rx=12)  # mattress
    svg.rect(20, 970, 70, 30, "#ffffff" if not night else "#9aa0d0", rx=10)  # pillow
    svg.rect(500, 920, 130, 120, "#c49a6c")  # cardboard box
    svg.line(500, 960, 630, 960, stroke=shade("#c49a6c", -0.3), width=3)
    if night:
        # The time machine: a glowing clock on a crate.
        svg.circle(565, 850, 92, "#19e3f0", stroke=None, opacity=0.25)
        svg.circle(565, 850, 62, "#fff6e6")
        svg.circle(565, 850, 50, "none", stroke="#19e3f0", width=4)
        svg.line(565, 850, 565, 808, width=5)
        svg.line(565, 850, 536, 866, width=5)
        svg.path("M600,790 A70,70 0 0 1 628,850", "none", stroke="#ff3fc8", width=5)
        svg.polygon(((628, 850), (618, 836), (638, 838)), "#ff3fc8", stroke=None)


def apartment(svg, top=0):
    wall = "#e8f6fd"
    svg.rect(0, -top, WIDTH, HEIGHT + top, wall, stroke=None)
    svg.rect(0, 700, WIDTH, 340, "#d2ecf7", stroke=None)  # wainscot
    svg.line(0, 700, WIDTH, 700, stroke="#9cc9de", width=4)
    _window(svg, 400, 430, 200, 230, "#8fd3f4")
    for x in (370, 610):  # curtains
        svg.path(f"M{x},410 L{x + 30},410 L{x + 36},690 L{x - 6},690 Z", "#f4a261")
    svg.rect(60, 470, 160, 120, "#ffffff", width=6)  # framed picture
    svg.path("M74,578 L120,520 L150,556 L176,530 L206,578 Z", "#7cc36b", width=2)
    svg.circle(186, 500, 12, "#f4c542", width=2)
    svg.rect(10, 760, 150, 280, "#b07b4f")  # bookshelf
    for y in (840, 920, 1000):
        svg.line(10, y, 160, y, width=4)
    for i, color in enumerate(("#e76f51", "#2a9d8f", "#e9c46a", "#264653", "#f4a261")):
        svg.rect(22 + i * 26, 780 + (i % 2) * 8, 20, 58 - (i % 2) * 8, color, width=2)
        svg.rect(30 + i * 24, 860, 18, 58, color, width=2)
    _floor(svg, "#c9a27e")
    svg.ellipse(320, 1090, 250, 36, "#e76f51", opacity=0.85)  # rug
    svg.rect(540, 960, 70, 80, "#e07a5f")  # plant pot
    for dx, dy in ((-30, -90), (0, -120), (30, -90), (-10, -60), (20, -60)):
        svg.ellipse(575 + dx, 960 + dy, 22, 40, "#52b788")


def _view(svg, x, y, w, h):
    svg.circle(x + w * 0.78, y + h * 0.22, 50, "#ffd166")  # sun
    svg.path(f"M{x},{y + h * 0.62} L{x + w},{y + h * 0.62} L{x + w},{y + h} L{x},{y + h} Z",
             "#2f7fc1", stroke=None)  # sea
    svg.path(f"M{x},{y + h * 0.7} C{x + w * 0.25},{y + h * 0.5} {x + w * 0.45},{y + h * 0.55} "
             f"{x + w * 0.6},{y + h * 0.75} L{x + w * 0.6},{y + h} L{x},{y + h} Z", "#7cc36b",
             stroke=None)
    svg.path(f"M{x + w * 0.5},{y + h} C{x + w * 0.7},{y + h * 0.7} {x + w * 0.9},{y + h * 0.72} "
             f"{x + w},{y + h * 0.8} L{x + w},{y + h} Z", "#52b788", stroke=None)
    for cx in (0.2, 0.35):
        svg.ellipse(x + w * cx, y + h * 0.2, 46, 18, "#ffffff", stroke=None)


def house(svg, top=0):
    wall = PANEL
    svg.rect(0, -top, WIDTH, HEIGHT + top, wall, stroke=None)
    _window(svg, 30, 300, 580, 600, "#8fd3f4", frame="#ffffff", view=_view)
    _floor(svg, "#c98b4f")
    svg.rect(470, 900, 170, 110, "#2a9d8f", rx=20)  # sofa
    svg.rect(450, 960, 190, 80, shade("#2a9d8f", -0.15), rx=18)
    svg.rect(500, 930, 60, 40, "#f4a261", rx=10)  # cushion
    svg.line(60, 1040, 60, 860, width=6)  # floor lamp
    svg.path("M20,860 L100,860 L80,800 L40,800 Z", "#ffd166")
    for x in (140, 560):  # plants on the sill
        svg.rect(x - 18, 870, 36, 30, "#e07a5f", width=2)
        svg.ellipse(x, 850, 20, 28, "#52b788", width=2)


HOMES = (small_room, apartment, house)


def home(economy):
    svg = Svg(WIDTH, HOME_HEIGHT)
    with svg.group(transform=f"translate(0,{_HOME_TOP})"):
        HOMES[economy](svg, top=_HOME_TOP)
    return svg


# The guide centres its picture in the window and lets it swallow touches, so it is tall enough
# to cover the tallest window (21:9: 2520 / 1080 * 640 = 1494 points) with the room in the middle.
START_HEIGHT = 1500
_START_TOP = (START_HEIGHT - HEIGHT) // 2


def start_picture():
    """The opening guide's picture: her small room at night, the time machine glowing, with
    more wall above and more floor below."""
    svg = Svg(WIDTH, START_HEIGHT)
    svg.rect(0, 0, WIDTH, _START_TOP + FLOOR, "#2d3561", stroke=None)
    svg.line(420, 0, 420, _START_TOP + 4, width=3)  # the bulb's cord from the ceiling
    with svg.group(transform=f"translate(0,{_START_TOP})"):
        small_room(svg, night=True)
    bottom = _START_TOP + HEIGHT
    svg.rect(-4, bottom - 4, WIDTH + 8, START_HEIGHT - bottom + 8, "#6d5a4b", stroke=None)
    for x in range(40, WIDTH, 110):  # the boards go on towards the viewer
        drop = (START_HEIGHT - bottom) * 30 / (HEIGHT - FLOOR - 8)
        svg.line(x - 30, bottom - 4, x - 30 - drop, START_HEIGHT, stroke=shade("#6d5a4b", -0.25),
                 width=3)
    return svg


# The eco note in screen points (y up), between the top of the rating request's panel on 4:3
# and its top on 16:9 (the panel is centred, its drawn part 154 points either side): readable
# over the panel's top edge on 4:3, wholly under the panel on 16:9 and 20:9, never cut in half.
NOTE = (90, 588, 460, 128)  # x, bottom, width, height
# The arrow points down at the bottom bar's red button from just above the bar, right of where
# the rating panel reaches (x 70..570).
ARROW_TIP = (600, 236)
ARROW_LENGTH = 150


def _screen_y(y, height=HOME_HEIGHT):
    """An svg y of a home picture for a screen y: the pictures stand HOME_Y above the bottom."""
    return height - (y - HOME_Y)


def eco_picture():
    """Covers her home until 2012 is set right: the room in sepia, a note and an arrow to the
    time machine's red button."""
    svg = Svg(WIDTH, HOME_HEIGHT)
    with svg.group(transform=f"translate(0,{_HOME_TOP})"):
        small_room(svg, top=_HOME_TOP)
        svg.rect(0, -_HOME_TOP, WIDTH, HOME_HEIGHT, "#704214", stroke=None, opacity=0.45)
    x, bottom, w, h = NOTE
    top = _screen_y(bottom + h)
    svg.panel(x, top, w, h, rx=20, fill="#f5e6c8")
    svg.circle(x + w / 2, top + 10, 10, art.RED)  # pin
    svg.text(x + w / 2, top + 48, "She is not here...", 28, bold=True, fill="#4a3020")
    svg.text(x + w / 2, top + 84, "Her life went wrong in 2012.\nTravel there and set it right!",
             22, fill="#4a3020")
    tip_x, tip_y = ARROW_TIP
    tip, tail = _screen_y(tip_y), _screen_y(tip_y + ARROW_LENGTH)
    head = tip - 44
    svg.polygon(((tip_x, tip), (tip_x - 30, head), (tip_x - 13, head), (tip_x - 13, tail),
                 (tip_x + 13, tail), (tip_x + 13, head), (tip_x + 30, head)), art.RED, width=4)
    return svg


def generate(ctx):
    for economy in girl.VALUES:
        ctx.picture(girl.home_background(economy), home(economy))
    ctx.picture("bg_start_01.png", start_picture())
    ctx.picture("bg_eco_0.png", eco_picture())
