#!/usr/bin/env bash
# The installed-layout LV2 bundle in a real LV2 host: jalv runs it on a private
# JACK server with the dummy backend (no sound card) at Ratio 4 and Threshold
# -20 dB, set through the host as LV2 parameters. A probe plays 1 kHz sines
# 20 dB apart through it and measures the settled output levels, which must
# match what the VST3 gives for the same tones and settings (q9r-host), the
# louder tone compressed; again after JACK's blocks grow 8 times longer than
# the block length jalv declared to the plug-in. JACK runs in real time and is not sample-aligned, so
# levels are compared, not samples. jalv 1.6 always offers bufs:boundedBlockLength and a maximum
# block length, and has no option to leave them out: hosts that do are played by the raw-LV2 test
# (Lv2InstanceTest.cpp). Everything started here is stopped here;
# nothing is installed outside a scratch folder.
# Usage: jalv-levels.sh PATH/TO/cmake BUILD-DIR PATH/TO/q9r-jack-level-probe PATH/TO/q9r-host PATH/TO/Q9R.vst3
set -euo pipefail
cmake="$1"
build_dir="$2"
probe="$3"
host="$4"
vst3_bundle="$5"
uri="urn:tolvenmark:q9r"
rate=48000
seconds=3
levels=(-26 -6)
# Settled levels of one processor in two hosts agree to a few thousandths of a
# dB, a little less when a loaded machine makes JACK skip a cycle; a ratio of
# 3.5 instead of 4 moves the loud tone's level by 0.66 dB.
tolerance_db=0.1

work=$(mktemp -d)
jackd_pid=""
jalv_pid=""
stop_all() {
    exec 3>&- 2>/dev/null || true
    if [[ -n "$jalv_pid" ]]; then
        # jalv quits when its standard input closes; a signal if it does not.
        for _ in $(seq 50); do kill -0 "$jalv_pid" 2>/dev/null || break; sleep 0.1; done
        kill "$jalv_pid" 2>/dev/null || true
        wait "$jalv_pid" 2>/dev/null || true
        jalv_pid=""
    fi
    if [[ -n "$jackd_pid" ]]; then
        kill "$jackd_pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$jackd_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$jackd_pid" 2>/dev/null || true
        wait "$jackd_pid" 2>/dev/null || true
        jackd_pid=""
    fi
}
trap 'stop_all; rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"
# die MESSAGE: the run cannot go on; the logs so far, then the count.
die() {
    for log in "$work"/*.log; do
        [[ -s "$log" ]] && { echo "--- $(basename "$log")"; tail -n 30 "$log"; }
    done
    give_up "$@"
}

for tool in jackd jack_wait jack_bufsize jalv; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh installs it)"
done

"$cmake" --install "$build_dir" --component lv2 --prefix "$work/prefix" >/dev/null
export LV2_PATH="$work/prefix/lib/lv2"

# A server of our own, found by name, so no other JACK user is disturbed. On a
# loaded machine a cycle can run late: the long client timeout keeps JACK from
# dropping a client for it, and a glitch barely moves a level measured over a
# second.
export JACK_DEFAULT_SERVER="q9r-test-$$"
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" --timeout 5000 -d dummy -r "$rate" -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait --wait --timeout 10 >/dev/null 2>&1 || die "the JACK server did not start"

# jalv reads commands from its standard input and quits at its end, so it gets
# a pipe that stays open until stop_all closes it. -s: jalv passes parameter
# values to the plug-in only when it runs as a host with a user interface;
# its console has none to show for this plug-in, so nothing opens.
mkfifo "$work/jalv-input"
exec 3<>"$work/jalv-input"
jalv -n q9r -x -s -c ratio=4 -c threshold=-20 "$uri" <"$work/jalv-input" >"$work/jalv.log" 2>&1 3>&- &
jalv_pid=$!

# Two runs: at the block length jalv declared when it created the instance,
# then with JACK's blocks made 8 times longer. jalv keeps the instance, so the
# plug-in gets blocks longer than the host declared and must sound the same.
declared_block=256
long_block=2048
level_list=$(IFS=,; echo "${levels[*]}")
for block in "$declared_block" "$long_block"; do
    if ((block != declared_block)); then
        jack_bufsize "$block" >>"$work/jackd.log" 2>&1 || die "JACK did not take a block length of $block"
    fi
    "$probe" --to q9r:audio_in_1,q9r:audio_in_2 --from q9r:audio_out_1,q9r:audio_out_2 \
        --levels "$level_list" --seconds "$seconds" --measure-seconds 1 --wait-seconds 20 \
        >"$work/probe-$block.log" 2>&1 || die "the probe failed at a block length of $block"
    cat "$work/probe-$block.log"
    grep -q "block $block frames" "$work/probe-$block.log" || die "JACK did not run blocks of $block frames"
    kill -0 "$jalv_pid" 2>/dev/null || die "jalv quit before the measurement"
done
stop_all
# jalv writes its log when it quits.
grep -q "^ratio = 4" "$work/jalv.log" && grep -q "^threshold = -20" "$work/jalv.log" \
    || die "jalv did not take the parameter values"
grep -q "^Block length: $declared_block frames" "$work/jalv.log" \
    || die "jalv did not declare a block length of $declared_block"

declare -A measured
for level in "${levels[@]}"; do
    reference=$("$host" render "$vst3_bundle" --sine "1000,$level" --seconds "$seconds" --rate "$rate" \
        --set Ratio=4 --set Threshold=-20 2>>"$work/q9r-host.log" | sed -n 's/^output RMS \(-\?[0-9.]*\) dBFS.*/\1/p')
    [[ -n "$reference" ]] || die "q9r-host gave no output level for $level dBFS"
    for block in "$declared_block" "$long_block"; do
        line=$(grep "^segment $level.00 output RMS" "$work/probe-$block.log") \
            || die "no measurement for $level dBFS at a block length of $block"
        read -r _ _ _ _ left right _ <<<"$line"
        expect_near "$level dBFS sine, blocks of $block, left: LV2 in jalv against VST3 (dBFS)" \
            "$left" "$reference" "$tolerance_db"
        expect_near "$level dBFS sine, blocks of $block, right: LV2 in jalv against VST3 (dBFS)" \
            "$right" "$reference" "$tolerance_db"
        measured[$level]=$left
    done
done

# The input rises by 20 dB; a ratio of 4 above the threshold lets much less through.
rise=$(awk -v a="${measured[-6]}" -v b="${measured[-26]}" 'BEGIN { printf "%.2f", a - b }')
check "the output rises by $rise dB for 20 dB more input (more than 0, less than 10)" \
    awk -v r="$rise" 'BEGIN { exit !(r > 0 && r < 10) }'

finish_checks
