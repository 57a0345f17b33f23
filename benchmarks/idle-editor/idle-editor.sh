#!/usr/bin/env bash
# What an open editor costs while nothing changes on it, under Xvfb, beside a
# lean peer's editor in the same host.
# q9r-idle-editor, a small host of its own, loads a VST3 plug-in and measures
# its own process (every thread) over an idle window, after the windows have
# settled. Each build is measured in five ways:
#   off        Q9R hosted without a window;
#   empty      an empty host window of Q9R's editor's size in the editor's place;
#   on         Q9R's editor, open;
#   peer-off   the peer (ZamCompX2's VST3, Debian's zam-plugins) hosted without a window;
#   peer-on    the peer's editor, open.
# "on - off" is what opening Q9R's editor costs the host's process, host window
# included; "peer-on - peer-off" the same for the peer; "on - empty" what Q9R's
# editor adds to the host's own window.
# Every way runs RUNS times for SECONDS_PER_RUN seconds, the ways and builds
# taking turns within each run; the medians are reported as a share of one
# core and as wake-ups (thread switches) a second.
#
#   benchmarks/idle-editor/idle-editor.sh [BUILD_DIR [BUNDLE]]
#   RUNS=5 SECONDS_PER_RUN=20 benchmarks/idle-editor/idle-editor.sh
#   BASELINE=../main/build benchmarks/idle-editor/idle-editor.sh build
# BASELINE names a second build directory, measured in turns with the first
# (its own q9r-idle-editor hosting its own Q9R.vst3), and reported beside it.
# PEER_BUNDLE overrides the peer's bundle. THREADS=1 also prints, for every
# run, each thread's wake-ups and CPU share, to show which thread a cost is in.
# CSV=FILE also writes the medians to FILE (written whole or not at all), one
# row per build and way: build (now, before), case (off, empty, on, peer-off,
# peer-on), runs, seconds_per_run, core_percent, wake_ups_per_second;
# scripts/make-docs.sh draws the performance page's table from it.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/atomic-write.sh"

# Xvfb and the peer plug-in, which only this benchmark needs.
"$(dirname "$0")/../../scripts/install-deps.sh" bench

build=${1:-build}
bundle=${2:-"$build/Q9R_artefacts/Release/VST3/Q9R.vst3"}
baseline=${BASELINE:-}
peer=${PEER_BUNDLE:-/usr/lib/vst3/ZamCompX2.vst3}
runs=${RUNS:-3}
seconds=${SECONDS_PER_RUN:-20}
csv=${CSV:-}

[[ -x "$build/q9r-idle-editor" ]] || { echo "idle-editor: no $build/q9r-idle-editor; build it first" >&2; exit 1; }
[[ -z "$baseline" || -x "$baseline/q9r-idle-editor" ]] ||
    { echo "idle-editor: no $baseline/q9r-idle-editor; build it first" >&2; exit 1; }
[[ -d "$peer" ]] || { echo "idle-editor: the peer $peer is missing (Debian package zam-plugins)" >&2; exit 1; }
[[ -z "$csv" || -d "$(dirname "$csv")" ]] || { echo "idle-editor: no folder $(dirname "$csv") for $csv" >&2; exit 1; }

# measure BUILD_DIR BUNDLE MODE -> "cpu_seconds wake_ups"
measure() {
    local printed output
    printed=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$1/q9r-idle-editor" "$2" --seconds "$seconds" --editor "$3" 2>/dev/null)
    output=$(sed -n 's/.*cpu_seconds=\([0-9.e+-]*\) wake_ups=\([0-9]*\).*/\1 \2/p' <<<"$printed")
    [[ -n "$output" ]] || { echo "idle-editor: $1/q9r-idle-editor $2 --editor $3 gave no figures" >&2; return 1; }
    [[ "${THREADS:-0}" == 1 ]] && grep '^  thread ' <<<"$printed" >&2
    echo "$output"
}

results=$(mktemp)
medians=$(mktemp)
trap 'rm -f "$results" "$medians"' EXIT

columns=(now)
[[ -n "$baseline" ]] && columns=(before now)

for ((run = 1; run <= runs; ++run)); do
    for column in "${columns[@]}"; do
        if [[ "$column" == before ]]; then
            dir=$baseline
            q9r="$baseline/Q9R_artefacts/Release/VST3/Q9R.vst3"
        else
            dir=$build
            q9r=$bundle
        fi
        for mode in off empty on peer-off peer-on; do
            case $mode in
                peer-*) read -r cpu wakeUps < <(measure "$dir" "$peer" "${mode#peer-}") ;;
                *) read -r cpu wakeUps < <(measure "$dir" "$q9r" "$mode") ;;
            esac
            echo "$column $mode $cpu $wakeUps" >>"$results"
            echo "idle-editor: run $run/$runs $column $mode: $cpu s CPU, $wakeUps wake-ups" >&2
        done
    done
done

awk -v seconds="$seconds" -v runs="$runs" -v columns="${columns[*]}" -v medians="$medians" '
    function median(list, count,    sorted, i, j, t) {
        for (i = 1; i <= count; ++i) sorted[i] = list[i]
        for (i = 2; i <= count; ++i)
            for (j = i; j > 1 && sorted[j - 1] > sorted[j]; --j) { t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
        return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    }
    {
        key = $1 SUBSEP $2
        n = ++count[key]
        share[key, n] = 100 * $3 / seconds
        rate[key, n] = $4 / seconds
    }
    function row(label, a, b,    c, line) {
        line = sprintf("%-46s", label)
        for (c = 1; c <= numColumns; ++c) {
            if (b == "")
                line = line sprintf(" %8.2f %12.0f", medShare[column[c], a], medRate[column[c], a])
            else
                line = line sprintf(" %8.2f %12.0f", medShare[column[c], a] - medShare[column[c], b],
                                    medRate[column[c], a] - medRate[column[c], b])
        }
        print line
    }
    END {
        numColumns = split(columns, column, " ")
        split("off empty on peer-off peer-on", modes, " ")
        for (c = 1; c <= numColumns; ++c)
            for (m = 1; m <= 5; ++m) {
                key = column[c] SUBSEP modes[m]
                for (i = 1; i <= count[key]; ++i) { s[i] = share[key, i]; r[i] = rate[key, i] }
                medShare[key] = median(s, count[key]); medRate[key] = median(r, count[key])
                printf "%s,%s,%d,%d,%.4f,%.2f\n", column[c], modes[m], runs, seconds, medShare[key], medRate[key] > medians
            }
        printf "%d runs of %d s each, medians\n", runs, seconds
        line = sprintf("%-46s", "")
        for (c = 1; c <= numColumns; ++c) line = line sprintf(" %21s", column[c] ": % core, wake-ups/s")
        print line
        row("Q9R hosted, no window (off)", "off")
        row("ZamCompX2 hosted, no window (peer-off)", "peer-off")
        row("an empty host window (empty)", "empty")
        row("Q9R editor open (on)", "on")
        row("ZamCompX2 editor open (peer-on)", "peer-on")
        row("opening Q9R editor (on - off)", "on", "off")
        row("opening ZamCompX2 editor (peer-on - peer-off)", "peer-on", "peer-off")
        row("Q9R editor in the host window (on - empty)", "on", "empty")
        row("Q9R editor against ZamCompX2 (on - peer-on)", "on", "peer-on")
    }' "$results"

if [[ -n "$csv" ]]; then
    { echo "build,case,runs,seconds_per_run,core_percent,wake_ups_per_second"; cat "$medians"; } | atomic_write "$csv"
    echo "idle-editor: wrote $csv" >&2
fi
