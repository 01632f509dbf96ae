"""Pictures of the girl: one picture per status (faces, body, personality), the overlays her
"blink" and "speak" animations show, and her speech bubbles.

All 27 statuses differ visibly: faces 0..2 (plain; smiling with blush; sparkling eyes with a
hair clip), body 0..2 (school uniform; casual dress; elegant dress), personality 0..2 (shy pose;
open, waving pose; confident pose with hands on hips) with a colour accent. The head stays in
the same place in every status, so the overlays depend on the faces value only.
"""

import art
import girl
import layout
from art import OUTLINE, Svg, shade

ORDER = 40

WIDTH, HEIGHT = 360, 640
BUBBLE_WIDTH, BUBBLE_HEIGHT = 420, 150

SKIN = "#ffe0c8"
HAIR = "#5a3a2e"
HEAD = (180, 150, 72, 80)           # centre x, centre y, radius x, radius y
EYES = ((150, 152), (210, 152))
MOUTH = (180, 196)
SHOULDERS = ((128, 262), (232, 262))

# Accent colour by personality: soft pink, sunny orange, bold magenta.
ACCENTS = ("#f7a8c4", "#ffa630", "#e0218a")

BODIES = (
    # School uniform: navy sailor top with white collar, pleated skirt, knee socks.
    dict(top="#27386b", skirt="#27386b", collar="#ffffff", length=470, sleeve="#27386b",
         socks="#ffffff", shoes="#3a2a20"),
    # Casual dress: a light sundress.
    dict(top="#56c2a6", skirt="#56c2a6", collar=None, length=480, sleeve=None, socks=None,
         shoes="#f2f2f2"),
    # Elegant dress: a long gown.
    dict(top="#6b2d7a", skirt="#6b2d7a", collar=None, length=600, sleeve=None, socks=None,
         shoes="#2b1a30"),
)

# Arms by personality, shoulder -> elbow -> hand.
POSES = (
    (((128, 262), (116, 332), (168, 380)), ((232, 262), (244, 332), (192, 380))),  # shy
    (((128, 262), (106, 340), (102, 408)), ((232, 262), (284, 214), (302, 142))),  # open
    (((128, 262), (86, 318), (136, 366)), ((232, 262), (274, 318), (224, 366))),   # confident
)


def _limb(svg, points, color, width):
    d = "M" + " L".join(f"{x},{y}" for x, y in points)
    svg.path(d, "none", stroke=OUTLINE, width=width + 6)
    svg.path(d, "none", stroke=color, width=width)


def _back_hair(svg):
    svg.path("M108,140 C100,230 96,300 110,340 L250,340 C264,300 260,230 252,140 Z", HAIR)


def _legs(svg, body):
    for x in (160, 200):
        _limb(svg, ((x, body["length"] - 20), (x, 596)), SKIN, 20)
        if body["socks"]:
            _limb(svg, ((x, 548), (x, 596)), body["socks"], 20)
        svg.ellipse(x + (-6 if x < 180 else 6), 606, 18, 10, body["shoes"])


def _dress(svg, body, accent):
    top, skirt = body["top"], body["skirt"]
    length = body["length"]
    flare = 110 if length < 500 else 96
    svg.path(f"M138,370 L{180 - flare},{length} L{180 + flare},{length} L222,370 Z", skirt)
    if length < 500:
        for x in (150, 180, 210):  # pleats / folds
            svg.line(x, 380, x + (x - 180) * 0.6, length - 6, stroke=shade(skirt, -0.35),
                     width=2)
    else:
        for x, y in ((140, 520), (214, 470), (180, 560), (236, 560), (120, 580)):
            svg.polygon(art.star_points(x, y, 7, 3, 4), "#f5d0ff", stroke=None)
    svg.path("M124,256 C150,244 210,244 236,256 L224,376 L136,376 Z", top)
    if body["collar"]:
        svg.path("M136,254 L180,300 L224,254 L210,250 L180,282 L150,250 Z", body["collar"])
        svg.polygon(((166, 296), (194, 296), (186, 330), (180, 322), (174, 330)), accent)
    elif length < 500:
        svg.path("M150,250 C160,274 200,274 210,250", "none", stroke=OUTLINE, width=3)
        svg.rect(136, 360, 88, 12, accent, rx=4)  # belt
    else:
        svg.path("M140,262 C165,282 195,282 220,262", "none", stroke="#f5d0ff", width=4)
        svg.circle(180, 286, 9, accent)  # brooch


