"""The girl: girlconfig.plist, her 27 status files, her speech files and voices' names.

Her status is three numbers, faces, body and personality (each 0..2); her voice grows with the
sound value (0..2) and her home with the economy value (0..2). Her lines depend on her
personality; every line has a voice for each sound value.
"""

import itertools

ORDER = 20

VALUES = range(3)

# Lines by personality: shy, open, confident. "\\n" is the two characters backslash and n,
# which the game turns into a line break.
LINES = (
    ("Um... hello.\\nYou came back?",
     "I made tea...\\nif you want some.",
     "Don't stare\\ntoo long, okay?",
     "The time machine\\nscares me a little."),
    ("Welcome home!\\nHow was the trip?",
     "Let's look at\\nthe old photos!",
     "Every year you visit\\nchanges me a bit.",
     "I'm glad\\nyou're here."),
    ("There you are!\\nReady for the next jump?",
     "Leave the future\\nto the two of us.",
     "I knew\\nyou'd make it.",
     "Come on, the clock\\nis ticking!"),
)


def status_key(faces, body, personality):
    return f"status_{faces}_{body}_{personality}"


def economy_key(economy):
    return f"economy_{economy}"


def statuses():
    return list(itertools.product(VALUES, VALUES, VALUES))


def status_file(faces, body, personality):
    return f"girl/status_{faces}_{body}_{personality}.plist"


def layout_file(faces, body, personality):
    return f"girl/Girl_{faces}_{body}_{personality}.csb"


def bubble_file(personality):
    return f"girl/bubble_{personality}.png"


def speech_file(personality):
    return f"girl/speech_{personality}.plist"


def home_background(economy):
    return f"home/bg_home_{economy}.png"


def home_music(economy):
    return f"bgm_now{economy + 1}.mp3"


def voice_file(personality, line, sound):
    return f"voice/p{personality}_l{line}_s{sound}.mp3"


def spoken(text):
    """The line as the voice says it (no line breaks)."""
    return text.replace("\\n", " ")


def interval(text):
    """Milliseconds a line stays shown: long enough to read it and hear its voice."""
    return int(round((1400 + 80 * len(spoken(text))) / 100.0)) * 100


def voices():
    """Every voice: (file, text spoken, personality, sound value)."""
    return [(voice_file(p, i, s), spoken(text), p, s)
            for p, lines in enumerate(LINES) for i, text in enumerate(lines) for s in VALUES]


def girl_configuration():
    table = {status_key(*status): status_file(*status) for status in statuses()}
    for economy in VALUES:
        table[economy_key(economy)] = {
            "bgm": home_music(economy),
            "background": home_background(economy),
        }
    return table


def status(faces, body, personality):
    return {
        "csbfile": layout_file(faces, body, personality),
        "blink": "blink",
        "speak": "speak",
        "textbackground": bubble_file(personality),
        "speakcontent": speech_file(personality),
    }


def speech(personality):
    return {
        text: {str(s): {"sound": voice_file(personality, i, s), "interval": interval(text)}
               for s in VALUES}
        for i, text in enumerate(LINES[personality])
    }


def generate(ctx):
    ctx.plist("girlconfig.plist", girl_configuration())
    for faces, body, personality in statuses():
        ctx.plist(status_file(faces, body, personality), status(faces, body, personality))
    for personality in VALUES:
        ctx.plist(speech_file(personality), speech(personality))
