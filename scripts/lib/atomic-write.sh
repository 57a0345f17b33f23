# Sourced by the scripts that write files: atomic_write FILE < DATA writes its
# standard input into FILE whole or not at all, as q9r-host and the Python
# tools' atomic_file.py do. The data goes into a new temporary file in FILE's
# folder, which is flushed to the disk and then renamed over FILE. When any
# step fails it says why on standard error and returns 1, the temporary file is
# removed and a FILE that was there keeps its old contents.
# A FILE that is a symbolic link stays one: the file it points to is replaced.
# A device or a pipe (/dev/stdout) would itself be replaced by the rename, so it
# is written in place, the write checked.
atomic_write() {
    if [[ $# -ne 1 || -z "$1" ]]; then
        echo "usage: atomic_write FILE < DATA" >&2
        return 2
    fi
    local target
    target=$(readlink -m -- "$1") || { echo "atomic_write: cannot resolve $1" >&2; return 1; }
    if [[ -e "$target" && ! -f "$target" ]]; then
        cat >"$target" || { echo "atomic_write: cannot write $1" >&2; return 1; }
        return 0
    fi
    # A subshell of its own, so that its exit trap removes the temporary file on
    # any failure (or interruption) without touching the caller's traps.
    (
        temporary=""
        trap '[[ -n "$temporary" ]] && rm -f -- "$temporary"' EXIT
        fail() {
            echo "atomic_write: cannot write $1: $2" >&2
            exit 1
        }
        folder=$(dirname -- "$target")
        [[ -d "$folder" ]] || fail "$1" "no folder $folder"
        temporary=$(mktemp -- "$folder/.$(basename -- "$target").XXXXXX") || fail "$1" "cannot create a file in $folder"
        cat >"$temporary" || fail "$1" "writing the data failed"
        # mktemp makes the file private; give it the old file's permissions, or
        # those a new file gets.
        if [[ -e "$target" ]]; then
            chmod --reference="$target" -- "$temporary" || fail "$1" "cannot set its permissions"
        else
            chmod "$(printf '%o' $((0666 & ~$(umask))))" -- "$temporary" || fail "$1" "cannot set its permissions"
        fi
        sync -- "$temporary" || fail "$1" "cannot flush it to the disk"
        mv -f -T -- "$temporary" "$target" || fail "$1" "cannot rename the temporary file over it"
        temporary=""
    )
}
