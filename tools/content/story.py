"""The story texts: config_guide.plist (opening guide and play guides) and GameOver.plist
(the closing screen of each play-through). In the guide, "\\n" is the two characters backslash
and n, which the game turns into a line break; the closing screen shows its text as it stands,
so its credits hold real line breaks."""

ORDER = 20

OPENING_STORY = "\\n".join((
    "April 1st, 2015.",
    "",
    "In a small room at the edge of town lives a girl who never believed in tomorrow.",
    "",
    "One night a strange machine appeared on her desk: a clock that ticks backwards.",
    "",
    "Every year it visits leaves a trace on her: her face, her style, her heart, her voice, "
    "even her home.",
    "",
    "Travel through the years. Clear the crowds out of the way. Bring back what the past "
    "took from her.",
    "",
    "And when every year is set right, the future opens for the two of you.",
))

OPENING_CLOSE = "The time machine\\nis waiting."


# The guide's pages are shown as they stand, so they hold real line breaks; its story and closing
# line go through GuideLayer's "\\n" conversion.
def guide():
    return {
        "introduce": {
            "0": "This is the time machine's console.\nThe red button opens the years.",
            "1": "Pick a year and travel there.\nEvery year you set right\nchanges her.",
            "2": "Start with 2012.\nGood luck!",
        },
        "firstplay": {
            "0": "Tap someone to send\nyour hero over.\nTap again to kick them\nout of the year!",
        },
        "useitem": {
            "0": "Running out of people?\nThe clock above refills the year.",
            "1": "Share the game or watch a video\nto earn more clocks.",
        },
        "content_1": OPENING_STORY,
        "content_2": OPENING_CLOSE,
    }


CREDITS_1 = "\n".join((
    "Every year is set right.",
    "",
    "The girl in the small room smiles at a future she can finally see.",
    "",
    "But the clock on her desk keeps ticking backwards...",
    "",
    "Maybe the years are not finished with you yet.",
    "",
    "",
    "chronotap",
    "",
    "Thank you for playing.",
))

CREDITS_2 = "\n".join((
    "Twice around the years.",
    "",
    "She remembers every trip, even the ones the clock erased.",
    "",
    "Whatever year comes next, you will face it together.",
    "",
    "",
    "chronotap",
    "",
    "The end... for now.",
))


def gameover_background(playthrough):
    return f"story/gameover_{playthrough}.png"


def game_over():
    return {
        "1": {"background": gameover_background(1), "content": CREDITS_1},
        "2": {"background": gameover_background(2), "content": CREDITS_2},
    }


def generate(ctx):
    ctx.plist("config_guide.plist", guide())
    ctx.plist("GameOver.plist", game_over())
