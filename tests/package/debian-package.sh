#!/usr/bin/env bash
# The Debian package, packed from this build tree: it is for ARCH, its
# libraries are ELF files of that architecture exporting only their entry
# points, lintian finds no errors, apt resolves its dependencies on this
# machine, and installed into a scratch root with dpkg's own
# --instdir/--admindir (never into the system) its q9r-host renders through
# its bundle and loads every preset it ships, and lilv finds its LV2 bundle
# and lists as many LV2 presets as there are VST3 presets, and the app q9r
# runs; its menu entry and AppStream metadata pass their validators without a
# warning, and every file is where docs/packaging.md's table puts it; removing
# it from that root leaves none of its files behind.
# Usage: debian-package.sh PATH/TO/cpack BUILD-DIR ARCH [EMULATOR...]
# ARCH is Debian's name (amd64, arm64); a cross-built package's q9r-host runs
# under EMULATOR.
set -euo pipefail
cpack="$1"
build_dir="$2"
arch="$3"
emulator=("${@:4}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"

(cd "$build_dir" && "$cpack" --config CPackConfig.cmake -B "$work/out" >"$work/cpack.log") \
    || { cat "$work/cpack.log"; give_up "cpack could not pack the build"; }
deb=$(ls "$work"/out/q9r_*-1_"$arch".deb) || give_up "cpack wrote no package for $arch"
pass "packed $(basename "$deb")"

echo "== built for $arch =="
case "$arch" in
    amd64) vst3_folder=x86_64-linux machine="X86-64" triplet=x86_64-linux-gnu ;;
    arm64) vst3_folder=aarch64-linux machine="AArch64" triplet=aarch64-linux-gnu ;;
    *) give_up "no checks for the architecture $arch" ;;
esac
expect_same "the package's architecture" "$(dpkg-deb -f "$deb" Architecture)" "$arch"
dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -E "\.so$|bin/" | tee "$work/binaries"
check "the package holds the VST3 library" grep -qx "./usr/lib/vst3/Q9R.vst3/Contents/$vst3_folder/Q9R.so" "$work/binaries"
check "the package holds the LV2 library" grep -qx "./usr/lib/lv2/Q9R.lv2/libQ9R.so" "$work/binaries"
dpkg-deb -x "$deb" "$work/contents"
binaries=(usr/lib/vst3/Q9R.vst3/Contents/$vst3_folder/Q9R.so usr/lib/lv2/Q9R.lv2/libQ9R.so usr/bin/q9r-host usr/bin/q9r)
for binary in "${binaries[@]}"; do
    if readelf -h "$work/contents/$binary" | grep -q "Machine: *.*$machine"; then
        pass "$binary is an $machine ELF file"
    else
        readelf -h "$work/contents/$binary"
        fail "$binary is not an $machine ELF file"
    fi
done

echo "== every binary loads on any current distribution =="
source "$(dirname "$0")/portable-elf.sh"
for binary in "${binaries[@]}"; do
    check_portable_binary "$binary" "$work/contents/$binary"
done
check_exports "the VST3" "$work/contents/${binaries[0]}" "GetPluginFactory ModuleEntry ModuleExit"
check_exports "the LV2" "$work/contents/${binaries[1]}" "lv2_descriptor lv2ui_descriptor"

echo "== Depends and Recommends name packages that Debian 12 and 13 and Ubuntu 22.04 and 24.04 all have =="
# The runtime library packages of each release, by the names its archive gives
# them (the same on amd64 and arm64): Debian 13 and Ubuntu 24.04 renamed some
# in the move to a 64-bit time_t.
declare -A release_packages=(
    ["Debian 12"]="libc6 libstdc++6 libgcc-s1 libfreetype6 libfontconfig1 zlib1g libpng16-16 libasound2 libjack-jackd2-0
        libx11-6 libxcb1 libxext6 libxcursor1 libxinerama1 libxrandr2 libxss1"
    ["Debian 13"]="libc6 libstdc++6 libgcc-s1 libfreetype6 libfontconfig1 zlib1g libpng16-16t64 libasound2t64 libjack-jackd2-0
        libx11-6 libxcb1 libxext6 libxcursor1 libxinerama1 libxrandr2 libxss1"
    ["Ubuntu 22.04"]="libc6 libstdc++6 libgcc-s1 libfreetype6 libfontconfig1 zlib1g libpng16-16 libasound2 libjack-jackd2-0
        libx11-6 libxcb1 libxext6 libxcursor1 libxinerama1 libxrandr2 libxss1"
    ["Ubuntu 24.04"]="libc6 libstdc++6 libgcc-s1 libfreetype6 libfontconfig1 zlib1g libpng16-16t64 libasound2t64 libjack-jackd2-0
        libx11-6 libxcb1 libxext6 libxcursor1 libxinerama1 libxrandr2 libxss1"
)
# relations FIELD: one relation a line, each alternative's package name alone.
relations() {
    dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed -e 's/([^)]*)//g' -e 's/:any//g' -e 's/|/ /g' -e 's/^ *//' -e 's/ *$//' | grep -v '^$' || true
}
for field in Depends Recommends; do
    while read -r alternatives; do
        for release in "${!release_packages[@]}"; do
            found=""
            for package in $alternatives; do
                [[ " $(echo ${release_packages[$release]}) " == *" $package "* ]] && found=$package
            done
            if [[ -n "$found" ]]; then
                pass "$field '$alternatives': $release has $found"
            else
                fail "$field '$alternatives': $release has none of them"
            fi
        done
    done < <(relations "$field")
