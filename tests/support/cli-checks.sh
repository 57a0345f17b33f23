# Sourced by the shell test scripts: each check prints one "ok:" or "FAIL:"
# line and is counted; finish_checks prints "N passed, N failed" and fails the
# script when any check did. A check of a script's own shape ends in pass or
# fail; give_up ends the script when nothing more can be checked.
failures=0
checks=0

# pass DESCRIPTION: a check passed.
pass() {
    checks=$((checks + 1))
    echo "ok: $*"
}

# fail MESSAGE: a check failed.
fail() {
    checks=$((checks + 1)); failures=$((failures + 1))
    echo "FAIL: $*"
}

# give_up MESSAGE: a failure that leaves nothing more to check; ends the script
# with the count so far.
give_up() {
    fail "$@"
    finish_checks
    exit 1
}

# check DESCRIPTION COMMAND...: passes when the command succeeds.
check() {
    local description="$1"; shift
    if "$@"; then pass "$description"; else fail "$description"; fi
}

# expect_near DESCRIPTION ACTUAL EXPECTED TOLERANCE: two numbers differ by at
# most the tolerance (an empty number fails).
expect_near() {
    if [[ -n "$2" && -n "$3" ]] \
        && awk -v a="$2" -v b="$3" -v t="$4" 'BEGIN { d = a - b; exit !(d <= t && -d <= t) }'; then
        pass "$1: $2, expected $3 within $4"
    else
        fail "$1: '$2', expected '$3' within $4"
    fi
}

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

# finish_checks: the count; fails when any check failed or none ran.
finish_checks() {
    echo "$((checks - failures)) passed, $failures failed"
    [[ $failures -eq 0 && $checks -gt 0 ]]
}
