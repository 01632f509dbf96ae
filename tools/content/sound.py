"""Sounds: sox synthesises and mixes, espeak-ng speaks, lame encodes mp3.

Every sound the game ships is mono and short, at a low bit rate: the launch preloads them all.
sox runs in its repeatable mode (-R), so noise and dither come out the same on every run.
"""

import shutil
import subprocess
from pathlib import Path

RATE = 22050        # shipped sample rate
SYNTH_RATE = 44100  # sox's pluck needs 44.1 kHz or more; sox resamples on output

NOTES = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6,
         "Gb": 6, "G": 7, "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}


def tool(name):
    found = shutil.which(name)
    if not found:
        raise RuntimeError(f"{name} is missing: run tools/install-deps.sh --content-tools")
    return found


def run(args):
    result = subprocess.run([str(a) for a in args], capture_output=True)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, args))}\n{result.stderr.decode().strip()}")
    return result


def freq(note):
    """Frequency of a note name such as "A4", "C#5" or "Bb3"; numbers pass through."""
    if isinstance(note, (int, float)):
        return float(note)
    name, octave = note[:-1], int(note[-1])
    return 440.0 * 2 ** ((NOTES[name] + 12 * (octave + 1) - 69) / 12)


def sox(*args):
    """sox in repeatable mode with the given arguments."""
    return run([tool("sox"), "-R", *args])


KINDS = ("sine", "square", "triangle", "sawtooth", "trapezium", "exp", "pluck", "whitenoise",
         "pinknoise", "brownnoise", "tpdfnoise", "noise")


def synth(out, chains):
    """Renders effect chains (lists of sox effect arguments, played one after the other)
    from silence into the mono WAV `out`. A chain whose synth has several tones makes one
    channel per tone and folds them with `remix -` (as `tone` does)."""
    channels = max(1, max(sum(1 for a in chain if a in KINDS) for chain in chains))
    args = ["-r", SYNTH_RATE, "-c", channels, "-n", "-r", RATE, "-c", 1, str(out)]
    for index, chain in enumerate(chains):
        if index:
            args.append(":")
        args.extend(chain)
    sox(*args)
    return Path(out)


def tone(duration, notes, kind="sine", fade=0.02, gain=-6.0):
    """One effect chain: `notes` (one or several at once) of `kind` for `duration` seconds."""
    notes = notes if isinstance(notes, (list, tuple)) else [notes]
    chain = ["synth", f"{duration:.4f}"]
    for note in notes:
        chain += [kind, f"{freq(note):.3f}"]
    if len(notes) > 1:
        chain += ["remix", "-"]
    chain += ["fade", "q", f"{min(fade, duration / 4):.4f}", f"{duration:.4f}",
              f"{min(fade * 2, duration / 2):.4f}", "gain", f"{gain:.1f}"]
    return chain


def rest(duration):
    return ["synth", f"{duration:.4f}", "sine", "0", "gain", "-120"]


def mix(out, inputs, effects=()):
    """Mixes WAV files (each padded to the longest) into `out`, then applies `effects`."""
    if len(inputs) == 1:
        sox(str(inputs[0]), str(out), *effects)
    else:
        sox("-m", *map(str, inputs), str(out), *effects)
    return Path(out)


def concat(out, inputs, effects=()):
    sox(*map(str, inputs), str(out), *effects)
    return Path(out)


def speak(out, text, voice="en+f3", pitch=55, speed=150, amplitude=100, effects=()):
    """espeak-ng speaks `text` into the WAV `out`; sox then applies `effects` and brings it
    to the shipped rate, mono."""
    raw = Path(out).with_suffix(".raw.wav")
    run([tool("espeak-ng"), "-v", voice, "-p", pitch, "-s", speed, "-a", amplitude,
         "-w", str(raw), text])
    sox(str(raw), "-r", RATE, "-c", 1, str(out), *effects)
    raw.unlink()
    return Path(out)


def mp3(wav, out, bitrate=32):
    """Encodes a mono WAV as constant-bit-rate mp3 at the shipped rate."""
    Path(out).parent.mkdir(parents=True, exist_ok=True)
    run([tool("lame"), "--silent", "-m", "m", "--cbr", "-b", bitrate, "-q", "2",
         "--resample", f"{RATE / 1000:g}", str(wav), str(out)])
    return Path(out)


def duration(path):
    """Length of a sound file in seconds (soxi)."""
    return float(run([tool("soxi"), "-D", str(path)]).stdout.decode().strip())
