#!/usr/bin/env bash
# The manual's data stays true to the plug-in:
# 1. measuring again gives the data the committed figures and numbers were
#    drawn from (within rounding, so a last-digit difference in the maths
#    library cannot fail it, while any change of sound does);
# 2. the measuring method agrees with the plug-in rendered directly: points of
#    a static curve, the worked example's gain reduction and the gain with
#    nothing compressed, read from q9r-host render's own level report.
# Usage: manual-data.sh PATH/TO/q9r-measure PATH/TO/q9r-host PATH/TO/Q9R.vst3 PATH/TO/q9r-meter-trace SOURCE-DIR
set -uo pipefail
q9r_measure="$1"
host="$2"
bundle="$3"
meter_trace="$4"
source_dir="$5"
committed="$source_dir/docs/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! "$source_dir/docs/tools/measure-data.sh" "$q9r_measure" "$bundle" "$meter_trace" "$work" >"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAIL: measuring the data"
    exit 1
fi

# 1. Same files, same rows, every number within 0.05 of the committed one.
for expected in "$committed"/*.csv; do
    name=$(basename "$expected")
    checks=$((checks + 1))
    if [[ ! -f "$work/$name" ]]; then
        fail "$name is no longer measured"
        continue
    fi
    if ! difference=$(awk -F, -v name="$name" -f "$(dirname "$0")/same-csv.awk" "$expected" "$work/$name"); then
        fail "$name differs from the committed data, run scripts/make-docs.sh: $difference"
    fi
done
for measured in "$work"/*.csv; do
    [[ -f "$committed/$(basename "$measured")" ]] || fail "$(basename "$measured") is missing from docs/data"
done

# column_at FILE INPUT-DBFS COLUMN: a static curve's value at one input level.
column_at() {
    awk -F, -v level="$2" -v column="$3" 'NR > 1 && $1 + 0 == level + 0 { print $column }' "$1"
}

# render_report PATTERN ARGS...: the number after PATTERN in q9r-host render's report.
render_report() {
    local pattern="$1"; shift
    "$host" render "$bundle" "$@" | awk -v pattern="$pattern" 'index($0, pattern) == 1 {
        sub(pattern " *", ""); print $1 }'
}

# expect_close DESCRIPTION ACTUAL EXPECTED TOLERANCE
expect_close() {
    checks=$((checks + 1))
    if [[ -z "$2" || -z "$3" ]] || ! awk -v a="$2" -v b="$3" -v t="$4" 'BEGIN { d = a - b; exit !(d <= t && d >= -t) }'; then
        fail "$1: measured '$2', expected '$3' within $4"
        return
    fi
    echo "ok: $1 ($2 against $3)"
}

# 2a. Output levels of the ratio 4, threshold -20 dB curve at three inputs. The
# render reports the RMS of a sine on both channels; add 3.01 dB for its peak.
for level in -40 -20 -6; do
    rms=$(render_report "output RMS" --sine "1000,$level" --seconds 2 --set Ratio=4 --set Threshold=-20)
    peak=$(awk -v r="$rms" 'BEGIN { printf "%.3f", r + 3.0103 }')
    expect_close "output level at $level dBFS, ratio 4, threshold -20" "$peak" \
        "$(column_at "$work/static-ratio-4.csv" "$level" 2)" 0.05
done

# 2b. The gain with nothing compressed, at ratio 10: a quiet sine far below the threshold.
expect_close "gain without compression at ratio 10" \
    "$(render_report "level change" --sine 1000,-60 --set Ratio=10 --set Threshold=10)" \
    "$(awk -F, '$1 == 10 { print $2 }' "$work/gain-by-ratio.csv")" 0.02

# 2c. The worked example: gain reduction is the level change less the gain
# without compression.
change=$(render_report "level change" --sine 1000,-6 --seconds 2 --set Ratio=4 --set Threshold=-20)
gain=$(awk -F, '$1 == 4 { print $2 }' "$work/gain-by-ratio.csv")
expect_close "worked example's gain reduction" "$(awk -v c="$change" -v g="$gain" 'BEGIN { print c - g }')" \
    "$(column_at "$work/static-ratio-4.csv" -6 3)" 0.05

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
