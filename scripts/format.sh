#!/usr/bin/env bash
# Formats every C++ file the repository tracks with the project's .clang-format.
#
# Usage: scripts/format.sh          rewrites the files in place
#        scripts/format.sh --check  changes nothing; lists the files that differ
#                                   and exits non-zero when there are any
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null || { echo "format: $clang_format not found (scripts/install-deps.sh installs it)" >&2; exit 2; }

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.inl')

if [[ "${1:-}" != "--check" ]]; then
    "$clang_format" -i -- "${files[@]}"
    exit 0
fi

differing=()
for f in "${files[@]}"; do
    "$clang_format" --dry-run --Werror -- "$f" >/dev/null 2>&1 || differing+=("$f")
done
if ((${#differing[@]} > 0)); then
    echo "format: these files differ from .clang-format (run scripts/format.sh):" >&2
    printf '    %s\n' "${differing[@]}" >&2
    exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
