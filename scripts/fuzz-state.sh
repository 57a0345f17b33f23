#!/usr/bin/env bash
# Runs a longer fuzz campaign on the saved-state loader: MINUTES of mutated
# state blocks from fresh seeds, in the AddressSanitizer and
# UndefinedBehaviorSanitizer build (build-asan). Every load runs under a
# one-second watchdog; the input of any load that hangs, crashes or leaves a
# parameter out of range is saved into FOLDER (default: fuzz-failures).
#
# Usage: scripts/fuzz-state.sh MINUTES [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+$ || "$1" -eq 0 ]]; then
    echo "usage: $0 MINUTES [FOLDER]" >&2
    exit 2
fi

minutes=$1
failures=$(realpath -m "${2:-fuzz-failures}")
mkdir -p "$failures"

scripts/install-deps.sh tests
source scripts/lib/juce-dir.sh

cmake --preset asan -DQ9R_BUILD_TESTS=ON >/dev/null
cmake --build --preset asan --target q9r_processor_tests

end=$((SECONDS + minutes * 60))
loads=0
runs=0
failed_runs=0

# One run goes on with fresh seeds until the time is up, or ends at the first
# failure; the next run then starts from another fresh seed.
while ((SECONDS < end)); do
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    log=$(mktemp)
    status=0
    Q9R_FUZZ_SEED=$seed Q9R_FUZZ_SECONDS=$((end - SECONDS)) Q9R_FUZZ_FAILURES="$failures" \
        Q9R_FUZZ_LOAD_LIMIT_MS=1000 \
        ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        build-asan/tests/processor/q9r_processor_tests --gtest_filter=SavedState.SurvivesMutatedBlocks \
        >"$log" 2>&1 || status=$?
    runs=$((runs + 1))
    if [[ $status -ne 0 ]]; then
        failed_runs=$((failed_runs + 1))
        echo "Run from seed $seed failed (status $status):"
        grep -E "Saved the input|ERROR|runtime error|Failure|hang|seed" "$log" | head -20 || true
    fi
    completed=$(sed -n 's/^\([0-9]*\) loads, seeds.*/\1/p' "$log")
    loads=$((loads + ${completed:-0}))
    rm -f "$log"
done

echo "$runs runs, $loads loads completed, $failed_runs failing runs; failing inputs in $failures:"
ls -1 "$failures"
[[ $failed_runs -eq 0 ]]
