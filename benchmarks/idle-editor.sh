#!/usr/bin/env bash
# What an open editor costs while nothing changes on it, as a share of one CPU
# core, under Xvfb. The host tool's process CPU time is measured over an idle
# window with the editor open, for a long and a short window (their difference
# leaves out start-up and settling), and over a long window with the plug-in
# hosted the same way but no editor (the difference is the editor's own share;
# the rest is the tool's message loop).
#
#   benchmarks/idle-editor.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
bundle="$build/Q9R_artefacts/Release/VST3/Q9R.vst3"
long=20
short=2

cpu_seconds() {
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/q9r-host" idle-editor "$bundle" --seconds "$@" \
        | sed -n 's/.*cpu_seconds=\([0-9.e+-]*\).*/\1/p'
}

open_long=$(cpu_seconds "$long")
open_short=$(cpu_seconds "$short")
closed_long=$(cpu_seconds "$long" --editor off)

awk -v a="$open_long" -v b="$open_short" -v c="$closed_long" -v la="$long" -v lb="$short" 'BEGIN {
    printf "editor open and idle: %.3f s CPU over %d s, %.3f s over %d s: the process uses %.2f %% of a core\n",
        a, la, b, lb, 100 * (a - b) / (la - lb)
    printf "hosted without the editor: %.3f s CPU over %d s: the editor itself uses %.2f %% of a core\n",
        c, la, 100 * (a - c) / la
}'