done
# Each library a binary needs comes from a package the Depends name: the
# package that holds it in this machine's folder for the architecture.
for binary in "${binaries[@]}"; do
    while read -r soname; do
        owner=$(dpkg -S "*/$triplet/$soname" 2>/dev/null | head -n 1 | cut -d: -f1)
        if [[ -n "$owner" && " $(relations Depends | tr '\n' ' ') " == *" $owner "* ]]; then
            pass "$soname (needed by $(basename "$binary")) comes with $owner, a dependency"
        else
            fail "$soname (needed by $(basename "$binary")) comes with '${owner:-no package}', which the Depends do not name"
        fi
    done < <(readelf -d -W "$work/contents/$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done

echo "== lintian =="
check "lintian finds no errors" lintian --fail-on error "$deb"

echo "== the app's menu entry and metadata =="
app_id=com.tolvenmark.Q9R
# validated NAME COMMAND...: the validator succeeds and reports nothing (the
# desktop entry's validator exits 0 on a warning) beyond AppStream's infos
# and pedantic notes.
validated() {
    local name="$1" output status=0
    shift
    command -v "$1" >/dev/null || { fail "$name: $1 is not installed (scripts/install-deps.sh package)"; return; }
    output=$("$@" 2>&1) || status=$?
    if ((status == 0)) && ! grep -Eq '^(E|W): |: (error|warning): ' <<<"$output"; then
        pass "$name"
    else
        fail "$name: exited $status: $output"
    fi
}
validated "desktop-file-validate passes the menu entry" \
    desktop-file-validate "$work/contents/usr/share/applications/$app_id.desktop"
validated "appstreamcli passes the metadata and the entry it launches" \
    appstreamcli validate-tree --no-net "$work/contents"
# The PNG's width and height, big-endian in its header, match its folder's name.
expect_same "the PNG icon is 256x256" \
    "$(od -An -tu1 -j16 -N8 "$work/contents/usr/share/icons/hicolor/256x256/apps/$app_id.png" | tr -s ' ' | sed 's/^ //')" \
    "0 0 1 0 0 0 1 0"

echo "== apt resolves the dependencies =="
(cd "$(dirname "$deb")" && apt-get install --simulate "./$(basename "$deb")" >"$work/apt.log" 2>&1) \
    || { cat "$work/apt.log"; give_up "apt cannot install the package"; }
check "apt would install and configure q9r" grep -E "^(Inst|Conf) q9r(:$arch)? " "$work/apt.log"

echo "== install into a scratch root =="
root="$work/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status"
dpkg_root=(dpkg --instdir="$root" --admindir="$admin" --log=/dev/null --force-not-root --path-include="/*")
# The scratch root has none of the dependencies; apt checked them above. Its
# dpkg knows only this machine's architecture until told of the package's.
[[ "$arch" == "$(dpkg --print-architecture)" ]] || "${dpkg_root[@]}" --add-architecture "$arch"
"${dpkg_root[@]}" --force-depends -i "$deb" || give_up "dpkg cannot install the package into the scratch root"

host=("${emulator[@]}" "$root/usr/bin/q9r-host")
bundle="$root/usr/lib/vst3/Q9R.vst3"
expect_output "the installed q9r-host tells its version" "." "${host[@]}" --version
expect_output "the installed q9r tells its version" "^q9r [0-9]" "${emulator[@]}" "$root/usr/bin/q9r" --version
expect_output "the installed q9r-host renders through the installed bundle" "level change" \
    "${host[@]}" render "$bundle" --sine 1000,-6 --seconds 1 --set Ratio=4 --set Threshold=-20

presets=("$root"/usr/share/vst3/presets/Tolvenmark/Q9R/*.vstpreset)
check "at least 6 presets installed (${#presets[@]})" test "${#presets[@]}" -ge 6
for preset in "${presets[@]}"; do
    if "${host[@]}" describe "$bundle" --preset "$preset" >/dev/null; then
        pass "loads $(basename "$preset")"
    else
        fail "cannot load $(basename "$preset")"
    fi
done
for file in manifest.ttl dsp.ttl ui.ttl libQ9R.so; do
    check "the installed LV2 bundle holds $file" test -s "$root/usr/lib/lv2/Q9R.lv2/$file"
done
expect_same "lv2ls lists the installed plug-in" "$(LV2_PATH="$root/usr/lib/lv2" lv2ls)" "urn:tolvenmark:q9r"
# lv2info prints each preset's label on a line of its own below "Presets:".
lv2_presets=$(LV2_PATH="$root/usr/lib/lv2" lv2info urn:tolvenmark:q9r \
    | awk '/^\tPresets:/ { listing = 1; next } listing && $0 == "" { exit } listing { count++ } END { print count + 0 }')
expect_same "LV2 presets lilv lists, as many as VST3 presets" "$lv2_presets" "${#presets[@]}"
for file in share/man/man1/q9r-host.1.gz share/man/man1/q9r.1.gz share/applications/$app_id.desktop \
    share/icons/hicolor/scalable/apps/$app_id.svg share/icons/hicolor/256x256/apps/$app_id.png \
    share/metainfo/$app_id.metainfo.xml share/doc/q9r/copyright share/doc/q9r/changelog.Debian.gz; do
    check "the package installs /usr/$file" test -s "$root/usr/$file"
done

echo "== remove =="
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$' >"$work/files"
check "dpkg purges q9r from the scratch root" "${dpkg_root[@]}" --purge q9r
left=()
while read -r file; do
    if [[ -e "$root$file" || -L "$root$file" ]]; then
        left+=("$file")
    fi
done <"$work/files"
mapfile -t -O "${#left[@]}" left < <(find "$root" -path "$admin" -prune -o -type f -print)
if ((${#left[@]} == 0)); then
    pass "removed $(wc -l <"$work/files") files, none left"
else
    fail "left behind after removal: ${left[*]}"
fi

finish_checks
