"""Sounds: the 11 effects, the 7 music loops and every voice of the girl's lines.

Effects and music are synthesised with sox, voices spoken by espeak-ng; all are mono 22.05 kHz
mp3 at a low bit rate, a few kilobytes each, so the launch can preload every one of them fast.
"""

import concurrent.futures
import os

import girl
import sound
from sound import rest, tone

ORDER = 30


def sweep(duration, start, end, kind="sine", shape="-", gain=-6.0, fade=0.02):
    """A chain gliding from `start` to `end` Hz (shape "-" linear, "+" exponential)."""
    return ["synth", f"{duration:.4f}", kind, f"{start:g}{shape}{end:g}",
            "fade", "q", f"{fade:.4f}", f"{duration:.4f}", f"{fade * 2:.4f}",
            "gain", f"{gain:.1f}"]


def noise(duration, kind="pinknoise", band=None, gain=-10.0, fade=0.01):
    chain = ["synth", f"{duration:.4f}", kind]
    if band:
        chain += ["sinc", f"{band[0]}-{band[1]}"]
    return chain + ["fade", "q", f"{fade:.4f}", f"{duration:.4f}", f"{duration * 0.6:.4f}",
                    "gain", f"{gain:.1f}"]


# Each effect: layers (each a list of chains played in turn), mixed, then these effects.
EFFECTS = {
    # Paging through the album: a soft two-note chime.
    "se_album.mp3": ([[tone(0.09, "E5", "pluck"), tone(0.22, "B5", "pluck")]], ["norm", "-3"]),
    # A button: a short, dry click.
    "se_bottun.mp3": ([[tone(0.05, "A5", "square", fade=0.005, gain=-14)]], ["norm", "-4"]),
    # Using a clock: a pop and a quick rising arpeggio.
    "se_capsule.mp3": ([[noise(0.04, "whitenoise", (800, 4000), gain=-6)],
                        [rest(0.03), tone(0.07, "C5"), tone(0.07, "E5"), tone(0.07, "G5"),
                         tone(0.2, "C6")]], ["norm", "-3"]),
    # A stage is complete: a little fanfare ending on a chord.
    "se_clear.mp3": ([[tone(0.12, "C5", "square", gain=-14), tone(0.12, "E5", "square", gain=-14),
                       tone(0.12, "G5", "square", gain=-14),
                       tone(0.7, ["C5", "E5", "G5", "C6"], "pluck", fade=0.01)]],
                     ["norm", "-2"]),
    # The kick: a whoosh with a low thump at its start.
    "se_kick.mp3": ([[sweep(0.12, 140, 50, gain=-2)],
                     [noise(0.32, "pinknoise", (600, 3500), gain=-4)]], ["norm", "-2"]),
    # Refused: a low two-step buzz.
    "se_ng.mp3": ([[tone(0.14, "E3", "square", gain=-12), rest(0.04),
                    tone(0.22, "C3", "square", gain=-12)]], ["norm", "-4"]),
    # The level selection opens or closes: an upward swish.
    "se_panel_open.mp3": ([[sweep(0.22, 300, 1400, gain=-8)],
                           [noise(0.22, "pinknoise", (1500, 6000), gain=-18)]], ["norm", "-4"]),
    # The punch: a short thud and a slap.
    "se_punch.mp3": ([[sweep(0.16, 180, 45, gain=-1)],
                      [noise(0.08, "brownnoise", (200, 2500), gain=-3)]], ["norm", "-1"]),
    # The time machine starts up.
    "se_timemachine.mp3": ([[sweep(1.2, 200, 1800, "sine", "+", gain=-8, fade=0.1)],
                            [sweep(1.2, 100, 900, "square", "+", gain=-22, fade=0.1)]],
                           ["tremolo", "12", "60", "norm", "-3"]),
    # Departure into the past: a long downward warp.
    "se_timemachine_after.mp3": ([[sweep(1.4, 1600, 160, "sine", "+", gain=-8, fade=0.1)],
                                  [noise(1.4, "pinknoise", (300, 2000), gain=-20, fade=0.2)]],
                                 ["flanger", "tremolo", "8", "50", "norm", "-3"]),
    # Departure into the future: an upward warp with sparkles.
    "se_timemachine_before.mp3": ([[sweep(1.4, 220, 2400, "sine", "+", gain=-8, fade=0.1)],
                                   [rest(0.5), tone(0.12, "E6", "pluck"), tone(0.12, "B6", "pluck"),
                                    tone(0.5, "E7", "pluck")]],
                                  ["flanger", "norm", "-3"]),
}

