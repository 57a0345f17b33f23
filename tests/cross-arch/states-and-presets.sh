#!/usr/bin/env bash
# Settings saved on one architecture load on the other with the same values:
# a VST3 and an LV2 state saved by each build are the same bytes and load in
# the other build's plug-in with every parameter as saved; the factory presets
# written by each build are the same files, and the native ones load in the
# cross-built plug-in with the values they load with natively.
# Usage: states-and-presets.sh NATIVE-HOST NATIVE-VST3 NATIVE-LV2 NATIVE-PRESETS
#                              VST3 LV2 PRESETS HOST-COMMAND...
# PRESETS folders hold the .vstpreset files and Q9R-presets.lv2; HOST-COMMAND
# runs the cross-built host tool (its emulator and its path).
set -uo pipefail
native_host="$1"
native_vst3="$2"
native_lv2="$3"
native_presets="$4"
vst3="$5"
lv2="$6"
presets="$7"
cross_host=("${@:8}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"
source "$(dirname "$0")/native-build.sh"

require_native "$native_host" "$native_vst3" "$native_lv2" "$native_presets"
use_empty_lv2_home "$work"

# expect_same_files DESCRIPTION FILE FILE
expect_same_files() {
    if [[ -s "$2" ]] && cmp -s "$2" "$3"; then
        pass "$1"
    else
        fail "$1: $(cmp "$2" "$3" 2>&1)"
    fi
}

# values native|cross PLUGIN OPTIONS...: what describe prints of an
# instance, its parameters' values among it; nothing when it fails.
values() {
    local tool="$1"; shift
    "$tool" describe "$@" 2>/dev/null || true
}

settings=(--set Ratio=3.5 --set Threshold=-12.5 --set Attack=7 --set Release=1.5 --set "A/R Select=Fixed/Manual"
    --set "Output Gain=-2.5" --set "Oversampling x4=On")

for format in VST3 LV2; do
    if [[ $format == VST3 ]]; then native_plugin=$native_vst3 plugin=$vst3; else native_plugin=$native_lv2 plugin=$lv2; fi
    native save-state "$native_plugin" --out "$work/native-$format.state" "${settings[@]}" >/dev/null
    cross save-state "$plugin" --out "$work/cross-$format.state" "${settings[@]}" >/dev/null
    expect_same_files "$format: a state saved by each build is the same bytes" \
        "$work/native-$format.state" "$work/cross-$format.state"

    expected=$(values native "$native_plugin" --state "$work/native-$format.state")
    expect_output "$format: the native state holds the values set" "Ratio *default 6[.0]* *value 3.50*$" echo "$expected"
    expect_same "$format: the native state loads in the cross-built plug-in with the same values" \
        "$(values cross "$plugin" --state "$work/native-$format.state")" "$expected"
    expect_same "$format: the cross-built state loads in the native plug-in with the same values" \
        "$(values native "$native_plugin" --state "$work/cross-$format.state")" "$expected"
done

native_files=("$native_presets"/*.vstpreset "$native_presets"/Q9R-presets.lv2/*.ttl)
((${#native_files[@]} >= 12)) || { echo "only ${#native_files[@]} preset files in $native_presets"; exit 1; }
for file in "${native_files[@]}"; do
    relative=${file#"$native_presets"/}
    expect_same_files "the preset $relative written by each build is the same file" "$file" "$presets/$relative"
done
for preset in "$native_presets"/*.vstpreset; do
    expect_same "the native preset $(basename "$preset") loads in the cross-built VST3 with the same values" \
        "$(values cross "$vst3" --preset "$preset")" \
        "$(values native "$native_vst3" --preset "$preset")"
done
lv2_preset=$(ls "$native_presets"/Q9R-presets.lv2/*.ttl | grep -v manifest.ttl | head -n 1)
expect_same "the native LV2 preset $(basename "$lv2_preset") loads in the cross-built LV2 with the same values" \
    "$(values cross "$lv2" --preset "$lv2_preset")" \
    "$(values native "$native_lv2" --preset "$lv2_preset")"
finish_checks
