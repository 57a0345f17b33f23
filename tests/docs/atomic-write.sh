#!/usr/bin/env bash
# The scripts' two writers, atomic_write (scripts/lib/atomic-write.sh, for the
# shell scripts) and atomic_file.py (scripts/lib, for the Python ones), each
# run as WRITER FILE < DATA through one table of cases: a new file, a file
# replaced with its permissions kept, a symbolic link kept, and the failures
# (a full device, a full disk, a folder the user may not write to, a missing
# folder), each of which exits non-zero with a message, leaves the old file
# whole and no temporary file beside it.
# Usage: atomic-write.sh
set -uo pipefail
lib="$(cd "$(dirname "$0")/../../scripts/lib" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"
python=$(command -v python3) || { echo "FAIL: no python3 (scripts/install-deps.sh installs it)"; exit 1; }

shell_writer() { bash -c 'source "$1/atomic-write.sh" && atomic_write "$2"' _ "$lib" "$1"; }
python_writer() { "$python" "$lib/atomic_file.py" "$1"; }

# limited COMMAND...: the command on a full disk (writes beyond the file size
# limit fail, the signal ignored); its messages go through a pipe, which the
# limit does not apply to.
limited() { (trap '' XFSZ; ulimit -f 0; "$@"); }

# What a folder holds, its hidden files included.
contents() { LC_ALL=C ls -A "$1" | paste -sd' '; }

# expect_refused DESCRIPTION FOLDER FILE PATTERN COMMAND...: the command fails
# with a message matching PATTERN, FILE keeps "old" and FOLDER holds only it.
expect_refused() {
    local description="$1" folder="$2" file="$3" pattern="$4"; shift 4
    local error
    checks=$((checks + 1))
    if error=$("$@" 2>&1 <<<"new"); then
        echo "FAIL: $description: exited 0"; failures=$((failures + 1))
    elif [[ "$(cat "$folder/$file")" != old || "$(contents "$folder")" != "$file" ]]; then
        echo "FAIL: $description: the old file changed or a file was left: $(contents "$folder")"
        failures=$((failures + 1))
    elif ! grep -q -- "$pattern" <<<"$error"; then
        echo "FAIL: $description: no '$pattern' in: $error"; failures=$((failures + 1))
    else
        echo "ok: $description"
    fi
}

# As root, permissions do not stop writes: the unwritable folder is tried as
# an unprivileged user, who may read the writers and enter the scratch folder.
chmod 711 "$work"
as_user=()
if [[ $(id -u) == 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

for writer in shell_writer python_writer; do
    dir="$work/$writer"
    mkdir -p "$dir/new" "$dir/replace" "$dir/link" "$dir/full" "$dir/locked"

    "$writer" "$dir/new/page.md" <<<"first"
    expect_same "$writer: a new file, with the permissions a new file gets" \
        "$(cat "$dir/new/page.md") $(stat -c %a "$dir/new/page.md") $(contents "$dir/new")" \
        "first $(printf '%o' $((0666 & ~$(umask)))) page.md"

    printf 'old\n' >"$dir/replace/page.md"
    chmod 640 "$dir/replace/page.md"
    "$writer" "$dir/replace/page.md" <<<"new"
    expect_same "$writer: a file replaced keeps its permissions, nothing left beside it" \
        "$(cat "$dir/replace/page.md") $(stat -c %a "$dir/replace/page.md") $(contents "$dir/replace")" \
        "new 640 page.md"

    printf 'old\n' >"$dir/link/target.md"
    ln -s target.md "$dir/link/page.md"
    "$writer" "$dir/link/page.md" <<<"new"
    expect_same "$writer: a symbolic link stays and its file is replaced" \
        "$(readlink "$dir/link/page.md") $(cat "$dir/link/target.md") $(contents "$dir/link")" \
        "target.md new page.md target.md"

    expect_failure "$writer: to a full device" "cannot write /dev/full" "$writer" /dev/full <<<"data"
    expect_same "$writer: /dev/full stays a device" "$(stat -c %F /dev/full)" "character special file"

    printf 'old\n' >"$dir/full/page.md"
    expect_refused "$writer: a full disk" "$dir/full" page.md "File too large" limited "$writer" "$dir/full/page.md"

    printf 'old\n' >"$dir/locked/page.md"
    chmod 755 "$dir" "$dir/locked"
    [[ ${#as_user[@]} -eq 0 ]] && chmod 555 "$dir/locked"
    expect_refused "$writer: a folder the user may not write to" "$dir/locked" page.md "ermission denied" \
        "${as_user[@]}" bash -c "$(declare -f "$writer"); python=$(printf %q "$python") lib=$(printf %q "$lib"); $writer \"\$1\"" _ \
        "$dir/locked/page.md"
    chmod 755 "$dir/locked"

    expect_failure "$writer: into a missing folder" "cannot write $dir/missing/page.md" \
        "$writer" "$dir/missing/page.md" <<<"data"
done

finish_checks
