#!/usr/bin/env python3
"""Measures what each factory preset does to material of its kind, and what
the timing controls do on the same step test, for docs/presets.md.

Synthesises test material (a sung-like vocal line, a drum bus, a bass line, a
full mix and a mix with sharp peaks), renders it through the built plug-in
with q9r-host, and writes two CSV files into OUT-DIR, each whole or not at all:
  steps.csv, the step response on a 1 kHz tone that jumps from -30 to -6 dBFS
    and back, one row for each preset in presets/factory-presets.txt (kind
    "preset") and for each setting that shows what a timing control or the
    threshold does (kind "control", CONTROL_CASES below): the settings, the
    gain reduction the step settles at, how long it takes to reach 90 % of it
    (grab) and to give back 90 % of it after the drop (let go); a time not
    reached within the test is left empty;
  material.csv, one row per preset, on its own material: the mean and the
    largest gain reduction (100 ms windows, relative to the same material far
    below threshold), the change in loudness and in peak level, the spread of
    the 100 ms levels (levelling) and the crest factor (peak to RMS).
The same build gives the same files on every run. --steps-only writes
steps.csv alone, in a few seconds, for the test that measures it again.

Usage: docs/tools/measure-presets.py [--steps-only] PATH/TO/q9r-host PATH/TO/Q9R.vst3 OUT-DIR
Only the Python standard library is used.
"""
import array
import csv
import io
import math
import os
import random
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

# The Python writers share one atomic file helper, in scripts/lib.
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "lib"))
from atomic_file import atomic_file  # noqa: E402

RATE = 48000
WINDOW = RATE // 10  # 100 ms
STEP_WINDOW = RATE // 1000  # 1 ms, for the step timings


def write_wav(path, left, right):
    frames = array.array("h")
    for l, r in zip(left, right):
        frames.append(max(-32767, min(32767, int(l * 32767))))
        frames.append(max(-32767, min(32767, int(r * 32767))))
    with atomic_file(path) as file, wave.open(file, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.tobytes())


