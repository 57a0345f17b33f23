#!/usr/bin/env bash
# Sets Q9R up for the user who runs it, on a Debian 12 machine: installs the
# Debian packages that building and running Q9R need (scripts/install-deps.sh,
# through sudo unless run as root), fetches JUCE into ~/.cache/q9r, builds the
# plug-in, the host tool and the app in build/, and installs for this user
# only:
#   ~/.vst3/Q9R.vst3, its factory presets in ~/.vst3/presets/Tolvenmark/Q9R,
#   ~/.lv2/Q9R.lv2 and its preset bundle ~/.lv2/Q9R-presets.lv2,
#   ~/.local/bin/q9r-host and ~/.local/bin/q9r, the app, with their manual
#   pages in ~/.local/share/man/man1,
#   the app's menu entry, icons and AppStream metadata in ~/.local/share (or
#   XDG_DATA_HOME): applications, icons/hicolor, metainfo.
# Then it shows the installed bundles as hosts see them. Nothing else is
# written outside the checkout.
#
# Run it as yourself (it asks sudo for the packages only), or as root, which
# sets Q9R up for root.
#
# Environment: Q9R_JUCE_DIR=/path/to/JUCE builds with a JUCE of your own.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/checkout-owner.sh
require_checkout_owner "scripts/setup.sh"

scripts/install-deps.sh
source scripts/lib/juce-dir.sh

build_dir=build
cmake --preset release >/dev/null
cmake --build --preset release --target Q9R_VST3 Q9R_LV2 q9r-host q9r_app q9r_presets q9r_manual q9r_app_files

# The same install rules a package uses, staged and then copied into the
# user's folders.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for component in plugin presets lv2 tool manual app; do
    cmake --install "$build_dir" --component "$component" --prefix "$stage" >/dev/null
done

# replace_folder SOURCE TARGET: TARGET becomes a copy of SOURCE, copied beside
# it first, so a failed copy leaves the installed one as it was.
replace_folder() {
    local incoming="$2.incoming"
    rm -rf "$incoming"
    cp -R "$1" "$incoming"
    rm -rf "$2"
    mv "$incoming" "$2"
}

vst3_dir="$HOME/.vst3"
preset_dir="$vst3_dir/presets/Tolvenmark/Q9R"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
man_dir="$HOME/.local/share/man/man1"
# Where the desktop reads the user's menu entries, icons and metadata.
data_dir="$HOME/.local/share"
[[ "${XDG_DATA_HOME:-}" == /* ]] && data_dir="$XDG_DATA_HOME"
mkdir -p "$vst3_dir" "$preset_dir" "$lv2_dir" "$bin_dir" "$man_dir" "$data_dir/applications"
replace_folder "$stage/lib/vst3/Q9R.vst3" "$vst3_dir/Q9R.vst3"
cp "$stage/share/vst3/presets/Tolvenmark/Q9R/"*.vstpreset "$preset_dir/"
for bundle in Q9R.lv2 Q9R-presets.lv2; do
    replace_folder "$stage/lib/lv2/$bundle" "$lv2_dir/$bundle"
done
install -m 755 "$stage/bin/q9r-host" "$bin_dir/q9r-host"
install -m 644 "$stage/share/man/man1/q9r-host.1.gz" "$man_dir/q9r-host.1.gz"
install -m 755 "$stage/bin/q9r" "$bin_dir/q9r"
install -m 644 "$stage/share/man/man1/q9r.1.gz" "$man_dir/q9r.1.gz"
for file in "$stage"/share/icons/hicolor/*/apps/* "$stage"/share/metainfo/*; do
    install -D -m 644 "$file" "$data_dir/${file#"$stage/share/"}"
done
# The menu entry runs the app by its full path, which need not be on the PATH
# the desktop starts with (root's is without it): quoted as the desktop entry
# format asks, each backslash doubled as in any string value. Written
# beside the old entry and renamed over it.
exec_value=$(printf '%s\n' "$bin_dir/q9r" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')
for staged_entry in "$stage"/share/applications/*.desktop; do
    entry="$data_dir/applications/${staged_entry##*/}"
    while IFS= read -r line; do
        if [[ "$line" == Exec=* ]]; then printf 'Exec="%s"\n' "$exec_value"; else printf '%s\n' "$line"; fi
    done <"$staged_entry" >"$entry.new"
    chmod 644 "$entry.new"
    mv -f "$entry.new" "$entry"
done

echo
echo "Installed for $(id -un):"
echo "  $vst3_dir/Q9R.vst3 and its factory presets in $preset_dir"
echo "  $lv2_dir/Q9R.lv2 and its presets in $lv2_dir/Q9R-presets.lv2"
echo "  $bin_dir/q9r-host and $bin_dir/q9r, the app, with their manual pages in $man_dir"
echo "  the app's menu entry Q9R, its icon and metadata in $data_dir"
echo

echo "== What an LV2 host sees =="
# The plug-in's name, class and maker, and the presets it lists by name.
lv2info urn:tolvenmark:q9r | sed -n '1,5p; /^\tPresets:/,/^$/p'
echo

host="$bin_dir/q9r-host"
echo "== What a VST3 host sees =="
"$host" describe "$vst3_dir/Q9R.vst3"
echo
echo "== 1 kHz sines 20 dB apart through the compressor (ratio 4, threshold -20 dB) =="
for level in -26 -6; do
    echo "-- sine peak $level dBFS"
    "$host" render "$vst3_dir/Q9R.vst3" --sine "1000,$level" --seconds 2 \
        --set "Ratio=4" --set "Threshold=-20" --out "$build_dir/demo-sine$level.wav"
done
echo "-- sine peak -6 dBFS through the LV2 installed in $lv2_dir (the same levels)"
"$host" render urn:tolvenmark:q9r --sine "1000,-6" --seconds 2 \
    --set "Ratio=4" --set "Threshold=-20" --out "$build_dir/demo-lv2-sine-6.wav"

case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *)
        echo
        echo "$bin_dir is not on your PATH in this shell. A new login adds it on Debian"
        echo "for a normal user; as root, or until then, run:"
        echo "  export PATH=\"\$HOME/.local/bin:\$PATH\""
        ;;
esac
