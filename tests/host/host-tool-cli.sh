#!/usr/bin/env bash
# The q9r-host command line: clear errors with a non-zero exit for a missing
# bundle, an unreadable file, an unknown parameter, a value a parameter cannot
# take, a state or preset the plug-in does not accept and a length that cannot
# be rendered; help and version; a WAV, a state and a preset round trip through
# the real bundle; render's memory not growing with the length; and files
# written whole or not at all: a full device, a full disk and a read-only
# folder are errors that leave an existing file as it was. The LV2 plug-in
# by its URI and by its bundle folder: describe, render, a state and an LV2
# preset round trip, the factory presets, the editor's picture (the VST3's),
# and clear errors for an unknown URI
# and for options that belong to the other format.
# Usage: host-tool-cli.sh PATH/TO/q9r-host PATH/TO/Q9R.vst3 PATH/TO/Q9R.lv2 PATH/TO/Q9R-presets.lv2
set -uo pipefail
host="$1"
bundle="$2"
lv2_bundle="$3"
lv2_presets="$4"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"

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
expect_failure "a block size with a fraction" "--block takes a whole number, not '512.5'" \
    "$host" render "$bundle" --constant 0.5 --block 512.5
expect_failure "a sine above half the rate" "below half the sample rate" \
    "$host" render "$bundle" --sine 30000 --seconds 0.1
expect_failure "two inputs at once" "one input" "$host" render "$bundle" --in "$work/garbage.wav" --sine 1000
expect_failure "an option the command does not take" "does not take '--preset-file'" \
    "$host" describe "$bundle" --preset-file x
expect_failure "a preset that is not one" "not a VST3 preset" \
    "$host" render "$bundle" --sine 1000 --seconds 0.1 --preset "$work/not-a-state.bin"
expect_failure "a missing preset" "cannot read preset file" "$host" describe "$bundle" --preset "$work/missing.vstpreset"

expect_output "--help lists every command" "save-preset" "$host" --help
expect_output "a command's --help lists its options" "--preset PRESET" "$host" render --help
expect_output "--help names LV2 plug-ins by URI" "LV2 plug-in URI" "$host" --help
expect_output "--version" "^q9r-host [0-9]\+\.[0-9]\+\.[0-9]\+$" "$host" --version

expect_output "save-preset" "wrote" "$host" save-preset "$bundle" --out "$work/mine.vstpreset" \
    --set Ratio=2.5 --set "Oversampling x4=On"
expect_output "describe --preset shows its ratio" "Ratio *default 6.00 *value 2.50" \
    "$host" describe "$bundle" --preset "$work/mine.vstpreset"
expect_output "render --preset" "last frame" "$host" render "$bundle" --sine 1000 --seconds 0.1 --preset "$work/mine.vstpreset"
head -c 60 "$work/mine.vstpreset" > "$work/truncated.vstpreset"
expect_failure "a truncated preset" "truncated" "$host" describe "$bundle" --preset "$work/truncated.vstpreset"

# describe checks a preset before it prints anything: a refused one gives the
# reason on standard error and nothing on standard output.
status=0
printed=$("$host" describe "$bundle" --preset "$work/truncated.vstpreset" 2>/dev/null) || status=$?
if ((status == 1)) && [[ -z "$printed" ]]; then
    pass "describe prints nothing for a refused preset"
else
    fail "describe with a truncated preset exited $status and printed: $printed"
fi

# LV2. JUCE's LV2 hosting finds a plug-in by URI in ~/.lv2 (and the system's
# LV2 folders): a home of the test's own holds the built bundles there. A
# bundle folder is loaded from a home without them, since JUCE's hosting keeps
# the first copy of a plug-in it reads.
lv2_home="$work/lv2-home"
mkdir -p "$lv2_home/.lv2" "$work/empty-home"
ln -s "$lv2_bundle" "$lv2_home/.lv2/Q9R.lv2"
ln -s "$lv2_presets" "$lv2_home/.lv2/Q9R-presets.lv2"
uri="urn:tolvenmark:q9r"
by_uri=(env HOME="$lv2_home" "$host")

expect_output "describe by URI" "format:   LV2" "${by_uri[@]}" describe "$uri"
expect_output "describe by LV2 bundle folder" "format:   LV2" env HOME="$work/empty-home" "$host" describe "$lv2_bundle"
# A bundle folder is a path, never a URI: loading one reports no error.
errors=$(env HOME="$work/empty-home" "$host" describe "$lv2_bundle" 2>&1 >/dev/null)
if [[ -z "$errors" ]]; then pass "loading the LV2 by its folder prints no error"; else
    fail "loading the LV2 by its folder printed: $errors"; fi
expect_failure "an unknown URI" "no LV2 plug-in urn:tolvenmark:nothing" "${by_uri[@]}" describe urn:tolvenmark:nothing
expect_output "render by URI" "level change" "${by_uri[@]}" render "$uri" --sine 1000,-6 --seconds 0.2 --set Ratio=4
expect_output "save-state by URI" "wrote" "${by_uri[@]}" save-state "$uri" --out "$work/lv2-state.ttl" --set Ratio=3.5
expect_output "load-state by URI restores the ratio" "Ratio *default 6 *value 3.5" \
    "${by_uri[@]}" load-state "$uri" --state "$work/lv2-state.ttl"
