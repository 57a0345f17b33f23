"""Draws the manual's figures from the measured CSV files and fills the
manual's numbers into its template.

Usage: make_figures.py DATA-DIR FIGURE-DIR TEMPLATE MANUAL
"""

import csv
import json
import math
import re
import sys
from pathlib import Path

import matplotlib

from atomic_file import atomic_file

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# One colour per setting, the same wherever that setting appears.
RATIO_COLOURS = {2: "#1f77b4", 4: "#ff7f0e", 6: "#2ca02c", 10: "#d62728"}
THRESHOLD_COLOURS = {-30: "#9467bd", -20: RATIO_COLOURS[4], -10: "#8c564b"}
MODE_COLOURS = {"Fixed": "#1f77b4", "Fixed/Manual": "#2ca02c", "Manual": "#ff7f0e"}
# Attack and release settings; the default 5 takes the colour of the mode it is
# shown in, since that curve is the same one as in the modes figure.
KNOB_COLOURS = {"0": "#440154", "2.5": "#3b528b", "7.5": "#17becf", "10": "#e377c2"}
ONE_X_COLOUR = "#7f7f7f"
FOUR_X_COLOUR = "#1f77b4"

FIGURE_WIDTH = 9.0
DPI = 100

plt.rcParams.update(
    {
        "font.size": 10.5,
        "axes.titlesize": 11,
        "axes.grid": True,
        "grid.color": "#d9d9d9",
        "grid.linewidth": 0.6,
        "legend.fontsize": 9.5,
        "legend.framealpha": 0.9,
        "savefig.dpi": DPI,
        "svg.hashsalt": "q9r",
    }
)


