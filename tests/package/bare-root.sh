#!/usr/bin/env bash
# The release tarball's binaries in a bare root: a folder that holds only the
# libraries every current distribution ships under the same soname (and what
# those need themselves), copied from this machine, the X libraries JUCE
# opens, and no font at all. There the tarball's host tool loads its VST3 and
# its LV2, and both render bit for bit what the release build renders outside
# it; the tarball's LV2 library instantiates for a host that offers urid:map
# alone; and the editor's picture is the release build's outside, where the
# system's fonts are installed: its text comes from the typeface the plug-in
# carries.
#
# Runs under chroot, as root, or in a user namespace of its own (unshare -r)
# otherwise. Needs a display (the tests run under xvfb-run); the X server is
# reached through its abstract socket, which a chroot does not hide.
# Usage: bare-root.sh PATH/TO/pack-tarball.sh PATH/TO/cmake BUILD-DIR TARBALL-FILES-DIR TARBALL-NAME
#                     Q9R-HOST VST3-BUNDLE LV2-BUNDLE LV2-INSTANCE-TESTS
# The last four are the release build's; the instance tests open the LV2
# library at LV2-BUNDLE's path, where the root holds the tarball's.
set -uo pipefail
pack="$1"
cmake="$2"
build_dir="$3"
files_dir="$4"
name="$5"
build_host="$6"
build_vst3="$7"
build_lv2="$8"
lv2_instance_tests="$9"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"
source "$(dirname "$0")/unpacked-tarball.sh"

unpack_tarball "$pack" "$cmake" "$build_dir" "$files_dir" "$name" "$work"

root="$work/root"
mkdir -p "$root/tmp" "$root/home/user/.lv2" "$root/dev"
# The same merged /usr layout as this machine's, so the loader's and the
# libraries' symbolic links lead where they lead here.
for top in lib lib32 lib64 bin sbin; do
    if [[ -L "/$top" ]]; then
        mkdir -p "$root/$(readlink "/$top")"
        ln -s "$(readlink "/$top")" "$root/$top"
    fi
done
chmod 1777 "$root/tmp"
: >"$root/dev/null"

# copy_in FILE...: each file (a symlink with its target) into the root at its
# own path.
copy_in() {
    local file
    for file in "$@"; do
        mkdir -p "$root$(dirname "$file")"
        cp -a "$file" "$root$file"
        if [[ -L "$file" ]]; then copy_in "$(readlink -f "$file")"; fi
    done
}
# copy_libraries_of ELF...: the libraries each one needs, as this machine's
# loader finds them, and the loader itself.
copy_libraries_of() {
    local library
    for library in $(ldd "$@" | awk '/=> \// { print $3 } /^\t\/.*ld-linux/ { print $1 }' | sort -u); do
        [[ -e "$root$library" ]] || copy_in "$library"
    done
}

