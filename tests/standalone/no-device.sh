#!/usr/bin/env bash
# The app with no JACK server and no sound card (ALSA knows only its null
# device, which is no place to play) and a settings file that is not one: it
# starts with the defaults, shows its window and says that there is no audio
# device; closing its window ends it cleanly, with its settings saved afresh.
# Started again with a window place off every screen, at the ends of the
# integers, it starts all the same.
# Usage: no-device.sh CLOSE_WINDOW [EMULATOR] Q9R_APP
set -uo pipefail
close_window=$1
shift
app=("$@")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/cli-checks.sh"
source "$here/app-session.sh"

# A server name no server has; ALSA's configuration: the null device alone.
export JACK_DEFAULT_SERVER="q9r-test-none-$$"
printf 'pcm.null { type null }\n' >"$work/asound.conf"
export ALSA_CONFIG_PATH="$work/asound.conf"
mkdir -p "$(dirname "$settings_file")"
printf 'not settings\n' >"$settings_file"

"$close_window" --atoms >"$work/atoms" &
atoms_pid=$!
trap 'kill "$atoms_pid" 2>/dev/null; end_session' EXIT
wait_for "the window manager's atoms" grep -q ready "$work/atoms" || give_up "the window manager's atoms are made"

# start_without_device DESCRIPTION: starts the app, which must show its window
# and say that it has no device.
start_without_device() {
    "${app[@]}" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for "the app's message" says_no_device || give_up "$1: the app starts and says so: $(cat "$work/app.log")"
    pass "$1: the app shows its window and says: $(grep -m 1 "No audio device" "$work/app.log")"
}

says_no_device() {
    kill -0 "$app_pid" && grep -q "No audio device" "$work/app.log" \
        && xdotool search --onlyvisible --name '^Q9R$' >/dev/null
}

# close_app DESCRIPTION: closes the app from its window; it must end cleanly.
# Under the emulator on a busy machine, a request that comes just after the
# window appears is sometimes not acted on, so it is asked again, as a user
# clicks again, every few seconds for a minute.
close_app() {
    for _ in $(seq 12); do
        "$close_window" Q9R || give_up "the window is asked to close"
        for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null && sleep 0.1; done
        kill -0 "$app_pid" 2>/dev/null || break
    done
    wait_for_app_exit
    expect_same "$1: closing its window ends the app with exit status 0" "$app_status" 0
}

start_without_device "without a device"
expect_output "the unreadable settings file is named and left for the defaults" \
    "ignored .*Q9R.settings: it is not a Q9R settings file" cat "$work/app.log"
close_app "without a device"
check "its settings are saved afresh all the same" grep -q "<Q9R-SETTINGS>" "$settings_file"

sed -i 's/name="windowX" val="[^"]*"/name="windowX" val="-2147483648"/; s/name="windowY" val="[^"]*"/name="windowY" val="2147483647"/' \
    "$settings_file"
start_without_device "with its window's place off every screen"
close_app "with its window's place off every screen"

finish_checks