def _arms(svg, body, personality):
    for arm in POSES[personality]:
        _limb(svg, arm, SKIN, 22)
        if body["sleeve"]:
            shoulder, elbow, _ = arm
            mid = ((shoulder[0] * 2 + elbow[0]) / 3, (shoulder[1] * 2 + elbow[1]) / 3)
            _limb(svg, (shoulder, mid), body["sleeve"], 26)
        hand = arm[-1]
        svg.circle(hand[0], hand[1], 13, SKIN)


def _head(svg, faces, accent):
    cx, cy, rx, ry = HEAD
    svg.rect(166, 214, 28, 42, SKIN)  # neck
    svg.ellipse(cx, cy, rx, ry, SKIN)
    # Bangs over the forehead.
    svg.path("M106,150 C104,84 150,58 182,62 C222,62 260,90 254,150 C244,118 226,104 212,100 "
             "C206,118 188,124 170,116 C160,104 150,100 146,98 C128,110 112,128 106,150 Z",
             HAIR)
    _face(svg, faces)
    if faces == 2:  # hair clip
        svg.polygon(art.star_points(236, 100, 18, 8), accent)


def _face(svg, faces):
    mx, my = MOUTH
    for index, (x, y) in enumerate(EYES):
        side = -1 if index == 0 else 1
        if faces == 0:
            svg.ellipse(x, y, 6, 8, OUTLINE, stroke=None)
            svg.line(x - 10, y - 20, x + 10, y - 20, width=3)
        elif faces == 1:
            svg.ellipse(x, y, 8, 11, OUTLINE, stroke=None)
            svg.circle(x + 3, y - 4, 3, "#ffffff", stroke=None)
            svg.path(f"M{x - 11},{y - 20} Q{x},{y - 27} {x + 11},{y - 20}", "none", width=3)
            svg.ellipse(x + side * 8, y + 26, 13, 7, "#ff8fa3", stroke=None, opacity=0.6)
        else:
            svg.ellipse(x, y, 12, 15, "#3b2f6b", stroke=OUTLINE, width=2)
            svg.circle(x + 4, y - 6, 4.5, "#ffffff", stroke=None)
            svg.circle(x - 4, y + 5, 2.5, "#ffffff", stroke=None)
            svg.line(x + side * 12, y - 10, x + side * 19, y - 16, width=2)  # lashes
            svg.path(f"M{x - 13},{y - 24} Q{x},{y - 31} {x + 13},{y - 24}", "none", width=3)
            svg.ellipse(x + side * 8, y + 28, 14, 7, "#ff6f91", stroke=None, opacity=0.6)
    if faces == 0:
        svg.line(mx - 9, my, mx + 9, my, width=3)
    elif faces == 1:
        svg.path(f"M{mx - 14},{my - 3} Q{mx},{my + 10} {mx + 14},{my - 3}", "none", width=3)
    else:
        svg.path(f"M{mx - 16},{my - 5} L{mx + 16},{my - 5} Q{mx},{my + 18} {mx - 16},{my - 5} Z",
                 "#c2335a", width=3)


def status_picture(faces, body, personality):
    svg = Svg(WIDTH, HEIGHT)
    accent = ACCENTS[personality]
    style = BODIES[body]
    svg.ellipse(180, 612, 110, 16, shade(OUTLINE, 0.2), stroke=None, opacity=0.25)  # shadow
    _back_hair(svg)
    _legs(svg, style)
    _dress(svg, style, accent)
    _arms(svg, style, personality)
    _head(svg, faces, accent)
    if personality == 2:  # confident: a bold accent scarf tail
        svg.path("M206,262 C230,282 238,300 232,326 L218,320 C222,300 214,286 198,272 Z",
                 accent)
    return svg


def _patch(svg, x, y, rx, ry):
    svg.ellipse(x, y, rx, ry, SKIN, stroke=None)


