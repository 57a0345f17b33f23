#!/usr/bin/env bash
# The presets page's step timings stay true to the plug-in: measuring the step
# test again (docs/tools/measure-presets.py --steps-only, every factory preset
# and every control setting the page quotes) gives the committed
# docs/data/presets/steps.csv, every number within 0.05 and every time within
# 1 ms. The material figures beside them take half a minute to measure and are
# left to scripts/make-docs.sh.
# Usage: preset-steps.sh PATH/TO/q9r-host PATH/TO/Q9R.vst3 SOURCE-DIR
set -uo pipefail
host="$1"
bundle="$2"
source_dir="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=$(command -v python3) || { echo "FAIL: no python3 (scripts/install-deps.sh installs it)"; exit 1; }

if ! "$python" "$source_dir/docs/tools/measure-presets.py" --steps-only "$host" "$bundle" "$work" >"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAIL: measuring the step test"
    exit 1
fi
if ! difference=$(awk -F, -v name=steps.csv -v ms_tolerance=1 -f "$(dirname "$0")/same-csv.awk" \
    "$source_dir/docs/data/presets/steps.csv" "$work/steps.csv"); then
    echo "FAIL: docs/data/presets/steps.csv differs from the plug-in measured again," \
        "run scripts/make-docs.sh: $difference"
    exit 1
fi
echo "ok: docs/data/presets/steps.csv is what the plug-in gives"