def read_float_wav(path):
    """Reads the 32-bit float WAV q9r-host writes; returns (left, right)."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 12
    while pos < len(data):
        chunk, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if chunk == b"data":
            samples = array.array("f")
            samples.frombytes(data[pos + 8:pos + 8 + size])
            return samples[0::2], samples[1::2]
        pos += 8 + size + (size & 1)
    raise ValueError("no data chunk in " + path)


def db(x):
    return 20.0 * math.log10(x) if x > 1e-12 else -240.0


def envelope(seconds, attack, decay):
    """A note envelope: linear attack, exponential decay (times in seconds)."""
    n = int(seconds * RATE)
    a = max(1, int(attack * RATE))
    return [(i / a if i < a else math.exp(-(i - a) / (decay * RATE))) for i in range(n)]


def vocal(seconds, rng):
    """Syllables of a voiced sound: a 110-220 Hz harmonic tone with vibrato and
    formant-like weighting, each syllable at its own level (+-9 dB)."""
    out = [0.0] * int(seconds * RATE)
    t = 0.0
    while t < seconds - 0.3:
        length = rng.uniform(0.15, 0.5)
        level = 10 ** (rng.uniform(-9, 9) / 20) * 0.12
        f0 = rng.uniform(110, 220)
        start = int(t * RATE)
        phase = 0.0
        for i in range(int(length * RATE)):
            if start + i >= len(out):
                break
            shape = min(1.0, i / (0.02 * RATE), (length * RATE - i) / (0.04 * RATE))
            f = f0 * (1 + 0.01 * math.sin(2 * math.pi * 5.5 * i / RATE))
            phase += 2 * math.pi * f / RATE
            s = (math.sin(phase) + 0.6 * math.sin(2 * phase) + 0.5 * math.sin(3 * phase)
                 + 0.3 * math.sin(4 * phase) + 0.2 * math.sin(6 * phase))
            out[start + i] += level * shape * s
        t += length + rng.uniform(0.03, 0.2)
    return out, out


def drums(seconds, rng, bpm=110):
    """Kick on 1 and 3, snare on 2 and 4, eighth-note hats with accents."""
    n = int(seconds * RATE)
    out = [0.0] * n
    beat = 60.0 / bpm
    kick = [math.sin(2 * math.pi * (50 + 70 * math.exp(-i / 2000.0)) * i / RATE) * math.exp(-i / 9000.0)
            for i in range(int(0.4 * RATE))]
    snare = [(0.6 * rng.uniform(-1, 1) + 0.4 * math.sin(2 * math.pi * 190 * i / RATE)) * math.exp(-i / 5000.0)
             for i in range(int(0.3 * RATE))]
    hat = [rng.uniform(-1, 1) * math.exp(-i / 700.0) for i in range(int(0.08 * RATE))]
    hat = [hat[i] - (hat[i - 1] if i else 0.0) for i in range(len(hat))]  # crude high-pass

    def place(sound, at, gain):
        start = int(at * RATE)
        for i, s in enumerate(sound):
            if start + i < n:
                out[start + i] += gain * s

    step = 0
    while step * beat / 2 < seconds:
        at = step * beat / 2
        if step % 4 == 0:
            place(kick, at, 0.5 * rng.uniform(0.85, 1.0))
        if step % 4 == 2:
            place(snare, at, 0.35 * rng.uniform(0.8, 1.0))
        place(hat, at, 0.08 if step % 2 else 0.12)
        step += 1
    return out, out


def bass(seconds, rng):
    """A plucked bass line, 41-110 Hz, notes of uneven strength (+-8 dB)."""
    n = int(seconds * RATE)
    out = [0.0] * n
    t = 0.0
    notes = [41.2, 55.0, 61.7, 73.4, 82.4, 98.0, 110.0]
    while t < seconds:
        length = rng.choice([0.27, 0.55, 0.55, 1.1])
        f = rng.choice(notes)
        level = 10 ** (rng.uniform(-8, 8) / 20) * 0.25
        start = int(t * RATE)
        env = envelope(length, 0.005, 0.35)
        for i, e in enumerate(env):
            if start + i >= n:
                break
            ph = f * i / RATE
            saw = sum(math.sin(2 * math.pi * k * ph) / k for k in range(1, 6))
            out[start + i] += level * e * saw
        t += length
    return out, out


def mix(seconds, rng):
    v, _ = vocal(seconds, rng)
    d, _ = drums(seconds, rng)
    b, _ = bass(seconds, rng)
    left = [0.7 * a + 0.8 * c + 0.9 * e for a, c, e in zip(v, d, b)]
    right = [0.7 * a + 0.75 * c + 0.9 * e for a, c, e in zip(v, d, b)]
    return left, right


def peaky(seconds, rng):
    """A steady mix with loud, short hits (a shouted syllable, a hard snare:
    20 ms decay) every 0.7 s."""
    left, right = mix(seconds, rng)
    left = [0.5 * x for x in left]
    right = [0.5 * x for x in right]
    t = 0.35
    while t < seconds:
        start = int(t * RATE)
        for i in range(int(0.08 * RATE)):
            if start + i < len(left):
                s = (0.5 * rng.uniform(-1, 1) + 0.5 * math.sin(2 * math.pi * 300 * i / RATE)) * 0.9 * math.exp(-i / 1000.0)
                left[start + i] += s
                right[start + i] += s
        t += 0.7
    return left, right


def step_tone():
    """1 kHz: 1 s at -30 dBFS, 1 s at -6 dBFS, 1.5 s at -30 dBFS (step_timing
    and step_fields count on these lengths)."""
    out = []
    for seconds, level in ((1.0, -30), (1.0, -6), (1.5, -30)):
        a = 10 ** (level / 20)
        base = len(out)
        out += [a * math.sin(2 * math.pi * 1000 * (base + i) / RATE) for i in range(int(seconds * RATE))]
    return out, out


def windows(left, right, size):
    levels = []
    for start in range(0, len(left) - size + 1, size):
        s = sum(left[i] * left[i] + right[i] * right[i] for i in range(start, start + size))
        levels.append(math.sqrt(s / (2 * size)))
    return levels


def peak(left, right):
    return max(max(abs(x) for x in left), max(abs(x) for x in right))


class Renderer:
    def __init__(self, host, bundle, work):
        self.host = host
        self.bundle = bundle
        self.work = work

    def render(self, source, settings):
        out = os.path.join(self.work, "out.wav")
        args = [self.host, "render", self.bundle, "--in", source, "--out", out]
        for s in settings:
            args += ["--set", s]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        return read_float_wav(out)


def gain_reduction(renderer, source, settings, size):
    """Per-window gain reduction in dB (negative), against the same settings
    with the threshold at its top (+10 dB) and the material far below it."""
    reference = [s for s in settings if not s.startswith("Threshold=")] + ["Threshold=10"]
    quiet = source + ".quiet.wav"
    if not os.path.exists(quiet):
        left, right = read_int_wav(source)
        write_wav(quiet, [x * 0.01 for x in left], [x * 0.01 for x in right])
    ql, qr = renderer.render(quiet, reference)
    cl, cr = renderer.render(source, settings)
    il, ir = read_int_wav(source)
    base = windows(ql, qr, size)
    comp = windows(cl, cr, size)
    inp = windows(il, ir, size)
    gr = []
    for b, c, i in zip(base, comp, inp):
        if i > 10 ** (-50 / 20):  # ignore silence
            gr.append(db(c) - db(b * 100.0))
    return gr, (cl, cr), (il, ir)


def read_int_wav(path):
    with wave.open(path, "rb") as w:
        frames = array.array("h")
        frames.frombytes(w.readframes(w.getnframes()))
    return [x / 32767 for x in frames[0::2]], [x / 32767 for x in frames[1::2]]


def step_timing(renderer, source, settings):
    """The step's settled gain reduction, and the milliseconds to reach 90 %
    of it and to give back 90 % of it after the drop (None when not within
    the test)."""
    gr, _, _ = gain_reduction(renderer, source, settings, STEP_WINDOW)  # one value per millisecond
    loud = gr[1000:2000]
    settled = sum(loud[-100:]) / 100
    grab = next((i for i, g in enumerate(loud) if g <= 0.9 * settled), None)
    after = gr[2000:]
    quiet_settled = sum(gr[900:1000]) / 100
    let_go = next((i for i, g in enumerate(after) if g >= quiet_settled + 0.1 * (settled - quiet_settled)), None)
    return settled, grab, let_go


MATERIAL = {
    "vocal": vocal,
    "drums": drums,
    "bass": bass,
    "mix": mix,
    "peaks": peaky,
}


# Which material a preset is measured on, by a word in its name.
MATERIAL_BY_NAME = [("vocal", "vocal"), ("drum", "drums"), ("bass", "bass"), ("peak", "peaks")]

# The settings a row records, as q9r-host's --set names them, and their columns.
SETTING_COLUMNS = [("Ratio", "ratio"), ("Threshold", "threshold_db"), ("Attack", "attack"), ("Release", "release"),
                   ("A/R Select", "ar_select"), ("Output Gain", "output_gain_db"), ("Oversampling x4", "oversampling")]
DEFAULTS = {"Ratio": "4", "Threshold": "-20", "Attack": "5", "Release": "5", "A/R Select": "Manual",
            "Output Gain": "0", "Oversampling x4": "Off"}

# The step test for single controls: attack in Manual mode and release in
# Fixed/Manual, as the manual's sweeps set them, the Fixed timing, and the
# threshold at ratio 2.
CONTROL_CASES = [
    ("attack-0", {"A/R Select": "Manual", "Attack": "0"}),
    ("attack-5", {"A/R Select": "Manual", "Attack": "5"}),
    ("attack-10", {"A/R Select": "Manual", "Attack": "10"}),
    ("release-0", {"A/R Select": "Fixed/Manual", "Release": "0"}),
    ("release-5", {"A/R Select": "Fixed/Manual", "Release": "5"}),
    ("release-10", {"A/R Select": "Fixed/Manual", "Release": "10"}),
    ("fixed", {"A/R Select": "Fixed"}),
    ("ratio-2-threshold-10", {"Ratio": "2", "Threshold": "-10"}),
    ("ratio-2-threshold-30", {"Ratio": "2", "Threshold": "-30"}),
]

# A time not reached within the loud part (grab) or the quiet part after it
# (let go) is left empty; loud_ms and quiet_ms say how long those parts last.
STEP_COLUMNS = ["step_gr_db", "grab_ms", "let_go_ms", "loud_ms", "quiet_ms"]


def settings_of(values):
    return [f"{name}={values[name]}" for name, _ in SETTING_COLUMNS]


def setting_fields(values):
    return [values[name] for name, _ in SETTING_COLUMNS]


def step_fields(renderer, step, settings):
    settled, grab, let_go = step_timing(renderer, step, settings)
    return [f"{settled:.3f}", "" if grab is None else grab, "" if let_go is None else let_go, 1000, 1500]


def write_csv(path, header, rows):
    text = io.StringIO()
    writer = csv.writer(text, lineterminator="\n")
    writer.writerow(header)
    writer.writerows(rows)
    with atomic_file(path, "w", encoding="utf-8") as file:
        file.write(text.getvalue())


def main():
    arguments = sys.argv[1:]
    steps_only = arguments[:1] == ["--steps-only"]
    if steps_only:
        arguments = arguments[1:]
    if len(arguments) != 3:
        sys.exit("usage: measure-presets.py [--steps-only] PATH/TO/q9r-host PATH/TO/Q9R.vst3 OUT-DIR")
    host, bundle, out = arguments
    here = os.path.dirname(os.path.abspath(__file__))
    presets = []
    with open(os.path.join(here, "..", "..", "presets", "factory-presets.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                fields = [x.strip() for x in line.split("|")]
                presets.append((fields[0], dict(field.split("=", 1) for field in fields[1:])))
    os.makedirs(out, exist_ok=True)

    with tempfile.TemporaryDirectory() as work:
        renderer = Renderer(host, bundle, work)
        step = os.path.join(work, "step.wav")
        write_wav(step, *step_tone())

        cases = [("preset", name, values) for name, values in presets]
        cases += [("control", case, dict(DEFAULTS, **changes)) for case, changes in CONTROL_CASES]
        rows = [[kind, name] + setting_fields(values) + step_fields(renderer, step, settings_of(values))
                for kind, name, values in cases]
        write_csv(os.path.join(out, "steps.csv"),
                  ["kind", "name"] + [c for _, c in SETTING_COLUMNS] + STEP_COLUMNS, rows)
        if steps_only:
            print(f"wrote {out}/steps.csv")
            return

        sources = {}
        for kind, make in MATERIAL.items():
            left, right = make(8.0, random.Random(12))
            sources[kind] = os.path.join(work, kind + ".wav")
            write_wav(sources[kind], left, right)

        def spread(levels):
            mean = sum(levels) / len(levels)
            return math.sqrt(sum((x - mean) ** 2 for x in levels) / len(levels))

        def rms(l, r):
            return math.sqrt(sum(x * x for x in l + r) / (len(l) + len(r)))

        rows = []
        for name, values in presets:
            kind = next((k for word, k in MATERIAL_BY_NAME if word in name.lower()), "mix")
            gr, (ol, orr), (il, ir) = gain_reduction(renderer, sources[kind], settings_of(values), WINDOW)
            in_levels = [db(x) for x in windows(il, ir, WINDOW) if x > 1e-3]
            out_levels = [db(x) for x in windows(ol, orr, WINDOW) if x > 1e-3]
            figures = [
                sum(gr) / len(gr), min(gr),
                db(rms(ol, orr)) - db(rms(il, ir)), db(peak(ol, orr)) - db(peak(il, ir)),
                spread(in_levels), spread(out_levels),
                db(peak(il, ir)) - db(rms(il, ir)), db(peak(ol, orr)) - db(rms(ol, orr)),
            ]
            rows.append([name, kind] + [f"{x:.3f}" for x in figures])
        write_csv(os.path.join(out, "material.csv"),
                  ["preset", "material", "mean_gr_db", "max_gr_db", "level_change_db", "peak_change_db",
                   "spread_in_db", "spread_out_db", "crest_in_db", "crest_out_db"], rows)
    print(f"wrote {out}/steps.csv and {out}/material.csv")


if __name__ == "__main__":
    main()
