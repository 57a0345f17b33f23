#!/usr/bin/env bash
# Measures everything the manual plots or quotes from the built plug-in and
# writes it as CSV files into OUT-DIR, each one whole or not at all. The same
# build gives byte-identical files on every run.
# Usage: measure-data.sh PATH/TO/q9r-measure PATH/TO/Q9R.vst3 PATH/TO/q9r-meter-trace OUT-DIR
set -euo pipefail
q9r_measure="$1"
bundle="$2"
meter_trace="$3"
out="$4"
mkdir -p "$out"

measure() {
    local file="$1"; shift
    "$q9r_measure" "$bundle" "$@" --out "$out/$file"
}

# Settled curves: ratios at one threshold, thresholds at one ratio, in the
# default attack/release mode and times.
for ratio in 2 4 6 10; do
    measure "static-ratio-$ratio.csv" --what static --seconds 2 --set Ratio=$ratio --set Threshold=-20
done
for threshold in -30 -10; do
    measure "static-threshold$threshold.csv" --what static --seconds 2 --set Ratio=4 --set Threshold=$threshold
done
measure static-ratio-4-fixed.csv --what static --seconds 2 --set Ratio=4 --set Threshold=-20 --set "A/R Select=Fixed"

# Gain with nothing compressed, per ratio.
measure gain-by-ratio.csv --what gain --ratios 2,3,4,5,6,7,8,9,10

# Tone bursts: each mode at the default times, then attack and release
# settings in the modes that use them.
burst=(--what burst --set Ratio=4 --set Threshold=-30 --quiet -40 --loud -6 --burst-seconds 0.5 --tail-seconds 3.5)
for mode in Fixed Fixed/Manual Manual; do
    measure "burst-mode-$(tr '/A-Z' '-a-z' <<<"$mode").csv" "${burst[@]}" --set "A/R Select=$mode"
done
for attack in 0 2.5 5 7.5 10; do
    measure "burst-attack-$attack.csv" "${burst[@]}" --set "A/R Select=Manual" --set Attack=$attack
done
for release in 0 5 10; do
    measure "burst-release-$release.csv" "${burst[@]}" --set "A/R Select=Fixed/Manual" --set Release=$release
done

# A loud, heavily compressed high tone at the host rate and oversampled, in
# the mode whose gain moves fastest (Fixed) and in the default one.
for mode in Fixed Manual; do
    for oversampling in Off On; do
        measure "aliasing-$(tr 'A-Z' 'a-z' <<<"$mode")-oversampling-$(tr 'A-Z' 'a-z' <<<"$oversampling").csv" \
            --what spectrum --sine 9000,-3 --set Ratio=10 --set Threshold=-30 --set "A/R Select=$mode" \
            --set "Oversampling x4=$oversampling"
    done
done

# The delay the oversampled mode adds, and the latency reported in each mode.
measure delay.csv --what delay --set Threshold=10 \
    --frequencies 50,100,200,500,1000,2000,3000,5000,7000,10000,12000,15000,17000,20000

# The needle and the readout after a step in gain reduction.
"$meter_trace" --set ratio=4 --set threshold=-20 --set arMode=0 --out "$out/meter-step.csv"