CHORDS = {  # triads by root and quality
    "C": ("C", "E", "G"), "Dm": ("D", "F", "A"), "Em": ("E", "G", "B"), "F": ("F", "A", "C"),
    "G": ("G", "B", "D"), "Am": ("A", "C", "E"), "Bb": ("Bb", "D", "F"), "D": ("D", "F#", "A"),
    "Bm": ("B", "D", "F#"), "A": ("A", "C#", "E"), "Gm": ("G", "Bb", "D"), "B": ("B", "D#", "F#"),
}

# Music loops: tempo, chords (one per bar of four beats), instruments, melody shape. Each
# melody picks chord tones (indexes into the triad an octave up) on eighth notes; None rests.
MUSIC = {
    # Home, economy 0: a small room; slow and gentle.
    "bgm_now1.mp3": dict(bpm=84, chords=("C", "Am", "F", "G"), lead="sine", arp="pluck",
                         bass="triangle", melody=(0, None, 1, 2, 1, None, 0, None)),
    # Home, economy 1: a tidy apartment; brighter.
    "bgm_now2.mp3": dict(bpm=100, chords=("G", "D", "Em", "C"), lead="triangle", arp="pluck",
                         bass="sine", melody=(2, 1, 0, 1, 2, None, 2, None)),
    # Home, economy 2: a bright house with a view; cheerful.
    "bgm_now3.mp3": dict(bpm=116, chords=("D", "A", "Bm", "G"), lead="square", arp="pluck",
                         bass="triangle", melody=(0, 1, 2, 1, 2, 2, 1, None), drums=True),
    # The opening story: slow and mysterious.
    "bgm_openig.mp3": dict(bpm=72, chords=("Am", "F", "C", "G"), lead="sine", arp="triangle",
                           bass="sine", melody=(2, None, None, 1, 0, None, None, None)),
    # The past years: a sepia music-box waltz feel.
    "bgm_past.mp3": dict(bpm=96, chords=("Dm", "Gm", "C", "F"), lead="pluck", arp="pluck",
                         bass="triangle", melody=(0, 2, 1, None, 2, 1, 0, None)),
    # 20XX: fast neon arpeggios.
    "bgm_stage7.mp3": dict(bpm=128, chords=("Em", "C", "D", "B"), lead="square", arp="square",
                           bass="sawtooth", melody=(0, 0, 2, 0, 1, 0, 2, 1), drums=True),
    # The closing credits: warm and slow.
    "bgm_ending.mp3": dict(bpm=76, chords=("F", "C", "Dm", "Bb"), lead="triangle", arp="pluck",
                           bass="sine", melody=(2, None, 1, None, 0, 1, 2, None)),
}

# Voice by the girl's sound value: 0 a faint muffled whisper, 1 a plain voice, 2 a clear,
# lively voice with a little room around it.
VOICES = {
    0: dict(voice="en+whisperf", pitch=50, speed=140, amplitude=80,
            effects=("lowpass", "2600", "norm", "-6")),
    1: dict(voice="en+f3", pitch=58, speed=150, amplitude=100, effects=("norm", "-3")),
    2: dict(voice="en+f4", pitch=72, speed=160, amplitude=110,
            effects=("reverb", "18", "50", "40", "norm", "-2")),
}


