#!/usr/bin/env python3
"""Writes a stereo test signal as a 32-bit float WAV file: noise in bursts of
changing level with a sine beneath, from a fixed seed, so the compressor
attacks, holds and releases, then digital silence for the last 30 percent, in
which the filters' and the detector's tails decay through the denormal range
and the plug-in's silence handling takes over. The same arguments always
give the same file.
Usage: seeded-signal.py RATE SECONDS OUT.wav"""
import math
import struct
import sys
from pathlib import Path

# The Python writers share one atomic file helper, in scripts/lib.
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "lib"))
from atomic_file import atomic_file  # noqa: E402


class SeededNoise:
    """The tests' seeded generator (tests/support/SeededNoise.h): a linear
    congruential generator on 32-bit integers; next(peak) is uniform in
    [-peak, peak) from the top 24 bits."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self, peak):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return peak * ((self.state >> 8) * 2.0 ** -23 - 1.0)


rate, seconds, out = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
frames = int(rate * seconds)
noise = SeededNoise(rate)
levels = [0.02, 0.9, 0.3, 1.0, 0.05, 0.6]
burst = rate // 20
silence_from = int(frames * 0.7)
samples = []
for i in range(frames):
    if i >= silence_from:
        samples += [0.0, 0.0]
        continue
    level = levels[(i // burst) % len(levels)]
    tone = 0.25 * math.sin(2.0 * math.pi * 220.0 * i / rate)
    left = noise.next(level) + tone
    right = noise.next(level) - tone
    samples += [left, right]

data = struct.pack("<%df" % len(samples), *samples)
# An IEEE float WAVE file: the fmt chunk (format 3, two channels, 32 bits).
header = (b"RIFF" + struct.pack("<I", 4 + 24 + 8 + len(data)) + b"WAVE"
          + b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * 8, 8, 32)
          + b"data" + struct.pack("<I", len(data)))
with atomic_file(out) as stream:
    stream.write(header + data)