def blink_overlay(faces):
    """Closed eyes over the open ones: shown on the blink frames."""
    svg = Svg(WIDTH, HEIGHT)
    size = (8, 11, 15)[faces]
    for x, y in EYES:
        _patch(svg, x, y, size + 3, size + 4)
        svg.path(f"M{x - size - 2},{y} Q{x},{y + size * 0.7} {x + size + 2},{y}", "none",
                 width=3)
    return svg


def speak_overlay(faces):
    """An open mouth over the closed one: shown on the speaking frames."""
    svg = Svg(WIDTH, HEIGHT)
    mx, my = MOUTH
    _patch(svg, mx, my + 2, 20, 14)
    svg.ellipse(mx, my + 2, 10 + faces * 2, 9, "#8c1f3f", width=3)
    svg.ellipse(mx, my + 7, 6 + faces, 3, "#ff8fa3", stroke=None)
    return svg


def bubble(personality):
    """White rounded speech bubble with a tail pointing down to her, edged in her accent."""
    svg = Svg(BUBBLE_WIDTH, BUBBLE_HEIGHT)
    accent = ACCENTS[personality]
    w, h = BUBBLE_WIDTH - 12, BUBBLE_HEIGHT - 34
    svg.rect(8, 10, w, h, shade(OUTLINE, 0.3), rx=34, stroke=None, opacity=0.3)
    svg.path(f"M{BUBBLE_WIDTH / 2 - 22},{h} L{BUBBLE_WIDTH / 2 - 4},{BUBBLE_HEIGHT - 4} "
             f"L{BUBBLE_WIDTH / 2 + 22},{h} Z", "#ffffff")
    svg.rect(4, 4, w, h, "#ffffff", rx=34)
    svg.rect(BUBBLE_WIDTH / 2 - 19, h - 2, 38, 8, "#ffffff", stroke=None)  # tail joins inside
    svg.rect(12, 12, w - 16, h - 16, "none", rx=28, stroke=accent, width=3)
    return svg


def picture_file(faces, body, personality):
    return f"girl/girl_{faces}_{body}_{personality}.png"


def blink_file(faces):
    return f"girl/blink_{faces}.png"


def speak_file(faces):
    return f"girl/speak_{faces}.png"


# Her timeline, 60 frames a second: "blink" idles for three seconds and closes her eyes for
# eight frames at its end; "speak" opens and closes her mouth every six frames.
BLINK = (0, 180)
SPEAK = (190, 238)
DURATION = 240


def girl_layout(faces, body, personality):
    """The layout a girl status file names: her picture with the two overlays, and the
    timeline of her "blink" and "speak" animations."""
    centre = (WIDTH / 2, HEIGHT / 2)
    root = layout.node("Girl", size=(WIDTH, HEIGHT), children=[
        layout.node("Body", "Sprite", picture=picture_file(faces, body, personality),
                    position=centre),
        layout.node("Eyes_Closed", "Sprite", picture=blink_file(faces), position=centre,
                    visible=False),
        layout.node("Mouth_Open", "Sprite", picture=speak_file(faces), position=centre,
                    visible=False),
    ])
    start, end = SPEAK
    # Visibility always holds until the next key frame.
    mouth = [(0, False)] + [(frame, (frame - start) % 12 == 0)
                            for frame in range(start, end + 1, 6)]
    mouth[-1] = (mouth[-1][0], False)
    eyes = [(0, False), (BLINK[1] - 8, True), (BLINK[1], False)]
    return root, layout.timeline(
        DURATION,
        animations=[layout.animation("blink", *BLINK), layout.animation("speak", *SPEAK)],
        tracks=[layout.track("Eyes_Closed", "visible", eyes),
                layout.track("Mouth_Open", "visible", mouth)])


def generate(ctx):
    for status in girl.statuses():
        ctx.picture(picture_file(*status), status_picture(*status))
        layout.write(ctx, girl.layout_file(*status), *girl_layout(*status))
    for value in girl.VALUES:
        ctx.picture(blink_file(value), blink_overlay(value))
        ctx.picture(speak_file(value), speak_overlay(value))
        ctx.picture(girl.bubble_file(value), bubble(value))
