#!/usr/bin/env bash
# The pages written from templates (docs/*.md from docs/*.md.in) are exactly
# what their template and the committed docs/data give: a number edited by
# hand in a page, a template changed without writing its page again, or data
# committed without its page all fail here. Only the text is written again;
# the figures need matplotlib and are left to scripts/make-docs.sh.
# Usage: generated-pages.sh SOURCE-DIR
set -uo pipefail
docs="$1/docs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"
python=$(command -v python3) || give_up "no python3 (scripts/install-deps.sh installs it)"

shopt -s nullglob
templates=("$docs"/*.md.in)
((${#templates[@]} > 0)) || give_up "no templates in $docs"

pairs=()
for template in "${templates[@]}"; do
    pairs+=("$template" "$work/$(basename "$template" .in)")
done
"$python" "$docs/tools/make_pages.py" "$docs/data" "${pairs[@]}" || give_up "writing the pages from their templates"

for template in "${templates[@]}"; do
    page=$(basename "$template" .in)
    if [[ ! -f "$docs/$page" ]]; then
        fail "docs/$page is missing; run scripts/make-docs.sh"
    elif ! diff -u --label "docs/$page (committed)" --label "docs/$page (from its template and docs/data)" \
        "$docs/$page" "$work/$page"; then
        fail "docs/$page is not what docs/$page.in and docs/data give; edit the template, not the page," \
            "and run scripts/make-docs.sh (Q9R_DOCS_SKIP_BENCHMARKS=1 keeps the benchmark figures)"
    else
        pass "docs/$page"
    fi
done
finish_checks
