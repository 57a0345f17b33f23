#!/usr/bin/env python3
"""The sample files of the app's JACK test.
  samples.py lead-in FRAMES IN.wav OUT.wav
      writes IN.wav (stereo 32-bit float) with FRAMES frames of silence before it;
  samples.py same RECORDING.raw RENDER.wav [SKIP]
      compares a recording (raw little-endian float32 frames, as q9r-jack-peer
      writes) with the render's samples after its first SKIP frames, bit for
      bit, and names the first difference;
  samples.py silent RECORDING.raw
      checks that every sample of the recording is zero."""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "lib"))
from atomic_file import atomic_file  # noqa: E402

FRAME_BYTES = 8  # two float32 channels


def float_wav(path):
    """The sample rate and the data chunk of a stereo 32-bit float WAVE file."""
    data = Path(path).read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path} is not a WAVE file")
    at, rate = 12, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if chunk == b"fmt ":
            tag, channels, chunk_rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            if (tag, channels, bits) == (3, 2, 32):
                rate = chunk_rate
        elif chunk == b"data":
            if rate is None:
                sys.exit(f"{path} is not stereo 32-bit float")
            return rate, body
        at += 8 + size + (size & 1)
    sys.exit(f"{path} has no data chunk")


def floats(raw):
    return struct.unpack("<%df" % (len(raw) // 4), raw)


def lead_in(frames, source, target):
    rate, body = float_wav(source)
    data = bytes(int(frames) * FRAME_BYTES) + body
    header = (b"RIFF" + struct.pack("<I", 4 + 24 + 8 + len(data)) + b"WAVE"
              + b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * FRAME_BYTES, FRAME_BYTES, 32)
              + b"data" + struct.pack("<I", len(data)))
    with atomic_file(target) as stream:
        stream.write(header + data)


def same(recording_path, render_path, skip="0"):
    recording = Path(recording_path).read_bytes()
    render = float_wav(render_path)[1][int(skip) * FRAME_BYTES:]
    if len(recording) != len(render):
        sys.exit(f"{len(recording) // 4} samples recorded, {len(render) // 4} rendered")
    differing = [i // 4 for i in range(0, len(render), 4) if recording[i:i + 4] != render[i:i + 4]]
    if differing:
        first = differing[0]
        got, want = floats(recording[first * 4:first * 4 + 4])[0], floats(render[first * 4:first * 4 + 4])[0]
        sys.exit(f"{len(differing)} of {len(render) // 4} samples differ; the first is sample {first} "
                 f"(frame {first // 2}, channel {first % 2}): {got!r} recorded, {want!r} rendered")


def silent(recording_path):
    samples = floats(Path(recording_path).read_bytes())
    loud = [i for i, s in enumerate(samples) if s != 0.0]
    if not samples or loud:
        sys.exit(f"{len(loud)} of {len(samples)} samples are not zero")


commands = {"lead-in": lead_in, "same": same, "silent": silent}
if len(sys.argv) < 2 or sys.argv[1] not in commands:
    sys.exit(__doc__)
commands[sys.argv[1]](*sys.argv[2:])
