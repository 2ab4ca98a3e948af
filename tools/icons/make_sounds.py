"""Writes the upgrade shop's two sounds as 16-bit mono WAV: GUI/Sounds/error (a low
double buzz: the part cannot be fitted) and GUI/Sounds/upgrade (a ratchet's clicks and a
rising two-note chime: the part is on).

    python3 tools/icons/make_sounds.py           writes the sounds
    python3 tools/icons/make_sounds.py --check   writes nothing; fails if a file differs
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import generated  # noqa: E402

RATE = 22050
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "assets", "resources", "GUI", "Sounds")


def wav(samples):
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples)
    return b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" + struct.pack("<I", len(data)) + data


def envelope(t, length, attack=0.005, release=0.05):
    return min(1.0, t / attack, max(0.0, (length - t) / release))


def error():
    out = []
    for start, hz in ((0.0, 180.0), (0.16, 140.0)):
        length = 0.13
        pad = int((start * RATE)) - len(out)
        out += [0.0] * max(0, pad)
        for i in range(int(length * RATE)):
            t = i / RATE
            # a soft square: odd harmonics falling off
            s = sum(math.sin(2 * math.pi * hz * k * t) / k for k in (1, 3, 5, 7))
            out.append(0.45 * s * envelope(t, length))
    return out


def upgrade():
    length = 0.55
    out = [0.0] * int(length * RATE)
    for k in range(3):  # ratchet clicks: short noise-like bursts of a high partial stack
        at = int((0.02 + k * 0.05) * RATE)
        for i in range(int(0.012 * RATE)):
            t = i / RATE
            s = sum(math.sin(2 * math.pi * f * t + f) for f in (2300.0, 3700.0, 5100.0)) / 3
            out[at + i] += 0.5 * s * math.exp(-t * 400)
    for start, hz in ((0.2, 660.0), (0.3, 990.0)):  # the chime
        at = int(start * RATE)
        for i in range(len(out) - at):
            t = i / RATE
            s = math.sin(2 * math.pi * hz * t) + 0.3 * math.sin(2 * math.pi * 2 * hz * t)
            out[at + i] += 0.35 * s * math.exp(-t * 9) * min(1.0, t / 0.004)
    return out


def main(argv):
    files = {os.path.join(OUT, name + ".wav"): wav(make()) for name, make in (("error", error), ("upgrade", upgrade))}
    return generated.write_or_check(files, "tools/icons/make_sounds.py", argv)

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