def read_csv(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    return {key: [float(row[key]) for row in rows] for key in rows[0]}


def save(figure, path):
    figure.tight_layout()
    # No timestamp or software tag, so a figure only changes when its data does.
    with atomic_file(path) as file:
        figure.savefig(file, format="png", metadata={"Software": None})
    plt.close(figure)


def crossing(xs, ys, level):
    """First x at which ys falls to `level` or below, interpolated linearly."""
    for i in range(1, len(xs)):
        if ys[i - 1] > level >= ys[i]:
            return xs[i - 1] + (level - ys[i - 1]) * (xs[i] - xs[i - 1]) / (ys[i] - ys[i - 1])
    return None


def value_at(xs, ys, x):
    for i in range(1, len(xs)):
        if xs[i - 1] <= x <= xs[i]:
            return ys[i - 1] + (x - xs[i - 1]) * (ys[i] - ys[i - 1]) / (xs[i] - xs[i - 1])
    raise ValueError(f"{x} lies outside the measured range")


def static_figure(curves, title, path):
    """curves: list of (label, colour, data)."""
    figure, (levels, reduction) = plt.subplots(1, 2, figsize=(FIGURE_WIDTH, 3.9))
    for label, colour, data in curves:
        levels.plot(data["input_dbfs"], data["output_dbfs"], color=colour, label=label, linewidth=1.8)
        reduction.plot(data["input_dbfs"], data["gain_reduction_db"], color=colour, label=label, linewidth=1.8)
    levels.plot([-60, 0], [-60, 0], color="#9a9a9a", linestyle="--", linewidth=1, label="unchanged")
    levels.set(xlabel="Input level (dBFS, sine peak)", ylabel="Output level (dBFS, sine peak)", xlim=(-60, 0))
    levels.set_title("Level in vs level out")
    levels.legend(loc="upper left")
    reduction.set(xlabel="Input level (dBFS, sine peak)", ylabel="Gain reduction (dB)", xlim=(-60, 0))
    reduction.set_title("Gain reduction")
    reduction.legend(loc="lower left")
    figure.suptitle(title, fontsize=11.5)
    save(figure, path)


def burst_figure(traces, title, path, end_ms, legend="lower right", burst_ms=500):
    figure, axis = plt.subplots(figsize=(FIGURE_WIDTH, 3.6))
    axis.axvspan(0, burst_ms, color="#fbe3c4", alpha=0.6, label="loud burst (−6 dBFS)")
    for label, colour, data in traces:
        axis.plot(data["time_ms"], data["gain_reduction_db"], color=colour, label=label, linewidth=1.6)
    axis.set(xlabel="Time from the start of the burst (ms)", ylabel="Gain reduction (dB)", xlim=(-100, end_ms))
    axis.set_title(title)
    axis.legend(loc=legend)
    save(figure, path)


def burst_numbers(data, burst_ms=500):
    """Time to reach 90 % of the deepest reduction, depth at the burst's end,
    and time after it to come back within 1 dB of the level before it."""
    times, gains = data["time_ms"], data["gain_reduction_db"]
    before = [g for t, g in zip(times, gains) if t < 0][-1]
    during = [(t, g) for t, g in zip(times, gains) if 0 <= t < burst_ms]
    deepest = min(g for _, g in during)
    target = before + 0.9 * (deepest - before)
    attack = next(t for t, g in during if g <= target)
    after = [(t, g) for t, g in zip(times, gains) if t >= burst_ms]
    recovered = next((t - burst_ms for t, g in after if g >= before - 1.0), None)
    return {"attack": attack + 1, "deepest": deepest, "recovery": recovered, "before": before, "end": times[-1]}


def recovery_text(n, burst_ms=500):
    if n["recovery"] is None:
        return f"more than {(n['end'] - burst_ms) / 1000:.1f} s"
    return f"{n['recovery']:.0f} ms"


def spectrum_numbers(data, tone_hz):
    """Strongest component that is neither the tone nor one of its harmonics
    below half the sample rate: what aliasing folds into the audio band."""
    nyquist = data["frequency_hz"][-1]
    harmonics = [k * tone_hz for k in range(1, int(nyquist // tone_hz) + 1)]
    worst = (-300.0, 0.0)
    for f, level in zip(data["frequency_hz"], data["level_dbfs"]):
        if f < 20 or any(abs(f - h) < 40 for h in harmonics):
            continue
        worst = max(worst, (level, f))
    return worst


def format_number(value, decimals=1):
    text = f"{value:.{decimals}f}"
    if float(text) == 0:
        text = text.lstrip("-")
    return text.replace("-", "−")


def main():
    data_dir, figure_dir, template_path, manual_path = map(Path, sys.argv[1:5])
    numbers = {}

    # Static curves.
    ratios = {r: read_csv(data_dir / f"static-ratio-{r}.csv") for r in (2, 4, 6, 10)}
    static_figure(
        [(f"ratio {r}", RATIO_COLOURS[r], d) for r, d in ratios.items()],
        "Ratio settings at threshold −20 dB",
        figure_dir / "static-ratios.png",
    )
    thresholds = {
        -30: read_csv(data_dir / "static-threshold-30.csv"),
        -20: ratios[4],
        -10: read_csv(data_dir / "static-threshold-10.csv"),
    }
    static_figure(
        [(f"threshold {format_number(t, 0)} dB", THRESHOLD_COLOURS[t], d) for t, d in thresholds.items()],
        "Threshold settings at ratio 4",
        figure_dir / "static-thresholds.png",
    )
    for r, d in ratios.items():
        xs, outs, grs = d["input_dbfs"], d["output_dbfs"], d["gain_reduction_db"]
        numbers[f"ratio{r}.onset"] = format_number(crossing(xs, grs, -1.0))
        numbers[f"ratio{r}.gr0"] = format_number(value_at(xs, grs, 0.0))
        numbers[f"ratio{r}.gr-20"] = format_number(value_at(xs, grs, -20.0))
        # How many dB more input it takes for one dB more output, over the top 20 dB.
        numbers[f"ratio{r}.slope"] = format_number(20.0 / (value_at(xs, outs, 0.0) - value_at(xs, outs, -20.0)))
    numbers["ratio4.onsetBelow"] = format_number(-20.0 - crossing(ratios[4]["input_dbfs"], ratios[4]["gain_reduction_db"], -1.0), 0)
    for t, d in thresholds.items():
        numbers[f"threshold{t}.onset"] = format_number(crossing(d["input_dbfs"], d["gain_reduction_db"], -1.0))
        numbers[f"threshold{t}.gr0"] = format_number(value_at(d["input_dbfs"], d["gain_reduction_db"], 0.0))
    example = ratios[4]
    numbers["example.in"] = "−6"
    numbers["example.out"] = format_number(value_at(example["input_dbfs"], example["output_dbfs"], -6.0), 2)
    numbers["example.gr"] = format_number(value_at(example["input_dbfs"], example["gain_reduction_db"], -6.0), 2)

    fixed = read_csv(data_dir / "static-ratio-4-fixed.csv")
    numbers["example.fixedgr"] = format_number(value_at(fixed["input_dbfs"], fixed["gain_reduction_db"], -6.0), 2)

    gains = read_csv(data_dir / "gain-by-ratio.csv")
    numbers["gain.table"] = "\n".join(
        f"| {int(r)} | {format_number(g, 2)} dB |" for r, g in zip(gains["ratio"], gains["gain_db"])
    )

    # Time behaviour.
    modes = {m: read_csv(data_dir / f"burst-mode-{m.lower().replace('/', '-')}.csv") for m in MODE_COLOURS}
    burst_figure(
        [(m, MODE_COLOURS[m], d) for m, d in modes.items()],
        "The three A/R modes (attack 5, release 5)",
        figure_dir / "burst-modes.png",
        1500,
    )
    mode_rows = []
    for m, d in modes.items():
        n = burst_numbers(d)
        mode_rows.append(f"| {m} | {n['attack']:.0f} ms | {format_number(n['deepest'])} dB | {recovery_text(n)} |")
    numbers["modes.table"] = "\n".join(mode_rows)
    numbers["burst.before.fixed"] = format_number(burst_numbers(modes["Fixed"])["before"])
    numbers["burst.before.manual"] = format_number(burst_numbers(modes["Manual"])["before"])

    attacks = ["0", "2.5", "5", "7.5", "10"]
    burst_figure(
        [
            (f"attack {a}" + (" (default)" if a == "5" else ""), KNOB_COLOURS.get(a, MODE_COLOURS["Manual"]),
             read_csv(data_dir / f"burst-attack-{a}.csv"))
            for a in attacks
        ],
        "Attack settings in Manual mode (release 5)",
        figure_dir / "burst-attack.png",
        1500,
    )
    numbers["attack.table"] = "\n".join(
        f"| {a} | {burst_numbers(read_csv(data_dir / f'burst-attack-{a}.csv'))['attack']:.0f} ms | "
        f"{format_number(burst_numbers(read_csv(data_dir / f'burst-attack-{a}.csv'))['deepest'])} dB |"
        for a in attacks
    )
    releases = ["0", "5", "10"]
    burst_figure(
        [
            (f"release {r}" + (" (default)" if r == "5" else ""), KNOB_COLOURS.get(r, MODE_COLOURS["Fixed/Manual"]),
             read_csv(data_dir / f"burst-release-{r}.csv"))
            for r in releases
        ],
        "Release settings in Fixed/Manual mode (attack 5)",
        figure_dir / "burst-release.png",
        4000,
        "center right",
    )
    release_rows = []
    for r in releases:
        n = burst_numbers(read_csv(data_dir / f"burst-release-{r}.csv"))
        release_rows.append(f"| {r} | {recovery_text(n)} |")
    numbers["release.table"] = "\n".join(release_rows)

    # Oversampling.
    spectra = {
        "1x": read_csv(data_dir / "aliasing-fixed-oversampling-off.csv"),
        "4x": read_csv(data_dir / "aliasing-fixed-oversampling-on.csv"),
    }
    figure, axes = plt.subplots(2, 1, figsize=(FIGURE_WIDTH, 5.2), sharex=True)
    for axis, (label, colour) in zip(axes, (("1x", ONE_X_COLOUR), ("4x", FOUR_X_COLOUR))):
        d = spectra[label]
        axis.plot([f / 1000 for f in d["frequency_hz"]], d["level_dbfs"], color=colour, linewidth=0.8, label=label)
        axis.set(ylabel="Level (dBFS)", ylim=(-200, 5), xlim=(0, 24))
        axis.legend(loc="upper right")
    axes[0].set_title("Output spectrum: 9 kHz at −3 dBFS, ratio 10, threshold −30 dB, Fixed mode, 48 kHz")
    axes[1].set_xlabel("Frequency (kHz)")
    save(figure, figure_dir / "oversampling-aliasing.png")
    for mode in ("fixed", "manual"):
        for label, switch in (("1x", "off"), ("4x", "on")):
            d = read_csv(data_dir / f"aliasing-{mode}-oversampling-{switch}.csv")
            level, frequency = spectrum_numbers(d, 9000.0)
            numbers[f"alias.{mode}.{label}.level"] = format_number(level)
            numbers[f"alias.{mode}.{label}.frequency"] = format_number(frequency / 1000, 0)
            numbers[f"tone.{mode}.{label}.level"] = format_number(max(d["level_dbfs"]))
            numbers[f"alias.{mode}.{label}.below"] = format_number(max(d["level_dbfs"]) - level, 0)

    delay = read_csv(data_dir / "delay.csv")
    figure, axis = plt.subplots(figsize=(FIGURE_WIDTH, 3.4))
    axis.plot(delay["frequency_hz"], delay["delay_samples"], color=FOUR_X_COLOUR, marker="o", linewidth=1.6,
              label="delay added by 4x")
    axis.set_xscale("log")
    axis.set(xlabel="Frequency (Hz)", ylabel="Delay (samples at 48 kHz)", ylim=(0, None))
    axis.set_title("Delay that 4x adds (reported latency: 0 samples in both modes)")
    axis.legend(loc="upper left")
    save(figure, figure_dir / "oversampling-delay.png")
    shown = (100, 1000, 5000, 10000, 15000, 20000)
    numbers["delay.table"] = "\n".join(
        f"| {f / 1000:g} kHz | {d:.2f} samples ({d / 48:.3f} ms) |"
        for f, d in zip(delay["frequency_hz"], delay["delay_samples"])
        if f in shown
    )
    numbers["delay.low"] = f"{delay['delay_samples'][0]:.1f}"
    numbers["delay.high"] = f"{delay['delay_samples'][-1]:.1f}"
    numbers["delay.firstNotch"] = f"{48.0 / (2 * delay['delay_samples'][0]):.0f}"
    numbers["delay.compensation"] = f"{round(delay['delay_samples'][0]):d}"
    latencies = set(delay["reported_latency_1x"]) | set(delay["reported_latency_4x"])
    numbers["latency.reported"] = ", ".join(f"{int(v)}" for v in sorted(latencies))

    # Meter.
    meter = read_csv(data_dir / "meter-step.csv")
    figure, axis = plt.subplots(figsize=(FIGURE_WIDTH, 3.4))
    # Both only change on their timers' ticks and hold in between.
    axis.step(meter["time_ms"], meter["readout_db"], where="post", color="#7f7f7f", linewidth=1.4,
              label="numeric readout (GR: … dB)")
    axis.step(meter["time_ms"], meter["needle_db"], where="post", color="#d62728", linewidth=1.8, label="needle")
    axis.set(xlabel="Time from the start of the loud tone (ms)", ylabel="Gain reduction shown (dB)",
             xlim=(-100, 2000))
    axis.set_title("Meter response to a step in gain reduction (1 s loud tone)")
    axis.legend(loc="lower right")
    save(figure, figure_dir / "meter-step.png")
    times, needle, readout = meter["time_ms"], meter["needle_db"], meter["readout_db"]
    step_level = min(readout)
    numbers["meter.readout"] = format_number(step_level)
    needle_90 = next(t for t, v in zip(times, needle) if t >= 0 and v <= 0.9 * step_level)
    readout_first = next(t for t, v in zip(times, readout) if t >= 0 and v <= 0.5 * step_level)
    numbers["meter.needle90"] = f"{needle_90:.0f}"
    numbers["meter.readoutFirst"] = f"{readout_first:.0f}"
    # Back after the tone: within 1 dB of where each finally rests.
    back = [(t, v, r) for t, v, r in zip(times, needle, readout) if t >= 1000]
    readout_back = next(t for t, v, r in back if r >= readout[-1] - 1.0) - 1000
    needle_back = next(t for t, v, r in back if v >= needle[-1] - 1.0) - 1000
    numbers["meter.readoutBack"] = f"{readout_back:.0f}"
    numbers["meter.needleBack"] = f"{needle_back:.0f}"

    # Cost: whatever the benchmark binary measured in its last run.
    cost_path = data_dir / "benchmarks.json"
    rows = []
    per_frame = {}
    numbers["cost.machine"] = "benchmarks not run"
    if cost_path.exists():
        report = json.loads(cost_path.read_text())
        for b in report.get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            if b.get("items_per_second"):
                per_frame[b["name"]] = 1e9 / b["items_per_second"]
            frame_text = f"{per_frame[b['name']]:.1f} ns" if b["name"] in per_frame else "–"
            realtime = f"{b['realtime_x']:.0f} ×" if "realtime_x" in b else "–"
            rows.append(f"| `{b['name']}` | {frame_text} | {realtime} |")
        context = report.get("context", {})
        numbers["cost.machine"] = f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz"
    numbers["cost.table"] = "\n".join(rows) if rows else "| (benchmarks not run) | | |"
    one_x = next((v for k, v in per_frame.items() if "1x" in k), None)
    four_x = next((v for k, v in per_frame.items() if "4x" in k), None)
    numbers["cost.ratio"] = (
        f"In this run a frame cost {four_x / one_x:.1f} times as much with 4x on as at 1x." if one_x and four_x else ""
    )

    template = template_path.read_text()
    missing = sorted(set(re.findall(r"\{\{([^}]+)\}\}", template)) - set(numbers))
    if missing:
        sys.exit(f"make_figures.py: no value for {', '.join(missing)}")
    manual = re.sub(r"\{\{([^}]+)\}\}", lambda m: numbers[m.group(1)], template)
    with atomic_file(manual_path, "w", encoding="utf-8") as file:
        file.write(manual)


if __name__ == "__main__":
    main()
