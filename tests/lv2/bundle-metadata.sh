#!/usr/bin/env bash
# The LV2 bundle and its preset bundle as `cmake --install` lays them out,
# read the way LV2 hosts read them: every Turtle file parses (serdi) and passes
# the LV2 schema (lv2_validate, which exits 0 on a syntax error, hence both);
# lilv finds the plug-in under its URI, files it as a compressor, names its
# maker without the empty web and mail addresses JUCE would write, requires
# urid:map and no other host feature, lists the factory presets by name and no
# unnamed one, and gives each parameter its ID as URI suffix and symbol; each
# preset keeps the URI sessions know it by; the plug-in reads the maximum and
# nominal block lengths from a host's options; the library exports only the
# two LV2 entry points. Everything happens in a
# scratch folder: LV2_PATH points there and nowhere else.
# Usage: bundle-metadata.sh PATH/TO/cmake BUILD-DIR PATH/TO/factory-presets.txt
set -euo pipefail
cmake="$1"
build_dir="$2"
preset_list="$3"
uri="urn:tolvenmark:q9r"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"

for tool in serdi lv2_validate sord_validate lv2info lv2ls nm; do
    command -v "$tool" >/dev/null || give_up "$tool is missing (scripts/install-deps.sh installs it)"
done

"$cmake" --install "$build_dir" --component lv2 --prefix "$work/prefix" >/dev/null
bundle="$work/prefix/lib/lv2/Q9R.lv2"
preset_bundle="$work/prefix/lib/lv2/Q9R-presets.lv2"
ttl_files=("$bundle"/*.ttl "$preset_bundle"/*.ttl)
expect_same "the installed bundle's files" "$(cd "$bundle" && ls | sort | tr '\n' ' ')" \
    "dsp.ttl libQ9R.so manifest.ttl ui.ttl "

# The factory presets' names, in the order of the list the build writes them from.
mapfile -t preset_names < <(grep -v '^#' "$preset_list" | cut -d'|' -f1 | sed 's/[[:space:]]*$//' | grep .)
check "at least 6 presets in $preset_list (${#preset_names[@]})" test "${#preset_names[@]}" -ge 6
expect_same "Turtle files in the installed preset bundle, one a preset and the manifest" \
    "$(ls "$preset_bundle" | grep -c '\.ttl$')" "$((${#preset_names[@]} + 1))"

echo "== Turtle syntax (serdi) =="
for file in "${ttl_files[@]}"; do
    name="$(basename "$(dirname "$file")")/$(basename "$file")"
    if serdi -q "$file" >/dev/null; then pass "$name parses"; else fail "$name does not parse"; fi
done
# The syntax check itself must be able to fail: a truncated file is refused.
head -c 200 "$bundle/dsp.ttl" >"$work/truncated.ttl"
if serdi -q "$work/truncated.ttl" >/dev/null 2>&1; then fail "serdi accepted a truncated file"; else pass "serdi refuses a truncated file"; fi

echo "== LV2 schema (lv2_validate) =="
if lv2_validate "${ttl_files[@]}" >"$work/validate.log" 2>&1 && grep -q "^Found 0 errors" "$work/validate.log"; then
    pass "no schema errors"
else
    cat "$work/validate.log"
    fail "lv2_validate found errors"
fi

# The bundle as hosts see it, with LV2's core description beside it for the
# class names (every LV2 host has it installed).
mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/Q9R.lv2"
ln -s "$preset_bundle" "$work/lv2/Q9R-presets.lv2"
ln -s /usr/lib/lv2/core.lv2 "$work/lv2/core.lv2"
export LV2_PATH="$work/lv2"

echo "== lilv (lv2ls, lv2info) =="
expect_same "lv2ls lists the plug-in alone" "$(lv2ls)" "$uri"
lv2info "$uri" >"$work/info.txt"
expect_line() {
    if grep -qE "$1" "$work/info.txt"; then pass "lv2info: $2"; else fail "lv2info shows no '$1'"; fi
}
expect_no_line() {
    if grep -qE "$1" "$work/info.txt"; then fail "lv2info shows: $(grep -E "$1" "$work/info.txt")"; else pass "$2"; fi
}
expect_line "^\s+Name:\s+Q9R$" "name"
expect_line "^\s+Class:\s+Compressor Plugin$" "class"
expect_line "^\s+Author:\s+Tolvenmark$" "maker"
expect_no_line "Author (Email|Homepage)" "no empty web or mail address resolved to a file"
expect_line "^\s+Binary:\s+file://.*/Q9R.lv2/libQ9R.so$" "library"
# A host must offer urid:map and nothing else: the block-length features are
# optional, so hosts that promise no bounded block length load the plug-in.
# lilv lists a heading's URIs one a line, the first beside the heading.
features_under() {
    awk -v heading="$1:" '/^\t[A-Z][A-Za-z ]*:/ { listing = index($0, "\t" heading) == 1 } listing { print $NF }' \
        "$work/info.txt" | sort | tr '\n' ' '
}
required=$(features_under "Required Features")
if [[ "$required" == "http://lv2plug.in/ns/ext/urid#map " ]]; then
    pass "lv2info: requires urid:map only"
else
    fail "lv2info lists the required features: $required"
fi
optional=$(features_under "Optional Features")
if [[ "$optional" == "http://lv2plug.in/ns/ext/options#options http://lv2plug.in/ns/lv2core#hardRTCapable " ]]; then
    pass "lv2info: opts:options and hardRTCapable optional"
else
    fail "lv2info lists the optional features: $optional"
fi
expect_no_line "boundedBlockLength" "no bounded block length, required or optional"
# lilv prints each preset's label on a line of its own below "Presets:", up
# to an empty line; JUCE's unnamed program would show as a line of blanks.
listed=$(awk '/^\tPresets:/ { listing = 1; next } listing && $0 == "" { exit } listing { sub(/^[ \t]+/, ""); print }' \
    "$work/info.txt" | sort)
expected=$(printf '%s\n' "${preset_names[@]}" | sort)
if [[ "$listed" == "$expected" ]]; then
    pass "lv2info lists the ${#preset_names[@]} factory presets by name, and no other"
else
    fail "lv2info lists the presets:"$'\n'"$listed"$'\n'"not:"$'\n'"$expected"
fi

echo "== preset URIs =="
# Sessions keep a preset by its URI, so these never change: the plug-in URI
# and a slug of the name. Each preset file names its preset, its label and
# its plug-in, and holds the plug-in's state; the manifest lists it.
while read -r slug name; do
    file="$preset_bundle/$slug.ttl"
    preset="<$uri:preset:$slug>"
    triples=$(serdi -q -o ntriples "$file" 2>/dev/null || true)
    manifest=$(serdi -q -o ntriples "$preset_bundle/manifest.ttl")
    if grep -qF "$preset <http://www.w3.org/2000/01/rdf-schema#label> \"$name\" ." <<<"$triples" \
        && grep -qF "$preset <http://lv2plug.in/ns/lv2core#appliesTo> <$uri> ." <<<"$triples" \
        && grep -qF "<$uri:StateString> \"" <<<"$triples" \
        && grep -qF "$preset <http://www.w3.org/2000/01/rdf-schema#seeAlso> <file://$file> ." <<<"$manifest"; then
        pass "$name is $preset"
    else
        fail "no preset $preset labelled '$name' in $slug.ttl and the manifest"
    fi
done <<'PRESETS'
vocal-leveller Vocal Leveller
drum-bus-glue Drum Bus Glue
bass-control Bass Control
parallel-crush Parallel Crush
mastering-touch Mastering Touch
fast-peak-catcher Fast Peak Catcher
PRESETS

echo "== parameters =="
# The property URIs are what LV2 sessions store: the plug-in URI and the
# parameter ID. Each carries the ID as its symbol.
serdi -q -o ntriples "$bundle/dsp.ttl" >"$work/dsp.nt"
for id in ratio threshold attack release arMode outputGain oversamplingX4; do
    if grep -qF "<$uri:$id> <http://lv2plug.in/ns/lv2core#symbol> \"$id\" ." "$work/dsp.nt"; then
        pass "parameter $uri:$id"
    else
        fail "no parameter $uri:$id with symbol $id"
    fi
done
# The block lengths the plug-in reads from a host's options.
for option in maxBlockLength nominalBlockLength; do
    if grep -qF "<$uri> <http://lv2plug.in/ns/ext/options#supportedOption> <http://lv2plug.in/ns/ext/buf-size#$option> ." \
        "$work/dsp.nt"; then
        pass "supports the option bufs:$option"
    else
        fail "bufs:$option is not a supported option"
    fi
done
parameters=$(grep -c "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://lv2plug.in/ns/lv2core#Parameter> \.$" \
    "$work/dsp.nt" || true)
expect_same "parameters dsp.ttl declares" "$parameters" 7

echo "== exported symbols =="
exports=$(nm -D --defined-only "$bundle/libQ9R.so" | awk '{ print $3 }' | sort | tr '\n' ' ')
if [[ "$exports" == "lv2_descriptor lv2ui_descriptor " ]]; then pass "exports $exports"; else fail "exports: $exports"; fi

finish_checks