expect_output "save-preset writes an LV2 preset" "wrote" "${by_uri[@]}" save-preset "$uri" --out "$work/mine.ttl" \
    --name "Mine" --uri "$uri:preset:mine" --set Ratio=2.5 --set "A/R Select=Fixed"
expect_output "the LV2 preset is Turtle with its label" 'rdf-schema#label> "Mine" .' serdi -q -o ntriples "$work/mine.ttl"
expect_output "describe --preset with the LV2 preset: its ratio" "Ratio *default 6 *value 2.5" \
    "${by_uri[@]}" describe "$uri" --preset "$work/mine.ttl"
expect_output "describe --preset with the LV2 preset: its mode, set by its label" "A/R Select *default 2 *value 0" \
    "${by_uri[@]}" describe "$uri" --preset "$work/mine.ttl"
expect_output "a factory LV2 preset loads" "Ratio *default 6 *value 3" \
    "${by_uri[@]}" describe "$uri" --preset "$lv2_presets/vocal-leveller.ttl"
expect_failure "an LV2 preset needs a name and a URI" "needs --name" \
    "${by_uri[@]}" save-preset "$uri" --out "$work/unnamed.ttl"
expect_failure "an LV2 preset URI must be a URI" "not a URI" \
    "${by_uri[@]}" save-preset "$uri" --out "$work/bad.ttl" --name Bad --uri "not a uri"
expect_failure "--name is for LV2 presets" "for LV2 presets" \
    "$host" save-preset "$bundle" --out "$work/named.vstpreset" --name Mine
expect_failure "a VST3 preset for the LV2" "not an LV2 preset" \
    "${by_uri[@]}" describe "$uri" --preset "$work/mine.vstpreset"
expect_failure "an LV2 mode that does not exist" "one of: Fixed, Fixed/Manual, Manual" \
    "${by_uri[@]}" describe "$uri" --set "A/R Select=Sometimes"

# Files are written whole or not at all. Each failed write below must exit 1
# with the reason, print no "wrote", leave the existing file byte for byte as it
# was and leave no temporary file beside it.
#
# expect_write_failure DESCRIPTION MESSAGE-PATTERN EXISTING-FILE COMMAND...
expect_write_failure() {
    local description="$1" pattern="$2" existing="$3"; shift 3
    local output status=0 folder
    folder=$(dirname "$existing")
    cp -p "$existing" "$work/before"
    local files_before
    files_before=$(ls -A "$folder")
    output=$("$@" 2>&1) || status=$?
    if ((status != 1)); then
        fail "$description: exited $status: $output"
    elif ! grep -q -- "$pattern" <<<"$output" || grep -q "^wrote" <<<"$output"; then
        fail "$description: no '$pattern', or a 'wrote', in: $output"
    elif ! cmp -s "$work/before" "$existing"; then
        fail "$description: $(basename "$existing") changed"
    elif [[ "$(ls -A "$folder")" != "$files_before" ]]; then
        fail "$description: left behind: $(ls -A "$folder")"
    else
        pass "$description"
    fi
}

# with_file_limit KB COMMAND...: runs the command with files limited to KB
# kilobytes, as on a disk that fills up: a write beyond it fails with EFBIG
# (the signal that would otherwise end the process is ignored).
with_file_limit() {
    local kilobytes="$1"; shift
    (trap '' XFSZ; ulimit -f "$kilobytes"; exec "$@")
}

# A full device. Written in place, never replaced: it must stay a device.
full="cannot write /dev/full: No space left on device"
expect_failure "render to a full device" "$full" "$host" render "$bundle" --sine 1000 --seconds 0.1 --out /dev/full
expect_failure "save-state to a full device" "$full" "$host" save-state "$bundle" --out /dev/full
expect_failure "save-preset to a full device" "$full" "$host" save-preset "$bundle" --out /dev/full
expect_failure "an LV2 preset to a full device" "$full" \
    "${by_uri[@]}" save-preset "$uri" --out /dev/full --name Full --uri "$uri:preset:full"
check "/dev/full is a character device after the writes" test -c /dev/full

# A full disk, while overwriting a good preset, state and WAV file.
disk="$work/disk"
mkdir "$disk"
"$host" save-preset "$bundle" --out "$disk/Mine.vstpreset" --set Ratio=2.5 >/dev/null
"$host" save-state "$bundle" --out "$disk/state.bin" --set Ratio=2.5 >/dev/null
"$host" render "$bundle" --sine 1000 --seconds 0.1 --out "$disk/tone.wav" >/dev/null
expect_write_failure "a preset overwritten on a full disk survives" "cannot write .*Mine.vstpreset: File too large" \
    "$disk/Mine.vstpreset" with_file_limit 0 "$host" save-preset "$bundle" --out "$disk/Mine.vstpreset" --set Ratio=9
