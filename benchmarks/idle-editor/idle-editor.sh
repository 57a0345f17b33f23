#!/usr/bin/env bash
# What an open editor costs while nothing changes on it, under Xvfb.
# q9r-idle-editor, a small host of its own, loads the plug-in and measures its
# own process (every thread) over an idle window, after the windows have
# settled, in three ways:
#   off    the plug-in hosted without a window;
#   empty  an empty window of the editor's size in the editor's place;
#   on     the plug-in's editor, open.
# "on - off" is what opening the editor costs the host's process, host window
# included; "on - empty" is what the plug-in's editor adds to the host's own
# window. Each way runs RUNS times (interleaved) for SECONDS; the medians are
# reported as a share of one core and as wake-ups (thread switches) a second.
#
#   benchmarks/idle-editor/idle-editor.sh [BUILD_DIR [BUNDLE]]
#   RUNS=5 SECONDS_PER_RUN=20 benchmarks/idle-editor/idle-editor.sh
set -euo pipefail

build=${1:-build}
bundle=${2:-"$build/Q9R_artefacts/Release/VST3/Q9R.vst3"}
runs=${RUNS:-3}
seconds=${SECONDS_PER_RUN:-20}

measure() {
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/q9r-idle-editor" "$bundle" --seconds "$seconds" --editor "$1" |
        sed -n 's/.*cpu_seconds=\([0-9.e+-]*\) wake_ups=\([0-9]*\).*/\1 \2/p'
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT

for ((run = 1; run <= runs; ++run)); do
    for mode in off empty on; do
        read -r cpu wakeUps < <(measure "$mode")
        echo "$mode $cpu $wakeUps" >>"$results"
    done
done

awk -v seconds="$seconds" -v runs="$runs" '
    function median(list, count,    sorted, i, j, t) {
        for (i = 1; i <= count; ++i) sorted[i] = list[i]
        for (i = 2; i <= count; ++i)
            for (j = i; j > 1 && sorted[j - 1] > sorted[j]; --j) { t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
        return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    }
    {
        n = ++count[$1]
        share[$1, n] = 100 * $2 / seconds
        rate[$1, n] = $3 / seconds
    }
    END {
        split("off empty on", modes, " ")
        printf "%d runs of %d s each, medians\n", runs, seconds
        printf "%-44s %8s %14s\n", "", "% core", "wake-ups / s"
        for (m = 1; m <= 3; ++m) {
            mode = modes[m]
            for (i = 1; i <= count[mode]; ++i) { s[i] = share[mode, i]; r[i] = rate[mode, i] }
            medShare[mode] = median(s, count[mode]); medRate[mode] = median(r, count[mode])
        }
        printf "%-44s %8.2f %14.0f\n", "hosted, no window (off)", medShare["off"], medRate["off"]
        printf "%-44s %8.2f %14.0f\n", "an empty host window (empty)", medShare["empty"], medRate["empty"]
        printf "%-44s %8.2f %14.0f\n", "the editor open (on)", medShare["on"], medRate["on"]
        printf "%-44s %8.2f %14.0f\n", "opening the editor (on - off)", medShare["on"] - medShare["off"], medRate["on"] - medRate["off"]
        printf "%-44s %8.2f %14.0f\n", "the editor in the host window (on - empty)", medShare["on"] - medShare["empty"], medRate["on"] - medRate["empty"]
    }' "$results"
