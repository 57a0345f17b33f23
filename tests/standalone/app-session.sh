# Sourced by the app's tests: a scratch home and configuration folder, a JACK
# server of the test's own, and the app started, clicked and ended as a user
# would. Every wait has a generous limit that only guards against a hang.

work=$(mktemp -d)
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
settings_file="$XDG_CONFIG_HOME/Q9R/Q9R.settings"
# No client of the test may start a server by itself.
export JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="q9r-test-$$"
jack_pid="" app_pid=""

end_session() {
    [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null
    [[ -n "$jack_pid" ]] && kill -TERM "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}
trap end_session EXIT

# wait_for DESCRIPTION COMMAND...: runs the command until it succeeds, for at
# most a minute.
wait_for() {
    local description="$1"; shift
    for _ in $(seq 600); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "waited a minute for $description" >&2
    return 1
}

# Synchronous, with a long client time-out: each cycle waits for every
# client to finish, so on a busy machine a cycle comes late instead of being
# dropped from the recording.
start_jack_server() {
    jackd --no-realtime --sync --timeout 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 \
        >"$work/jackd.log" 2>&1 &
    jack_pid=$!
    wait_for "the JACK server" jack_lsp || give_up "the JACK server starts: $(cat "$work/jackd.log")"
}

app_ports() {
    jack_lsp | grep '^Q9R:'
}

app_is_ready() {
    kill -0 "$app_pid" 2>/dev/null && app_ports | grep -q '^Q9R:out_2$' \
        && xdotool search --onlyvisible --name '^Q9R$' >/dev/null
}

# start_app [EMULATOR] APP
start_app() {
    "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for "the app's ports and window" app_is_ready || give_up "the app starts: $(cat "$work/app.log")"
}

# click_in_app_window X Y: a click at X, Y in the app window's content.
click_in_app_window() {
    local window
    window=$(xdotool search --onlyvisible --name '^Q9R$' | head -n 1)
    xdotool mousemove --window "$window" "$1" "$2" click 1 || give_up "xdotool clicks in the app's window"
    # The click reaches the audio thread through the message thread.
    sleep 0.5
}

# wait_for_app_exit: waits for the app to end and sets app_status to its exit
# status, or to "still running" (and ends it) when it has not ended in a minute.
wait_for_app_exit() {
    app_status=0
    if ! wait_for "the app to end" eval '! kill -0 "$app_pid"'; then
        kill -KILL "$app_pid"
        app_status="still running"
    else
        wait "$app_pid" || app_status=$?
    fi
    app_pid=""
}

stop_app_with_sigterm() {
    kill -TERM "$app_pid"
    wait_for_app_exit
    expect_same "the app ends with exit status 0 on SIGTERM" "$app_status" 0
}

# plugin_state FILE: the plug-in state a settings file holds.
plugin_state() {
    python3 -c 'import sys, xml.etree.ElementTree as t
print(next((v.get("val") for v in t.parse(sys.argv[1]).getroot() if v.get("name") == "pluginState"), ""))' "$1"
}
