#!/usr/bin/env bash
# The q9r-host command line: clear errors with a non-zero exit for a missing
# bundle, an unreadable file, an unknown parameter, a
# value a parameter cannot take, a state or preset the plug-in does not accept
# and a length that cannot be rendered; help and version; a WAV, a state and a preset round trip through
# the real bundle; render's memory not growing with the length.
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
    local output status=0
    checks=$((checks + 1))
    output=$("$@" 2>&1) || status=$?
    if ((status == 0)); then
        echo "FAIL: $description: exited 0"; failures=$((failures + 1)); return
    fi
    if ((status > 2)); then
        echo "FAIL: $description: crashed with status $status: $output"; failures=$((failures + 1)); return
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

expect_output "describe lists the identity" "vendor:   Tolvenmark" "$host" describe "$bundle"
expect_output "render writes a WAV" "wrote" "$host" render "$bundle" --sine 1000,-6 --seconds 0.5 --out "$work/tone.wav"
expect_output "a rendered WAV renders again" "last frame" "$host" render "$bundle" --in "$work/tone.wav" --set "Oversampling x4=On"
expect_output "save-state" "wrote" "$host" save-state "$bundle" --out "$work/state.bin" --set Ratio=3.5 --set "A/R Select=Fixed"
expect_output "load-state restores the ratio" "Ratio *default 6.00 *value 3.50" "$host" load-state "$bundle" --state "$work/state.bin"
expect_output "load-state restores the mode" "A/R Select *default Manual *value Fixed" "$host" load-state "$bundle" --state "$work/state.bin"

# The tool must explain, never succeed silently or crash (exit codes above 2
# would be signals or aborts).
expect_failure "a ratio that is no number" "Ratio takes 2.00 to 10.00" \
    "$host" render "$bundle" --sine 1000,-6 --seconds 0.1 --set Ratio=banana
expect_failure "a ratio out of range" "out of range; Ratio takes 2.00 to 10.00" \
    "$host" render "$bundle" --sine 1000,-6 --seconds 0.1 --set Ratio=50
expect_failure "a mode that does not exist" "one of: Fixed, Fixed/Manual, Manual" \
    "$host" describe "$bundle" --set "A/R Select=Sometimes"
printf 'this is not a state' > "$work/not-a-state.bin"
expect_failure "a file that is not a state" "does not accept this state" \
    "$host" load-state "$bundle" --state "$work/not-a-state.bin"
expect_failure "an impossible length" "at most 86400" "$host" render "$bundle" --sine 1000,-6 --seconds 1e12
expect_failure "a length that is no number" "--seconds takes a number" "$host" render "$bundle" --sine 1000 --seconds ten
expect_failure "a constant that is no number" "--constant takes up to 2 comma-separated numbers" \
    "$host" render "$bundle" --constant abc --seconds 0.1
expect_failure "an option the command does not take" "does not take '--preset-file'" \
    "$host" describe "$bundle" --preset-file x
expect_failure "a preset that is not one" "not a VST3 preset" \
    "$host" render "$bundle" --sine 1000 --seconds 0.1 --preset "$work/not-a-state.bin"
expect_failure "a missing preset" "cannot read preset file" "$host" describe "$bundle" --preset "$work/missing.vstpreset"

expect_output "--help lists every command" "save-preset" "$host" --help
expect_output "a command's --help lists its options" "--preset FILE.vstpreset" "$host" render --help
expect_output "--version" "^q9r-host [0-9]\+\.[0-9]\+\.[0-9]\+$" "$host" --version

expect_output "save-preset" "wrote" "$host" save-preset "$bundle" --out "$work/mine.vstpreset" \
    --set Ratio=2.5 --set "Oversampling x4=On"
expect_output "describe --preset shows its ratio" "Ratio *default 6.00 *value 2.50" \
    "$host" describe "$bundle" --preset "$work/mine.vstpreset"
expect_output "render --preset" "last frame" "$host" render "$bundle" --sine 1000 --seconds 0.1 --preset "$work/mine.vstpreset"
head -c 60 "$work/mine.vstpreset" > "$work/truncated.vstpreset"
expect_failure "a truncated preset" "truncated" "$host" describe "$bundle" --preset "$work/truncated.vstpreset"

# render streams: a hundred times the audio may not take noticeably more memory
# (a whole-signal buffer would add 100 s x 48000 x 2 channels x 4 bytes, about
# 37 MB, for the input alone).
peak_kb() {
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1
}
checks=$((checks + 1))
short_kb=$(peak_kb "$host" render "$bundle" --sine 1000,-6 --seconds 1 --out "$work/short.wav")
long_kb=$(peak_kb "$host" render "$bundle" --sine 1000,-6 --seconds 100 --out "$work/long.wav")
if [[ "$short_kb" =~ ^[0-9]+$ && "$long_kb" =~ ^[0-9]+$ ]] && ((long_kb - short_kb < 10000)); then
    echo "ok: render memory does not grow with length ($short_kb kB for 1 s, $long_kb kB for 100 s)"
else
    echo "FAIL: render memory grows with length: $short_kb kB for 1 s, $long_kb kB for 100 s"
    failures=$((failures + 1))
fi

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