expect_write_failure "a state overwritten on a full disk survives" "cannot write .*state.bin: File too large" \
    "$disk/state.bin" with_file_limit 0 "$host" save-state "$bundle" --out "$disk/state.bin" --set Ratio=9
expect_write_failure "a WAV that fills the disk half way leaves the old one" "cannot write .*tone.wav: File too large" \
    "$disk/tone.wav" with_file_limit 100 "$host" render "$bundle" --sine 1000 --seconds 1 --out "$disk/tone.wav"
expect_output "the surviving preset still loads" "Ratio *default 6.00 *value 2.50" \
    "$host" describe "$bundle" --preset "$disk/Mine.vstpreset"

# A read-only folder. Root may write anywhere, so as root the tool runs as an
# unprivileged user for this.
# That user may not enter the folder the build is in (a checkout in root's
# home), so it runs copies of the tool and the bundle from the test's own.
unprivileged=()
reachable_host="$host"
reachable_bundle="$bundle"
chmod 755 "$work"
if ((EUID == 0)); then
    unprivileged=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    mkdir "$work/tool"
    cp "$host" "$work/tool/"
    cp -R "$bundle" "$work/tool/"
    reachable_host="$work/tool/$(basename "$host")"
    reachable_bundle="$work/tool/$(basename "$bundle")"
fi
locked="$work/locked"
mkdir "$locked"
cp "$disk/Mine.vstpreset" "$locked/"
chmod 555 "$locked"
expect_write_failure "a preset in a read-only folder survives" "cannot write .*Mine.vstpreset: Permission denied" \
    "$locked/Mine.vstpreset" "${unprivileged[@]}" "$reachable_host" save-preset "$reachable_bundle" \
    --out "$locked/Mine.vstpreset" --set Ratio=9
expect_write_failure "a WAV into a read-only folder" "cannot write .*out.wav: Permission denied" \
    "$locked/Mine.vstpreset" "${unprivileged[@]}" "$reachable_host" render "$reachable_bundle" --sine 1000 \
    --seconds 0.1 --out "$locked/out.wav"
chmod 755 "$locked"

# A successful overwrite replaces the contents, keeps the file's permissions
# and leaves nothing else behind.
chmod 640 "$disk/Mine.vstpreset"
files_before=$(ls -A "$disk")
if "$host" save-preset "$bundle" --out "$disk/Mine.vstpreset" --set Ratio=7 >/dev/null \
    && "$host" describe "$bundle" --preset "$disk/Mine.vstpreset" | grep -q "Ratio *default 6.00 *value 7.00" \
    && [[ "$(stat -c %a "$disk/Mine.vstpreset")" == 640 && "$(ls -A "$disk")" == "$files_before" ]]; then
    pass "an overwritten preset has the new settings and the old permissions"
else
    fail "overwriting a preset: mode $(stat -c %a "$disk/Mine.vstpreset"), files: $(ls -A "$disk")"
fi

# The editor's picture goes the same way (it needs an X display: ctest runs
# under xvfb-run).
if [[ -n "${DISPLAY:-}" ]]; then
    expect_failure "snapshot to a full device" "cannot write /dev/full: No space left on device" \
        "$host" snapshot "$bundle" --out /dev/full
    expect_output "snapshot writes a PNG" "wrote 760 x 430 editor" "$host" snapshot "$bundle" --out "$disk/editor.png"
    if [[ "$(head -c 8 "$disk/editor.png" | od -An -tx1 | tr -d ' ')" == 89504e470d0a1a0a ]]; then
        pass "the snapshot is a PNG"
    else
        fail "the snapshot is no PNG"
    fi
    # The LV2 editor, by URI, draws the same picture as the VST3's.
    expect_output "snapshot of the LV2 by URI" "wrote 760 x 430 editor" \
        "${by_uri[@]}" snapshot "$uri" --set Ratio=3 --out "$disk/lv2-editor.png"
    "$host" snapshot "$bundle" --set Ratio=3 --out "$disk/vst3-editor.png" >/dev/null
    if cmp -s "$disk/lv2-editor.png" "$disk/vst3-editor.png"; then
        pass "the LV2 editor's snapshot is the VST3 editor's"
    else
        fail "the LV2 and VST3 editors' snapshots differ"
    fi
fi

# render streams: a hundred times the audio may not take noticeably more memory
# (a whole-signal buffer would add 100 s x 48000 x 2 channels x 4 bytes, about
# 37 MB, for the input alone).
peak_kb() {
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1
}
short_kb=$(peak_kb "$host" render "$bundle" --sine 1000,-6 --seconds 1 --out "$work/short.wav")
long_kb=$(peak_kb "$host" render "$bundle" --sine 1000,-6 --seconds 100 --out "$work/long.wav")
if [[ "$short_kb" =~ ^[0-9]+$ && "$long_kb" =~ ^[0-9]+$ ]] && ((long_kb - short_kb < 10000)); then
    pass "render memory does not grow with length ($short_kb kB for 1 s, $long_kb kB for 100 s)"
else
    fail "render memory grows with length: $short_kb kB for 1 s, $long_kb kB for 100 s"
fi

finish_checks
