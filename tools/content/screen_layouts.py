"""Layouts of the screens (*.csb), with the node names and kinds the game looks up and the
interface pictures of ui_kit.py. Positions are in design points, y up, in the parent's space;
pictures and texts are centred on their position unless an anchor says otherwise.
"""

import layout
import ui_kit
from layout import node
from ui_kit import ENTRY

ORDER = 45

INK = (43, 43, 58)
NEON = (25, 227, 240)
WHITE = (255, 255, 255)


def text(name, position, size, content="", color=INK, **props):
    return node(name, "Text", position=position, fontSize=size, text=content,
                textColor=color, **props)


def top_bar():
    """TopBar.csb: the strip hangs from the top edge (the bar sets its y to the window height
    minus the root's height); the play guide's arrow appears at (200, 280) below the clock."""
    strip = node("TopBar", "ImageView", picture="ui/top_bar.png", position=(320, 350), children=[
        text("Text_Title", (450, 104), 26, color=WHITE),
        node("Bar_Track", "ImageView", picture="ui/bar_track.png", position=(450, 64)),
        node("LoadingBar_1", "LoadingBar", picture="ui/bar_fill.png", position=(450, 64),
             percent=0),
        text("Text_Current", (370, 28), 26, "0", WHITE),
        text("Text_Slash", (450, 28), 26, "/", WHITE),
        text("Text_Max", (530, 28), 26, "0", WHITE),
    ])
    return node("Root", size=(640, 420), children=[
        strip,
        node("Button_Pill", "Button", picture="ui/pill_button.png", position=(200, 360)),
        node("Image_Pill_Count", "ImageView", picture="ui/pill_badge.png",
             position=(240, 402), children=[text("Text_Pill_Count", (22, 22), 22, "0", WHITE)]),
        node("Image_Menu", "ImageView", picture="ui/menu.png", position=(350, 220), children=[
            node("Button_Use", "Button", picture="ui/button_use.png", position=(72, 62)),
            node("Button_Share", "Button", picture="ui/button_share.png", position=(188, 62)),
            node("Button_Video", "Button", picture="ui/button_video.png", position=(304, 62)),
        ]),
    ])


DIGIT_PANELS = (  # (panel name, image name, label name, x)
    ("Panel_Year_1", "Image_Year_1", "Label_Year_1", 40),
    ("Panel_Year_2", "Image_Year_2", "Label_Year_2", 86),
    ("Panel_Year__3", "Image_Year__3", "Label_Year__3", 132),
    ("Panel_Year_4", "Image_Year_4", "Label_Year_4", 178),
    ("Panel_Month__1", "Image_Month__1", "Label_Month__1", 232),
    ("Panel_Month_2", "Image_Month_2", "Label_Month_2", 278),
    ("Panel_Day_1", "Image_Day_1", "Label_Day_1", 332),
    ("Panel_Day_2", "Image_Day_2", "Label_Day_2", 378),
)


def buttom_bar():
    """ButtomBar.csb: the time machine's console; its timeline turns the radar's sweep once
    every 180 frames."""
    panels = [
        node(panel, "Panel", size=(44, 64), anchor=(0.5, 0.5), position=(x, 145), children=[
            node(image, "ImageView", picture="ui/digit_panel.png", position=(22, 32), children=[
                node(label, "CharMapLabel", text="0", charMap="ui/console_digits.png",
                     itemWidth=36, itemHeight=52, startChar="0", anchor=(0.5, 0.5),
                     position=(22, 32)),
            ]),
        ])
        for panel, image, label, x in DIGIT_PANELS
    ]
    background = node("Background", "ImageView", picture="ui/console.png", position=(320, 115),
                      children=[
        node("Sprite_Button", "Sprite", picture="ui/button_socket.png", position=(565, 80),
             children=[node("Button_Red", "Button", picture="ui/button_red.png",
                            position=(75, 78))]),
        *panels,
        # Each caption centred over its digits, dark on the metal (neon reads only on glass).
        text("Text_Year", (109, 202), 18, "YEAR"),
        text("Text_Month", (255, 202), 18, "MONTH"),
        text("Text_Day", (355, 202), 18, "DAY"),
        text("Text_Count_1", (58, 49), 44, "0", NEON),
        text("Text_Count_2", (92, 49), 44, "0", NEON),
        text("Text_Battery", (148, 49), 14, "YEARS\nLEFT", NEON, hAlign="left"),
        node("Sprite_Radar", "Sprite", picture="ui/radar.png", position=(470, 168), children=[
            node("Node_1", position=(50, 50), children=[
                node("Image_3", "ImageView", picture="ui/radar_sweep.png"),
                node("Image_3_0", "ImageView", picture="ui/radar_sweep.png", rotation=180,
                     opacity=120),
            ]),
        ]),
    ])
    sweep = layout.track("Background/Sprite_Radar/Node_1", "rotation", [(0, 0), (180, 360)])
    return node("Root", size=(640, 230), children=[background]), layout.timeline(
        180, animations=[layout.animation("radar", 0, 180)], tracks=[sweep])


