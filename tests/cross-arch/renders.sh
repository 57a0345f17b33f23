#!/usr/bin/env bash
# The same seeded signals through the native and the cross-built plug-in, each
# loaded by its own build's host tool as a host loads it, and every pair of
# outputs the same bit for bit: a table of cases that covers 1x and 4x
# oversampling, the three attack/release modes, blocks of 1, 64, 512 and a
# prime length, and 44.1 and 96 kHz, each through the VST3 and the LV2 (by
# its folder), and one case through the LV2 by its URI.
# Usage: renders.sh NATIVE-HOST NATIVE-VST3 NATIVE-LV2 VST3 LV2 HOST-COMMAND...
# HOST-COMMAND runs the cross-built host tool (its emulator and its path).
set -uo pipefail
native_host="$1"
native_vst3="$2"
native_lv2="$3"
vst3="$4"
lv2="$5"
cross_host=("${@:6}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"
source "$(dirname "$0")/native-build.sh"

require_native "$native_host" "$native_vst3" "$native_lv2"
use_empty_lv2_home "$work"

seconds=0.5
for rate in 44100 96000; do
    "$(dirname "$0")/seeded-signal.py" "$rate" "$seconds" "$work/in-$rate.wav"
done

settings=(--set Threshold=-30 --set Ratio=8 --set Attack=3 --set Release=6 --set "Output Gain=4")
cases=(
    # oversampling  A/R mode      block  rate
    "Off            Fixed         1      44100"
    "On             Fixed/Manual  1      96000"
    "Off            Manual        64     96000"
    "On             Fixed         64     44100"
    "Off            Fixed/Manual  512    44100"
    "On             Manual        512    96000"
    "Off            Fixed         509    96000"
    "On             Manual        509    44100"
)

# render native|cross NAME PLUGIN OVERSAMPLING MODE BLOCK RATE: the output in
# $work/native-NAME.wav or $work/cross-NAME.wav, the tool's messages beside it.
render() {
    local tool="$1" name="$1-$2" plugin="$3" oversampling="$4" mode="$5" block="$6" rate="$7"
    "$tool" render "$plugin" --in "$work/in-$rate.wav" --block "$block" "${settings[@]}" \
        --set "Oversampling x4=$oversampling" --set "A/R Select=$mode" --out "$work/$name.wav" >"$work/$name.log" 2>&1
}

# compare DESCRIPTION NATIVE-NAME CROSS-NAME: the two renders are the same file.
compare() {
    if cmp -s "$work/$2.wav" "$work/$3.wav"; then
        pass "$1: the same file, $(stat -c %s "$work/$2.wav") bytes"
    else
        fail "$1: $(cmp "$work/$2.wav" "$work/$3.wav" 2>&1)"
    fi
}

printf 'format  oversampling  A/R mode      block  rate\n'
for format in VST3 LV2; do
    if [[ $format == VST3 ]]; then native_plugin=$native_vst3 plugin=$vst3; else native_plugin=$native_lv2 plugin=$lv2; fi
    for row in "${cases[@]}"; do
        read -r oversampling mode block rate <<<"$row"
        name="$format-$oversampling-${mode//\//-}-$block-$rate"
        description=$(printf '%-6s  %-12s  %-12s  %-5s  %s' "$format" "$oversampling" "$mode" "$block" "$rate")
        if ! render native "$name" "$native_plugin" "$oversampling" "$mode" "$block" "$rate"; then
            fail "$description: the native render failed: $(cat "$work/native-$name.log")"
        elif ! render cross "$name" "$plugin" "$oversampling" "$mode" "$block" "$rate"; then
            fail "$description: the cross-built render failed: $(cat "$work/cross-$name.log")"
        else
            compare "$description" "native-$name" "cross-$name"
        fi
    done
done

# The LV2 by its URI, found in ~/.lv2 as a host finds an installed plug-in.
ln -s "$lv2" "$HOME/.lv2/Q9R.lv2"
if render cross by-uri urn:tolvenmark:q9r On Fixed 64 44100; then
    compare "LV2 by its URI: the same as the native LV2's render" "native-LV2-On-Fixed-64-44100" cross-by-uri
else
    fail "the LV2 by its URI: $(cat "$work/cross-by-uri.log")"
fi
finish_checks