def render_effect(ctx, name):
    layers, effects = EFFECTS[name]
    parts = []
    for index, chains in enumerate(layers):
        parts.append(sound.synth(ctx.temp(f"{name}.{index}.wav"), chains))
    wav = sound.mix(ctx.temp(f"{name}.wav"), parts, effects)
    sound.mp3(wav, ctx.path(name), bitrate=32)


def _note(name, octave):
    return f"{name}{octave}"


def render_music(ctx, name):
    track = MUSIC[name]
    beat = 60.0 / track["bpm"]
    bars = list(track["chords"]) * 2  # two rounds of the progression
    bass, arp, lead = [], [], []
    for bar, chord in enumerate(bars):
        triad = CHORDS[chord]
        # Bass: the root on beat 1, on beat 3 the root again (even bars) or the fifth.
        for step in range(2):
            note = triad[0] if step == 0 or bar % 2 == 0 else triad[2]
            bass.append(tone(beat * 2, _note(note, 2), track["bass"], fade=0.03, gain=-8))
        # Arpeggio: the triad up and down in eighth notes.
        for index in (0, 1, 2, 1, 0, 1, 2, 1):
            # Chord tones below the root's pitch class go up an octave, so the triad rises.
            octave = 4 if sound.NOTES[triad[index]] >= sound.NOTES[triad[0]] else 5
            arp.append(tone(beat / 2, _note(triad[index], octave), track["arp"], fade=0.01,
                            gain=-16))
        # Melody: chord tones an octave up; the second round varies the last bar.
        shape = track["melody"] if bar < len(bars) - 1 else tuple(reversed(track["melody"]))
        for index in shape:
            lead.append(rest(beat / 2) if index is None else
                        tone(beat / 2, _note(triad[index], 5), track["lead"], fade=0.02,
                             gain=-12))
    parts = [("bass", bass), ("arp", arp), ("lead", lead)]
    if track.get("drums"):
        # A kick on each beat and a closed hi-hat on the off-beats.
        drums = []
        for _ in range(len(bars) * 4):
            drums += [sweep(0.09, 150, 45, gain=-3, fade=0.005), rest(beat / 2 - 0.09),
                      noise(0.04, "whitenoise", (6000, 10000), gain=-16, fade=0.003),
                      rest(beat / 2 - 0.04)]
        parts.append(("drums", drums))
    layers = [sound.synth(ctx.temp(f"{name}.{part}.wav"), chains) for part, chains in parts]
    wav = sound.mix(ctx.temp(f"{name}.wav"), layers,
                    ["norm", "-3", "fade", "t", "0.01", "-0", "0.05"])
    sound.mp3(wav, ctx.path(name), bitrate=32)


def render_voice(ctx, file, text, sound_value):
    voice = VOICES[sound_value]
    wav = ctx.temp(file.replace("/", "_") + ".wav")
    sound.speak(wav, text, voice["voice"], voice["pitch"], voice["speed"], voice["amplitude"],
                voice["effects"])
    sound.mp3(wav, ctx.path(file), bitrate=24)
    return file, sound.duration(wav)


def generate(ctx):
    jobs = [(render_effect, (ctx, name)) for name in EFFECTS]
    jobs += [(render_music, (ctx, name)) for name in MUSIC]
    voices = [(render_voice, (ctx, file, text, s)) for file, text, _, s in girl.voices()]
    with concurrent.futures.ThreadPoolExecutor(min(8, os.cpu_count() or 1)) as pool:
        futures = [pool.submit(job, *args) for job, args in jobs + voices]
        results = [future.result() for future in futures]
    # A voice longer than the time its line stays shown would be cut off.
    shown = {v["sound"]: v["interval"] for p in range(3) for line in girl.speech(p).values()
             for v in line.values()}
    for file, seconds in results[len(jobs):]:
        if seconds * 1000 > shown[file]:
            raise RuntimeError(f"{file}: {seconds:.2f} s of voice, but its line is shown "
                               f"{shown[file]} ms (girl.interval)")
