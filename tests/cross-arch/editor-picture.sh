#!/usr/bin/env bash
# The editor as the cross-built VST3 draws it under the cross-built host tool
# is the native build's picture: the same PNG file, pixel for pixel.
# Usage: editor-picture.sh NATIVE-HOST NATIVE-VST3 VST3 HOST-COMMAND...
# Needs an X display; HOST-COMMAND runs the cross-built host tool.
set -uo pipefail
native_host="$1"
native_vst3="$2"
vst3="$3"
cross_host=("${@:4}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"
source "$(dirname "$0")/native-build.sh"

[[ -n "${DISPLAY:-}" ]] || { echo "no X display: run under xvfb-run"; exit 1; }
require_native "$native_host" "$native_vst3"

# A setting that moves every knob off its default and a signal that moves the
# meter's needle, so the picture shows them all.
picture=(--set Ratio=3 --set Threshold=-20 --set Attack=2 --set Release=8 --set "A/R Select=Fixed"
    --set "Output Gain=6" --sine 1000,-6 --seconds 0.5)
expect_output "the native editor's picture" "wrote 760 x 430 editor" \
    native snapshot "$native_vst3" "${picture[@]}" --out "$work/native.png"
expect_output "the cross-built editor's picture" "wrote 760 x 430 editor" \
    cross snapshot "$vst3" "${picture[@]}" --out "$work/cross.png"
if cmp -s "$work/native.png" "$work/cross.png"; then
    pass "the pictures are the same file"
else
    fail "the pictures differ: $(cmp "$work/native.png" "$work/cross.png" 2>&1)"
fi
finish_checks
