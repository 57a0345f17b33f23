#!/usr/bin/env bash
# The manual's measuring programs refuse what they cannot measure, with the
# reason and exit status 1 or 2, before they measure anything: a missing or
# unknown kind, loosely written numbers, impossible ranges, options of another
# kind. They write their CSV whole or not at all, and what --out writes is what
# standard output shows. q9r-measure's table of gains per ratio agrees with the gain
# measured at each ratio alone.
# Usage: measuring-cli.sh PATH/TO/q9r-measure PATH/TO/Q9R.vst3 PATH/TO/q9r-meter-trace
set -uo pipefail
q9r_measure="$1"
bundle="$2"
meter_trace="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"

m=("$q9r_measure" "$bundle")
expect_failure "no kind" "--what must be static, gain, burst, spectrum or delay" "${m[@]}"
expect_failure "an unknown kind" "--what must be" "${m[@]}" --what loudness
expect_failure "a step written loosely" "--step takes a number, not '1dB'" "${m[@]}" --what static --step 1dB
expect_failure "an FFT size with a fraction" "--fft takes a whole number, not '1024.5'" \
    "${m[@]}" --what spectrum --fft 1024.5
expect_failure "a falling level range" "static needs --from at most --to" "${m[@]}" --what static --from 0 --to -60
expect_failure "a step of 0" "a --step and --seconds above 0" "${m[@]}" --what static --step 0
expect_failure "a spectrum longer than the render" "spectrum needs an --fft size" \
    "${m[@]}" --what spectrum --fft 65536 --seconds 1
expect_failure "an FFT size that is no power of two" "spectrum needs an --fft size" "${m[@]}" --what spectrum --fft 1000
expect_failure "a spectrum tone above half the rate" "below half the sample rate" \
    "${m[@]}" --what spectrum --sine 30000,-3
expect_failure "a burst without a window" "burst needs --burst-seconds and --window-ms above 0" \
    "${m[@]}" --what burst --window-ms 0
expect_failure "delay at falling frequencies" "delay needs --frequencies that rise" \
    "${m[@]}" --what delay --frequencies 1000,100
expect_failure "an option of another kind" "--fft does not apply to --what static" "${m[@]}" --what static --fft 1024
expect_failure "a rate no host runs at" "--rate must be between 8000 and 768000" "${m[@]}" --what gain --rate 100
expect_failure "an unknown parameter" "unknown parameter 'Knee'" "${m[@]}" --what gain --set Knee=3
expect_failure "a CSV to a full device" "cannot write /dev/full: No space left on device" \
    "${m[@]}" --what gain --out /dev/full

# One row per ratio, each the gain measured at that ratio alone.
"${m[@]}" --what gain --ratios 2,4.5,10 --out "$work/gains.csv" >/dev/null
expect_same "the table's columns and ratios" "$(cut -d, -f1 "$work/gains.csv" | paste -sd' ')" "ratio 2 4.5 10"
for ratio in 4.5 10; do
    expect_same "the table's gain at ratio $ratio" "$(awk -F, -v r="$ratio" '$1 == r { print $2 }' "$work/gains.csv")" \
        "$("${m[@]}" --what gain --set Ratio="$ratio" | tail -n 1)"
done

# A CSV that cannot be written whole leaves the old one (a full disk: writes
# beyond the file size limit fail, the signal is ignored).
cp "$work/gains.csv" "$work/before.csv"
checks=$((checks + 1))
# The message goes through a pipe, which the limit does not apply to.
if error=$( (trap '' XFSZ; ulimit -f 0; exec "${m[@]}" --what gain --out "$work/gains.csv") 2>&1); then
    echo "FAIL: a CSV written to a full disk: exited 0"; failures=$((failures + 1))
elif ! cmp -s "$work/gains.csv" "$work/before.csv" || ! grep -q "File too large" <<<"$error"; then
    echo "FAIL: a CSV written to a full disk: '$error', or the old file changed"
    failures=$((failures + 1))
else
    echo "ok: a CSV written to a full disk leaves the old one"
fi

t=("$meter_trace" --set ratio=4 --set threshold=-20 --length 0.5)
expect_failure "a meter trace parameter that is no number" "--set takes PARAMETER-ID=NUMBER, not 'ratio=four'" \
    "$meter_trace" --set ratio=four
expect_failure "a meter trace of an unknown parameter" "unknown parameter 'knee'" "$meter_trace" --set knee=3
expect_failure "a meter trace length written loosely" "--length takes a number, not '2s'" "$meter_trace" --length 2s
expect_failure "a meter trace to a full device" "cannot write /dev/full: No space left on device" \
    "${t[@]}" --out /dev/full
"${t[@]}" --out "$work/trace.csv"
expect_same "the meter trace in a file is the one on standard output" "$(cat "$work/trace.csv")" "$("${t[@]}")"

finish_checks