# The tarball's binaries in /opt/q9r, and its LV2 bundle also where the
# instance tests look for the build's.
host=/opt/q9r/q9r-host
vst3=/opt/q9r/Q9R.vst3
lv2=/opt/q9r/Q9R.lv2
mkdir -p "$root/opt/q9r" "$root$(dirname "$build_lv2")"
cp -a "$unpacked/q9r-host" "$unpacked/Q9R.vst3" "$unpacked/Q9R.lv2" "$root/opt/q9r/"
cp -a "$unpacked/Q9R.lv2" "$root$build_lv2"
copy_in "$lv2_instance_tests"
shopt -s nullglob
binaries=("$unpacked/q9r-host" "$lv2_instance_tests" "$unpacked"/Q9R.vst3/Contents/*/*.so "$unpacked"/Q9R.lv2/*.so)
copy_libraries_of "${binaries[@]}"
# The X libraries JUCE and the editor open at run time.
x_libraries=()
for soname in libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrandr.so.2 libxcb.so.1; do
    x_libraries+=("$(ldconfig -p | awk -v name="$soname" '$1 == name && /x86-64|AArch64/ { print $NF; exit }')")
done
copy_in "${x_libraries[@]}"
copy_libraries_of "${x_libraries[@]}"

# What the root holds is what the shipped binaries may need, and no font.
for library in $(cd "$root" && find . -name '*.so.*' -o -name 'ld-linux*' | sed 's|^\.||' | sort); do
    echo "in the root: $library"
done
fonts=$(cd "$root" && find . -iname '*.ttf' -o -iname '*.otf' -o -iname '*.pfb' -o -iname '*.pcf*' | head -n 1)
expect_same "the root holds no font file" "${fonts:-none}" "none"

chroot=$(command -v chroot || echo /usr/sbin/chroot)
in_root() {
    local runner=("$chroot" "$root")
    [[ $(id -u) -eq 0 ]] || runner=("$(command -v unshare)" -r "$chroot" "$root")
    env -i HOME=/home/user DISPLAY="${DISPLAY:-}" XAUTHORITY="${XAUTHORITY:-}" "${runner[@]}" "$@"
}
if [[ -n "${XAUTHORITY:-}" && -f "$XAUTHORITY" ]]; then copy_in "$XAUTHORITY"; fi
expect_output "the host tool runs in the root" "q9r-host" in_root "$host" --version

# render NAME PLUG-IN BUILD-PLUG-IN ARGS...: the tarball's plug-in rendering
# in the root, the build's outside.
render_both() {
    local name="$1" plugin="$2" build_plugin="$3"; shift 3
    local settings=(--sine 1000,-6 --seconds 0.5 "$@")
    in_root "$host" render "$plugin" "${settings[@]}" --out "/tmp/$name.wav" >"$work/$name-root.log" 2>&1
    HOME="$work/home" "$build_host" render "$build_plugin" "${settings[@]}" --out "$work/$name.wav" >"$work/$name.log" 2>&1
    if [[ -s "$work/$name.wav" ]] && cmp -s "$root/tmp/$name.wav" "$work/$name.wav"; then
        pass "$name renders the same bits in the root"
    else
        cat "$work/$name-root.log"
        fail "$name renders other bits in the root, or none"
    fi
}
mkdir -p "$work/home/.lv2"
render_both "the VST3" "$vst3" "$build_vst3" --set Ratio=4 --set Threshold=-20
render_both "the VST3 at 4x" "$vst3" "$build_vst3" --set Ratio=8 --set "Oversampling x4=On" --set "A/R Select=Fixed"
render_both "the LV2" "$lv2" "$build_lv2" --set Ratio=4 --set Threshold=-20

expect_output "the LV2 instantiates for hosts that offer urid:map alone" "PASSED" \
    in_root "$lv2_instance_tests" --gtest_filter='Lv2Instantiate.*:Hosts/Lv2BlockLength.*'

# The editor in the root, with no font installed, against the editor outside.
settings=(--set Ratio=4 --set Threshold=-5 --set "Oversampling x4=On" --sine 1000,-6 --seconds 1)
in_root "$host" snapshot "$vst3" "${settings[@]}" --out /tmp/editor.png >"$work/snapshot-root.log" 2>&1
HOME="$work/home" "$build_host" snapshot "$build_vst3" "${settings[@]}" --out "$work/editor.png" >"$work/snapshot.log" 2>&1
if [[ -s "$work/editor.png" ]] && cmp -s "$root/tmp/editor.png" "$work/editor.png"; then
    pass "the editor draws the same picture in the root, with no font installed"
else
    cat "$work/snapshot-root.log" "$work/snapshot.log"
    fail "the editor's picture in the root differs from the one outside"
    [[ -n "${Q9R_KEEP_PICTURES:-}" ]] && cp "$root/tmp/editor.png" "$Q9R_KEEP_PICTURES/editor-in-bare-root.png"
fi
finish_checks
