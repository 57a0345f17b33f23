#!/usr/bin/env bash
# The q9r-host command line: clear errors with a non-zero exit for a missing
# bundle, an unreadable file, an unknown parameter and impossible measurements; a WAV round trip and a
# state round trip through the real bundle.
# Usage: host-tool-cli.sh PATH/TO/q9r-host PATH/TO/Q9R.vst3
set -uo pipefail
host="$1"
bundle="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

# expect_failure DESCRIPTION MESSAGE-PATTERN COMMAND...
expect_failure() {
    local description="$1" pattern="$2"; shift 2
    local output
    checks=$((checks + 1))
    if output=$("$@" 2>&1); then
        echo "FAIL: $description: exited 0"; failures=$((failures + 1)); return
    fi
    if ! grep -q -- "$pattern" <<<"$output"; then
        echo "FAIL: $description: no '$pattern' in: $output"; failures=$((failures + 1)); return
    fi
    echo "ok: $description"
}

# expect_output DESCRIPTION MESSAGE-PATTERN COMMAND...
expect_output() {
    local description="$1" pattern="$2"; shift 2
    local output
    checks=$((checks + 1))
    if ! output=$("$@" 2>&1); then
        echo "FAIL: $description: failed: $output"; failures=$((failures + 1)); return
    fi
    if ! grep -q -- "$pattern" <<<"$output"; then
        echo "FAIL: $description: no '$pattern' in: $output"; failures=$((failures + 1)); return
    fi
    echo "ok: $description"
}

echo "not a wav" > "$work/garbage.wav"

expect_failure "missing bundle" "no such bundle" "$host" describe "$work/missing.vst3"
expect_failure "unreadable input" "not a readable WAV file" "$host" render "$bundle" --in "$work/garbage.wav"
expect_failure "missing input" "no such file" "$host" render "$bundle" --in "$work/missing.wav"
expect_failure "unknown parameter" "unknown parameter 'Knee'" "$host" render "$bundle" --constant 0.5 --set Knee=3
expect_failure "missing state file" "cannot read state file" "$host" load-state "$bundle" --state "$work/missing.bin"
expect_failure "unknown command" "unknown command" "$host" frobnicate "$bundle"
expect_failure "measure without a kind" "measure needs --what" "$host" measure "$bundle"
expect_failure "measure with a falling level range" "invalid measurement options" \
    "$host" measure "$bundle" --what static --from 0 --to -60
expect_failure "spectrum longer than the render" "invalid measurement options" \
    "$host" measure "$bundle" --what spectrum --fft 65536 --seconds 1
expect_failure "delay at falling frequencies" "invalid measurement options" \
    "$host" measure "$bundle" --what delay --frequencies 1000,100

expect_output "describe lists the identity" "vendor:   Tolvenmark" "$host" describe "$bundle"
expect_output "render writes a WAV" "wrote" "$host" render "$bundle" --sine 1000,-6 --seconds 0.5 --out "$work/tone.wav"
expect_output "a rendered WAV renders again" "last frame" "$host" render "$bundle" --in "$work/tone.wav" --set "Oversampling x4=On"
expect_output "save-state" "wrote" "$host" save-state "$bundle" --out "$work/state.bin" --set Ratio=3.5 --set "A/R Select=Fixed"
expect_output "load-state restores the ratio" "Ratio *default 6.00 *value 3.50" "$host" load-state "$bundle" --state "$work/state.bin"
expect_output "load-state restores the mode" "A/R Select *default Manual *value Fixed" "$host" load-state "$bundle" --state "$work/state.bin"

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
