"""Draws the manual's figures from the measured CSV files. The numbers the
pages quote are filled in by make_pages.py, which needs no matplotlib.

Usage: make_figures.py DATA-DIR FIGURE-DIR
"""

import sys
from pathlib import Path

import matplotlib

# The Python writers share one atomic file helper, in scripts/lib.
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "lib"))
from atomic_file import atomic_file  # noqa: E402
from make_pages import ATTACKS, MODES, RELEASES, format_number, mode_file, read_csv  # noqa: E402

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


def save(figure, path):
    figure.tight_layout()
    # No timestamp or software tag, so a figure only changes when its data does.
    with atomic_file(path) as file:
        figure.savefig(file, format="png", metadata={"Software": None})
    plt.close(figure)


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


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_figures.py DATA-DIR FIGURE-DIR")
    data_dir, figure_dir = map(Path, sys.argv[1:3])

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

    # Time behaviour.
    burst_figure(
        [(m, MODE_COLOURS[m], read_csv(data_dir / mode_file(m))) for m in MODES],
        "The three A/R modes (attack 5, release 5)",
        figure_dir / "burst-modes.png",
        1500,
    )
    burst_figure(
        [
            (f"attack {a}" + (" (default)" if a == "5" else ""), KNOB_COLOURS.get(a, MODE_COLOURS["Manual"]),
             read_csv(data_dir / f"burst-attack-{a}.csv"))
            for a in ATTACKS
        ],
        "Attack settings in Manual mode (release 5)",
        figure_dir / "burst-attack.png",
        1500,
    )
    burst_figure(
        [
            (f"release {r}" + (" (default)" if r == "5" else ""), KNOB_COLOURS.get(r, MODE_COLOURS["Fixed/Manual"]),
             read_csv(data_dir / f"burst-release-{r}.csv"))
            for r in RELEASES
        ],
        "Release settings in Fixed/Manual mode (attack 5)",
        figure_dir / "burst-release.png",
        4000,
        "center right",
    )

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

    delay = read_csv(data_dir / "delay.csv")
    figure, axis = plt.subplots(figsize=(FIGURE_WIDTH, 3.4))
    axis.plot(delay["frequency_hz"], delay["delay_samples"], color=FOUR_X_COLOUR, marker="o", linewidth=1.6,
              label="delay added by 4x")
    axis.set_xscale("log")
    axis.set(xlabel="Frequency (Hz)", ylabel="Delay (samples at 48 kHz)", ylim=(0, None))
    axis.set_title("Delay that 4x adds (reported latency: 0 samples in both modes)")
    axis.legend(loc="upper left")
    save(figure, figure_dir / "oversampling-delay.png")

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


if __name__ == "__main__":
    main()
