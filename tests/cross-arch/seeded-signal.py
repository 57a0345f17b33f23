#!/usr/bin/env python3
"""Writes a stereo test signal as a 32-bit float WAV file: noise in bursts of
changing level with a sine beneath, from a fixed seed, so the compressor
attacks, holds and releases, then digital silence for the last 30 percent, in
which the filters' and the detector's tails decay through the denormal range
and the plug-in's silence handling takes over. The same arguments always
give the same file.
Usage: seeded-signal.py RATE SECONDS OUT.wav"""
import math
import random
import struct
import sys
from pathlib import Path

# The Python writers share one atomic file helper, in scripts/lib.
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "lib"))
from atomic_file import atomic_file  # noqa: E402

rate, seconds, out = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
frames = int(rate * seconds)
noise = random.Random(rate)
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
    left = level * noise.uniform(-1.0, 1.0) + tone
    right = level * noise.uniform(-1.0, 1.0) - tone
    samples += [left, right]

data = struct.pack("<%df" % len(samples), *samples)
# An IEEE float WAVE file: the fmt chunk (format 3, two channels, 32 bits).
header = (b"RIFF" + struct.pack("<I", 4 + 24 + 8 + len(data)) + b"WAVE"
          + b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * 8, 8, 32)
          + b"data" + struct.pack("<I", len(data)))
with atomic_file(out) as stream:
    stream.write(header + data)
