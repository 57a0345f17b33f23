# Sourced by the command-line test scripts: each check prints one "ok:" or
# "FAIL:" line and is counted; finish_checks prints "N passed, N failed" and
# fails the script when any check did. A script may count checks of its own
# shape with `checks` and `failures`.
failures=0
checks=0

# expect_failure DESCRIPTION MESSAGE-PATTERN COMMAND...: the command refuses,
# exiting 1 or 2 (never 0, never a crash) with a message matching the pattern.
expect_failure() {
    local description="$1" pattern="$2"; shift 2
    local output status=0
    checks=$((checks + 1))
    output=$("$@" 2>&1) || status=$?
    if ((status != 1 && status != 2)); then
        echo "FAIL: $description: exited $status: $output"; failures=$((failures + 1))
    elif ! grep -q -- "$pattern" <<<"$output"; then
        echo "FAIL: $description: no '$pattern' in: $output"; failures=$((failures + 1))
    else
        echo "ok: $description"
    fi
}

# expect_output DESCRIPTION MESSAGE-PATTERN COMMAND...: the command succeeds
# and prints something matching the pattern.
expect_output() {
    local description="$1" pattern="$2"; shift 2
    local output
    checks=$((checks + 1))
    if ! output=$("$@" 2>&1); then
        echo "FAIL: $description: failed: $output"; failures=$((failures + 1))
    elif ! grep -q -- "$pattern" <<<"$output"; then
        echo "FAIL: $description: no '$pattern' in: $output"; failures=$((failures + 1))
    else
        echo "ok: $description"
    fi
}

# expect_same DESCRIPTION ACTUAL EXPECTED: two non-empty texts are equal.
expect_same() {
    checks=$((checks + 1))
    if [[ -n "$3" && "$2" == "$3" ]]; then
        echo "ok: $1"
    else
        echo "FAIL: $1: '$2' is not '$3'"; failures=$((failures + 1))
    fi
}

finish_checks() {
    echo "$((checks - failures)) passed, $failures failed"
    [[ $failures -eq 0 ]]
}
