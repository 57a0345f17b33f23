#!/usr/bin/env bash
# What an open editor costs while nothing changes on it, as a share of one CPU
# core: the host tool's process CPU time with the editor open and idle for a
# long and a short window, under Xvfb. The difference between the two divided
# by the difference in length leaves out start-up and settling.
#
#   benchmarks/idle-editor.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
bundle="$build/Q9R_artefacts/Release/VST3/Q9R.vst3"
long=20
short=2

cpu_seconds() {
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/q9r-host" idle-editor "$bundle" --seconds "$1" \
        | sed -n 's/.*cpu_seconds=\([0-9.e+-]*\).*/\1/p'
}

cpu_long=$(cpu_seconds "$long")
cpu_short=$(cpu_seconds "$short")

awk -v a="$cpu_long" -v b="$cpu_short" -v la="$long" -v lb="$short" 'BEGIN {
    printf "editor open and idle: %.3f s CPU over %d s, %.3f s over %d s: %.2f %% of a core\n",
        a, la, b, lb, 100 * (a - b) / (la - lb)
}'
