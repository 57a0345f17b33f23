#!/usr/bin/env bash
# Packs the release tarball from a build tree: the install rules' components
# (cmake --install, stripped as in the Debian package) staged into a folder
# and laid out as one top folder with install.sh, the README and the licence
# terms, then tar and xz with fixed settings, so the same build tree packs to
# the same bytes. Files get the time of the last commit (or
# SOURCE_DATE_EPOCH), owner and group 0, and normalised permissions.
# The build target q9r_tarball runs it (scripts/build-tarball.sh); so does the
# package test.
#
# Usage: pack-tarball.sh PATH/TO/cmake BUILD-DIR TARBALL-FILES-DIR OUTPUT.tar.xz
# TARBALL-FILES-DIR holds the build's install.sh and README.
set -euo pipefail
export LC_ALL=C
cmake="$1"
build_dir="$2"
files_dir="$3"
output="$4"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
name="$(basename "$output" .tar.xz)"
[[ "$output" == *.tar.xz && -n "$name" ]] || { echo "pack-tarball.sh: $output is not a .tar.xz name" >&2; exit 2; }

if [[ -n "${SOURCE_DATE_EPOCH:-}" ]]; then
    epoch="$SOURCE_DATE_EPOCH"
elif ! epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) || [[ -z "$epoch" ]]; then
    echo "pack-tarball.sh: $source_dir is no git checkout; set SOURCE_DATE_EPOCH to the time the files should carry" >&2
    exit 1
fi
[[ "$epoch" =~ ^[0-9]+$ ]] || { echo "pack-tarball.sh: SOURCE_DATE_EPOCH must be seconds since 1970, not '$epoch'" >&2; exit 1; }

out_dir="$(dirname "$output")"
stage=$(mktemp -d "$out_dir/.tarball-stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT

prefix="$stage/prefix"
for component in plugin lv2 presets tool manual app docs; do
    "$cmake" --install "$build_dir" --component "$component" --prefix "$prefix" --strip >"$stage/install.log" \
        || { cat "$stage/install.log" >&2; exit 1; }
done

top="$stage/$name"
mkdir -p "$top/presets" "$top/desktop"
mv "$prefix/lib/vst3/Q9R.vst3" "$prefix/lib/lv2/Q9R.lv2" "$prefix/lib/lv2/Q9R-presets.lv2" "$top/"
mv "$prefix/share/vst3/presets/Tolvenmark/Q9R/"*.vstpreset "$top/presets/"
mv "$prefix/bin/q9r-host" "$prefix/share/man/man1/q9r-host.1.gz" "$prefix/bin/q9r" "$prefix/share/man/man1/q9r.1.gz" "$top/"
# The app's menu entry, icons and AppStream metadata, which install.sh puts
# back where desktops look for them.
mv "$prefix/share/applications/"*.desktop "$prefix/share/icons/hicolor/"*/apps/* "$prefix/share/metainfo/"*.xml "$top/desktop/"
mv "$prefix/share/doc/q9r/copyright" "$top/"
# The licence text, when the source tree has one at its top.
if [[ -f "$source_dir/LICENSE" ]]; then
    cp "$source_dir/LICENSE" "$top/"
fi
cp "$files_dir/install.sh" "$files_dir/README" "$top/"
chmod 755 "$top/install.sh"

# Only the Debian package's own files stay behind: anything else the install
# rules install would be missing from the tarball.
left=$(cd "$prefix" && find . -type f ! -path ./share/doc/q9r/changelog.Debian.gz ! -path ./share/lintian/overrides/q9r | sort)
if [[ -n "$left" ]]; then
    echo "pack-tarball.sh: the install rules install files the tarball does not place:" >&2
    echo "$left" >&2
    exit 1
fi

# GNU tar with sorted names and fixed times, owners and modes; xz single-threaded
# with fixed settings (its multi-threaded output depends on the thread count).
partial=$(mktemp "$out_dir/.$name.tar.xz.XXXXXX")
trap 'rm -rf "$stage" "$partial"' EXIT
tar --create --format=gnu --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --mode=u=rwX,go=rX --directory="$stage" "$name" \
    | xz -6 --threads=1 --check=crc64 --stdout >"$partial"
chmod 644 "$partial"
mv -f "$partial" "$output"
trap 'rm -rf "$stage"' EXIT
echo "packed $output"