def introduce():
    """IntroduceLayer.csb: callers place it at y 300; "Panel_1" dims and blocks the screen, up to
    the top of the tallest frame there is (21:9 shows 1493 points; this reaches 1700)."""
    return node("Root", size=(640, 400), children=[
        node("Panel_1", "Panel", size=(640, 2000), position=(0, -300), backgroundColor=INK,
             backgroundOpacity=110, touchEnabled=True),
        node("Image_Background", "ImageView", picture="ui/intro_panel.png",
             position=(320, 200), touchEnabled=True, children=[
            text("Text_Content", (270, 180), 26, dimensions=(440, 200), hAlign="center",
                 vAlign="center"),
            node("Button_Next", "Button", picture="ui/button_next.png", position=(420, 46)),
        ]),
    ])


def comment():
    """Comment.csb: the rating request; the panel centres the root on its position."""
    return node("Root", size=(500, 320), children=[
        node("Image_1", "ImageView", picture="ui/comment_panel.png", position=(250, 160),
             children=[
            node("Button_Cancel", "Button", picture="ui/button_cancel.png", position=(135, 52)),
            node("Button_Confirm", "Button", picture="ui/button_confirm.png",
                 position=(365, 52)),
        ]),
    ])


def front_layer():
    """FrontLayer.csb: the home screen's bar, hung from the top edge, with the album button."""
    return node("Root", size=(640, 110), children=[
        node("Bar", "ImageView", picture="ui/home_bar.png", position=(320, 55)),
        text("Text_Name", (210, 52), 40, "chronotap", (232, 65, 60)),
        node("Button_1", "Button", picture="ui/album_button.png", position=(565, 56)),
    ])


def level_layer():
    """LevelLayer.csb: the root is built by the "LevelLayerReader"; it holds the page view,
    which the level selection anchors, places and scales itself. The root is anchored at its
    corner, so the layer's space is the screen's (moved by the layer's own y)."""
    return node("LevelLayer", "Widget", reader="LevelLayerReader", size=(640, 1138),
                anchor=(0, 0), children=[
        node("PageView", "PageView", size=(580, 680), position=(30, 228), clipping=True,
             backgroundColor=INK, backgroundOpacity=0),
    ])


def level_item():
    """LevelItem.csb: one page of the level selection."""
    return node("Page", "Panel", picture="ui/level_page.png", size=(580, 680), children=[
        node("titleView", "ImageView", position=(290, 620)),
        node("imageView", "ImageView", position=(290, 400)),
        node("textView", "ImageView", position=(290, 168)),
        node("heartView", "ImageView", position=(130, 56)),
        node("ReadyButton", "Button", picture="ui/button_ready.png", position=(380, 56)),
    ])


def data_file_item():
    """DataFileItem.csb: one album entry (anchored by the album at its left, middle)."""
    rows = (("face", "FACE", 155, "Image_face_1", "Image_1", "Image_face_2", "Image_1_5"),
            ("body", "STYLE", 105, "Image_body_1", "Image_1_11", "Image_body_2", "Image_1_5_14"),
            ("prop", "HEART", 55, "Image_prop_1", "Image_1_11_17", "Image_prop_2",
             "Image_1_5_14_20"))
    icons = []
    for kind, label, y, first, first_icon, second, second_icon in rows:
        icons += [
            text(f"Text_{kind}", (260, y), 22, label, hAlign="right"),
            node(first, position=(340, y), children=[
                node(first_icon, "Sprite", picture=f"ui/icon_{kind}.png")]),
            node(second, position=(390, y), children=[
                node(second_icon, "Sprite", picture=f"ui/icon_{kind}.png")]),
        ]
    # 210 high: the album's fixed upper clamp then brings the last entry to the lower half of
    # its page (250 left it below the page; much less would carry it off the top).
    return node("Root", size=ENTRY, children=[
        node("Panel_1", "Panel", picture="ui/entry_panel.png", size=ENTRY,
             touchEnabled=False, children=[
            node("tex_photo_2", "Sprite", picture="ui/photo_frame.png",
                 position=(100, ENTRY[1] / 2),
                 children=[node("tex_nodata_3", "Sprite", picture="ui/no_data.png",
                                position=(ui_kit.PHOTO[0] / 2, ui_kit.PHOTO[1] / 2))]),
            text("Text_2", (440, 175), 34, "0", (232, 65, 60)),
            *icons,
        ]),
    ])


def generate(ctx):
    layout.write(ctx, "TopBar.csb", top_bar())
    layout.write(ctx, "ButtomBar.csb", *buttom_bar())
    layout.write(ctx, "IntroduceLayer.csb", introduce())
    layout.write(ctx, "Comment.csb", comment())
    layout.write(ctx, "FrontLayer.csb", front_layer())
    layout.write(ctx, "LevelLayer.csb", level_layer())
    layout.write(ctx, "LevelItem.csb", level_item())
    layout.write(ctx, "DataFileItem.csb", data_file_item())
