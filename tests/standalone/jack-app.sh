#!/usr/bin/env bash
# The app on a JACK server of the test's own (the dummy driver: 48 kHz, 256
# frames a period, two capture and two playback ports), in the display the
# test runs in:
#   - it registers two inputs and two outputs;
#   - at first start it mutes the live input: a signal played in comes out silent;
#   - with "Monitor input" clicked on, as a user would, its recording equals
#     q9r-host's render of the same file in blocks of 256, bit for bit, at 1x
#     and, with its "Oversampling x4" switch clicked on, at 4x. The app has
#     been running before the signal comes, so the render too gets a block of
#     silence first: at 4x, the first block after a fresh start comes out a
#     few bits apart from one that follows silence, in any host;
#   - ended with SIGTERM, it exits cleanly, and started again it plays at 4x
#     with the input on, and saves the same plug-in state.
# Usage: jack-app.sh JACK_PEER Q9R_HOST VST3_BUNDLE [EMULATOR] Q9R_APP
set -uo pipefail
peer=$1 host=$2 bundle=$3
shift 3
app=("$@")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/cli-checks.sh"
source "$here/app-session.sh"

start_jack_server

block=256
python3 "$here/../cross-arch/seeded-signal.py" 48000 1.5 "$work/signal.wav"
python3 "$here/samples.py" lead-in "$block" "$work/signal.wav" "$work/after-silence.wav"
for rate in 1x 4x; do
    oversampling=Off; [[ $rate == 4x ]] && oversampling=On
    "$host" render "$bundle" --in "$work/after-silence.wav" --block "$block" \
        --set "Oversampling x4=$oversampling" --out "$work/render-$rate.wav" >/dev/null \
        || give_up "q9r-host renders the signal at $rate"
done

# play_through NAME: plays the signal into the app, records it to NAME.raw.
play_through() {
    "$peer" Q9R "$work/signal.wav" "$work/$1.raw" || give_up "the JACK peer plays and records ($1)"
}

# same_as_render NAME RATE: the recording's samples are the render's after its
# lead-in, bit for bit.
same_as_render() {
    python3 "$here/samples.py" same "$work/$1.raw" "$work/render-$2.wav" "$block"
}

start_app "${app[@]}"
expect_same "the app registers two inputs and two outputs" \
    "$(app_ports)" $'Q9R:in_1\nQ9R:in_2\nQ9R:out_1\nQ9R:out_2'

play_through muted
check "at first start the live input is muted: the output is silent" python3 "$here/samples.py" silent "$work/muted.raw"

# The window's strip holds "Monitor input"; the editor sits below the strip.
click_in_app_window 160 17
play_through monitored-1x
check "with the input monitored, the output is q9r-host's render at 1x, bit for bit" same_as_render monitored-1x 1x

# "Oversampling x4" in the editor, below the 34-pixel strip.
click_in_app_window 560 $((34 + 280))
play_through monitored-4x
check "with Oversampling x4 switched on, the output is the render at 4x, bit for bit" same_as_render monitored-4x 4x

stop_app_with_sigterm
check "the settings file is written" test -s "$settings_file"
cp "$settings_file" "$work/first.settings"

start_app "${app[@]}"
play_through restarted-4x
check "started again, it plays at 4x with the input on: the render at 4x, bit for bit" \
    same_as_render restarted-4x 4x
stop_app_with_sigterm
expect_same "the plug-in state saved by the second run is the first run's" \
    "$(plugin_state "$work/first.settings")" "$(plugin_state "$settings_file")"

finish_checks
