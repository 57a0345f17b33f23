"""Fills the numbers measured into the data folder into the docs pages'
templates: every {{key}} in a template is replaced by the number or table of
that name, worked out from the files in DATA-DIR. A key no data gives stops
the script; a data file that was never produced gives text saying that the
figure is not measured, never a number.

Usage: make_pages.py DATA-DIR TEMPLATE PAGE [TEMPLATE PAGE ...]

Needs nothing beyond Python's standard library, so the test suite can check
that the committed pages are what their templates and data give.
"""

import csv
import json
import re
import sys
from pathlib import Path

# The Python writers share one atomic file helper, in scripts/lib.
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "lib"))
from atomic_file import atomic_file  # noqa: E402

NOT_MEASURED = "not measured"


def read_csv(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    return {key: [float(row[key]) for row in rows] for key in rows[0]}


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


MODES = ("Fixed", "Fixed/Manual", "Manual")
ATTACKS = ("0", "2.5", "5", "7.5", "10")
RELEASES = ("0", "5", "10")


def mode_file(mode):
    return f"burst-mode-{mode.lower().replace('/', '-')}.csv"


def manual_numbers(data_dir):
    """What the manual quotes from the measured curves."""
    numbers = {}

    # Static curves.
    ratios = {r: read_csv(data_dir / f"static-ratio-{r}.csv") for r in (2, 4, 6, 10)}
    thresholds = {
        -30: read_csv(data_dir / "static-threshold-30.csv"),
        -20: ratios[4],
        -10: read_csv(data_dir / "static-threshold-10.csv"),
    }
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
    modes = {m: read_csv(data_dir / mode_file(m)) for m in MODES}
    mode_rows = []
    for m, d in modes.items():
        n = burst_numbers(d)
        mode_rows.append(f"| {m} | {n['attack']:.0f} ms | {format_number(n['deepest'])} dB | {recovery_text(n)} |")
    numbers["modes.table"] = "\n".join(mode_rows)
    numbers["burst.before.fixed"] = format_number(burst_numbers(modes["Fixed"])["before"])
    numbers["burst.before.manual"] = format_number(burst_numbers(modes["Manual"])["before"])

    attack_rows = []
    for a in ATTACKS:
        n = burst_numbers(read_csv(data_dir / f"burst-attack-{a}.csv"))
        attack_rows.append(f"| {a} | {n['attack']:.0f} ms | {format_number(n['deepest'])} dB |")
    numbers["attack.table"] = "\n".join(attack_rows)
    numbers["release.table"] = "\n".join(
        f"| {r} | {recovery_text(burst_numbers(read_csv(data_dir / f'burst-release-{r}.csv')))} |" for r in RELEASES
    )

    # Oversampling.
    for mode in ("fixed", "manual"):
        for label, switch in (("1x", "off"), ("4x", "on")):
            d = read_csv(data_dir / f"aliasing-{mode}-oversampling-{switch}.csv")
            level, frequency = spectrum_numbers(d, 9000.0)
            numbers[f"alias.{mode}.{label}.level"] = format_number(level)
            numbers[f"alias.{mode}.{label}.frequency"] = format_number(frequency / 1000, 0)
            numbers[f"tone.{mode}.{label}.level"] = format_number(max(d["level_dbfs"]))
            numbers[f"alias.{mode}.{label}.below"] = format_number(max(d["level_dbfs"]) - level, 0)

    delay = read_csv(data_dir / "delay.csv")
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
    return numbers


def read_benchmarks(path):
    """A Google Benchmark JSON report as {name: {"frame_ns", "realtime_x"}} in
    the report's order, with the run's context. Where the run repeated each
    benchmark, the medians; otherwise the single run. None when the file is
    missing."""
    if not path.exists():
        return None
    report = json.loads(path.read_text())
    entries = report.get("benchmarks", [])
    medians = [b for b in entries if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"]
    chosen = medians or [b for b in entries if b.get("run_type") != "aggregate"]
    results = {}
    for b in chosen:
        name = b.get("run_name", b["name"])
        results[name] = {
            "frame_ns": 1e9 / b["items_per_second"] if b.get("items_per_second") else None,
            "realtime_x": b.get("realtime_x"),
        }
    context = report.get("context", {})
    repetitions = max((b.get("repetitions", 1) for b in entries), default=1) if medians else 1
    return {"results": results, "context": context, "repetitions": repetitions}


def table_order(names):
    """The report's order, except that a variant named after another benchmark
    plus "ScalarLanes" follows that benchmark."""
    names = list(names)
    variants = [n for n in names if n.endswith("ScalarLanes") and n[: -len("ScalarLanes")] in names]
    ordered = []
    for name in names:
        if name in variants:
            continue
        ordered.append(name)
        ordered += [v for v in variants if v[: -len("ScalarLanes")] == name]
    return ordered


def benchmark_table(report, what):
    if report is None:
        return f"| ({what} {NOT_MEASURED}) | | |"
    rows = []
    for name in table_order(report["results"]):
        r = report["results"][name]
        frame_text = f"{r['frame_ns']:.1f} ns" if r["frame_ns"] is not None else "–"
        realtime = f"{r['realtime_x']:.0f} ×" if r["realtime_x"] is not None else "–"
        rows.append(f"| `{name}` | {frame_text} | {realtime} |")
    return "\n".join(rows)


def run_text(report):
    """Where and how a benchmark report was measured."""
    if report is None:
        return NOT_MEASURED
    context = report["context"]
    machine = f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz"
    date = context.get("date", "")[:10]
    runs = f"medians of {report['repetitions']} runs" if report["repetitions"] > 1 else "one run"
    return f"{runs} on {date}, {machine}" if date else f"{runs}, {machine}"


def frame_ns(report, name):
    if report is None or name not in report["results"]:
        return None
    return report["results"][name]["frame_ns"]


def ratio_text(report, numerator, denominator, scale=1.0, decimals=2, unit=""):
    """numerator's cost per frame over denominator's, times scale, or "not
    measured" when the report lacks either."""
    a, b = frame_ns(report, numerator), frame_ns(report, denominator)
    if a is None or not b:
        return NOT_MEASURED
    return f"{scale * a / b:.{decimals}f}{unit}"


def cost_numbers(data_dir):
    """The audio path's benchmarks (q9r_benchmarks), shown by the performance
    page."""
    report = read_benchmarks(data_dir / "benchmarks" / "audio-path.json")
    numbers = {"cost.run": run_text(report), "cost.table": benchmark_table(report, "benchmarks")}
    numbers["cost.fourOverOne"] = ratio_text(report, "BM_ProcessBlock4x", "BM_ProcessBlock1x", decimals=1)
    numbers["cost.scalarOverNativeLanes"] = ratio_text(
        report, "BM_StereoOversamplerUpDownScalarLanes", "BM_StereoOversamplerUpDown", decimals=1)
    numbers["cost.freshOverRepeated"] = ratio_text(report, "BM_ModelFreshNoise", "BM_ModelRepeatedBlock")
    numbers["cost.callbackOverModel1x"] = ratio_text(report, "BM_ProcessBlock1x", "BM_ModelFreshNoise")
    numbers["cost.callbackOverModel4x"] = ratio_text(report, "BM_ProcessBlock4x", "BM_ModelFreshNoise")
    numbers["cost.filtersInModelSteps"] = ratio_text(report, "BM_StereoOversamplerUpDown", "BM_ModelFreshNoise")
    numbers["cost.juceFiltersInModelSteps"] = ratio_text(report, "BM_JuceOversamplerUpDown", "BM_ModelFreshNoise")
    numbers["cost.silence1x"] = ratio_text(report, "BM_ProcessBlock1xSilence", "BM_ProcessBlock1x", 100, 1, " %")
    numbers["cost.silence4x"] = ratio_text(report, "BM_ProcessBlock4xSilence", "BM_ProcessBlock4x", 100, 1, " %")
    return numbers


def hosted_numbers(data_dir):
    """The audio callback through JUCE's VST3 and LV2 hosting
    (q9r_hosted_benchmarks)."""
    report = read_benchmarks(data_dir / "benchmarks" / "hosted.json")
    numbers = {"hosted.run": run_text(report), "hosted.table": benchmark_table(report, "hosted benchmarks")}
    for rate in ("1x", "4x"):
        lv2, vst3 = frame_ns(report, f"BM_HostedLv2At{rate}"), frame_ns(report, f"BM_HostedVst3At{rate}")
        numbers[f"hosted.lv2Extra{rate}"] = (
            f"{format_number(100.0 * (lv2 / vst3 - 1.0))} %" if lv2 and vst3 else NOT_MEASURED
        )
    return numbers


IDLE_CASES = (
    # (label, measured case, case subtracted from it)
    ("Q9R hosted, no window", "off", None),
    ("ZamCompX2 hosted, no window", "peer-off", None),
    ("an empty host window of the editor's size", "empty", None),
    ("Q9R's editor open", "on", None),
    ("ZamCompX2's editor open", "peer-on", None),
    ("opening Q9R's editor (open − no window)", "on", "off"),
    ("opening ZamCompX2's editor (open − no window)", "peer-on", "peer-off"),
    ("Q9R's editor in the host window (open − empty window)", "on", "empty"),
    ("Q9R's editor above ZamCompX2's (open − open)", "on", "peer-on"),
)


def idle_numbers(data_dir):
    """The idle editor's cost (benchmarks/idle-editor/idle-editor.sh with
    CSV=...): medians per case of the build measured ("now")."""
    path = data_dir / "benchmarks" / "idle-editor.csv"
    numbers = {}
    if not path.exists():
        numbers["idle.run"] = NOT_MEASURED
        numbers["idle.table"] = f"| ({NOT_MEASURED}: run `Q9R_DOCS_IDLE_EDITOR=1 scripts/make-docs.sh`) | | |"
        for key in ("open", "peerOpen", "above"):
            numbers[f"idle.{key}Core"] = numbers[f"idle.{key}WakeUps"] = NOT_MEASURED
        return numbers
    with open(path, newline="") as f:
        rows = [row for row in csv.DictReader(f) if row["build"] == "now"]
    cases = {row["case"]: (float(row["core_percent"]), float(row["wake_ups_per_second"])) for row in rows}
    numbers["idle.run"] = f"medians of {rows[0]['runs']} runs of {rows[0]['seconds_per_run']} s each"

    def figures(case, subtracted):
        core, wakes = cases[case]
        if subtracted:
            core, wakes = core - cases[subtracted][0], wakes - cases[subtracted][1]
        return format_number(core, 2), format_number(wakes, 0)

    numbers["idle.table"] = "\n".join(
        "| {} | {} | {} |".format(label, *figures(case, subtracted)) for label, case, subtracted in IDLE_CASES
    )
    for key, case, subtracted in (("open", "on", "off"), ("peerOpen", "peer-on", "peer-off"),
                                  ("above", "on", "peer-on")):
        core, wakes = figures(case, subtracted)
        numbers[f"idle.{key}Core"] = f"{core} % of a core"
        numbers[f"idle.{key}WakeUps"] = f"{wakes} wake-ups a second"
    return numbers


def read_rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def slug(name):
    return re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")


def signed(value, decimals=1):
    text = format_number(value, decimals)
    return text if text.startswith("−") or float(text) == 0 else "+" + text


def step_time(row, column, bound_column):
    """A step time in ms, or how long the test waited when it was not reached."""
    if row[column] == "":
        return f"more than {float(row[bound_column]) / 1000:g} s"
    return f"{float(row[column]):.0f} ms"


def preset_numbers(data_dir):
    """What docs/presets.md shows: the factory presets measured by
    docs/tools/measure-presets.py, and the same step test for single controls."""
    folder = data_dir / "presets"
    numbers = {}
    steps = read_rows(folder / "steps.csv")
    material = {row["preset"]: row for row in read_rows(folder / "material.csv")}
    presets = [dict(row, **material[row["name"]]) for row in steps if row["kind"] == "preset"]
    table = []
    for row in presets:
        key = f"preset.{slug(row['preset'])}"
        f = {c: float(row[c]) for c in row if c.endswith("_db") and c != "threshold_db"}
        values = {
            "ratio": f"{float(row['ratio']):g}",
            "threshold": format_number(float(row["threshold_db"]), 0),
            "attack": f"{float(row['attack']):g}",
            "release": f"{float(row['release']):g}",
            "mode": row["ar_select"],
            "gain": signed(float(row["output_gain_db"]), 0) + " dB",
            "oversampling": row["oversampling"].lower(),
            "material": row["material"],
            "stepGr": format_number(f["step_gr_db"]),
            "grab": step_time(row, "grab_ms", "loud_ms"),
            "letGo": step_time(row, "let_go_ms", "quiet_ms"),
            "meanGr": format_number(f["mean_gr_db"]),
            "maxGr": format_number(f["max_gr_db"]),
            "meanCut": format_number(-f["mean_gr_db"]),
            "maxCut": format_number(-f["max_gr_db"]),
            "levelChange": signed(f["level_change_db"]),
            "peakChange": signed(f["peak_change_db"]),
            "peakCut": format_number(-f["peak_change_db"]),
            "spreadIn": format_number(f["spread_in_db"]),
            "spreadOut": format_number(f["spread_out_db"]),
            "crestIn": format_number(f["crest_in_db"]),
            "crestOut": format_number(f["crest_out_db"]),
            "crestChange": signed(f["crest_out_db"] - f["crest_in_db"]),
        }
        numbers.update({f"{key}.{name}": value for name, value in values.items()})
        numbers[f"{key}.settings"] = (
            f"ratio {values['ratio']}, threshold {values['threshold']} dB, attack {values['attack']}, "
            f"release {values['release']}, {values['mode']}, output {values['gain']}, "
            f"oversampling {values['oversampling']}"
        )
        table.append(
            f"| {row['preset']} | {row['material']} | {values['stepGr']} dB | {values['grab']} | {values['letGo']} "
            f"| {values['meanGr']} dB | {values['maxGr']} dB | {values['levelChange']} dB | {values['peakChange']} dB "
            f"| {values['spreadIn']} / {values['spreadOut']} dB | {values['crestIn']} / {values['crestOut']} dB |"
        )
    numbers["presets.table"] = "\n".join(table)
    numbers["presets.count"] = str(len(presets))
    first = presets[0]
    numbers["step.loud"] = f"{float(first['loud_ms']) / 1000:g}"
    numbers["step.quiet"] = f"{float(first['quiet_ms']) / 1000:g}"

    for row in (row for row in steps if row["kind"] == "control"):
        key = f"control.{row['name']}"
        numbers[f"{key}.grab"] = step_time(row, "grab_ms", "loud_ms")
        numbers[f"{key}.letGo"] = step_time(row, "let_go_ms", "quiet_ms")
        numbers[f"{key}.stepGr"] = format_number(float(row["step_gr_db"]))
        numbers[f"{key}.cut"] = format_number(-float(row["step_gr_db"]), 0)
        numbers[f"{key}.ratio"] = f"{float(row['ratio']):g}"
        numbers[f"{key}.threshold"] = format_number(float(row["threshold_db"]), 0)
    return numbers


def fill(template, numbers, template_name):
    missing = sorted(set(re.findall(r"\{\{([^}]+)\}\}", template)) - set(numbers))
    if missing:
        sys.exit(f"make_pages.py: {template_name}: no value for {', '.join(missing)}")
    return re.sub(r"\{\{([^}]+)\}\}", lambda m: numbers[m.group(1)], template)


def main():
    if len(sys.argv) < 4 or len(sys.argv) % 2:
        sys.exit("usage: make_pages.py DATA-DIR TEMPLATE PAGE [TEMPLATE PAGE ...]")
    data_dir = Path(sys.argv[1])
    numbers = {}
    for part in (manual_numbers, cost_numbers, hosted_numbers, idle_numbers, preset_numbers):
        numbers.update(part(data_dir))
    pages = list(map(Path, sys.argv[2:]))
    for template_path, page_path in zip(pages[0::2], pages[1::2]):
        page = fill(template_path.read_text(encoding="utf-8"), numbers, template_path.name)
        try:
            with atomic_file(page_path, "w", encoding="utf-8") as file:
                file.write(page)
        except OSError as error:
            sys.exit(f"make_pages.py: cannot write {page_path}: {error.strerror}")


if __name__ == "__main__":
    main()
