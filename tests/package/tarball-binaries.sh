#!/usr/bin/env bash
# The release tarball's ELF files, packed from this build tree for its
# architecture: each needs only libraries that every current distribution
# ships under the same soname, asks for no newer glibc or libstdc++ than
# Ubuntu 22.04 has, and the plug-ins export exactly their entry points.
# Usage: tarball-binaries.sh PATH/TO/pack-tarball.sh PATH/TO/cmake BUILD-DIR TARBALL-FILES-DIR TARBALL-NAME
set -uo pipefail
pack="$1"
cmake="$2"
build_dir="$3"
files_dir="$4"
name="$5"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"
source "$(dirname "$0")/unpacked-tarball.sh"
source "$(dirname "$0")/portable-elf.sh"

unpack_tarball "$pack" "$cmake" "$build_dir" "$files_dir" "$name" "$work"
cd "$unpacked" || give_up "cannot enter $unpacked"
elf_files=$(find . -type f -exec sh -c 'head -c 4 "$1" | grep -q "ELF"' sh {} \; -print | sed 's|^\./||' | sort)
expect_same "the tarball's ELF files" "$(echo $elf_files)" \
    "Q9R.lv2/libQ9R.so Q9R.vst3/Contents/${name##*-linux-}-linux/Q9R.so q9r q9r-host"
for file in $elf_files; do
    check_portable_binary "$file" "$file"
done
check_exports "the VST3" Q9R.vst3/Contents/*-linux/Q9R.so "GetPluginFactory ModuleEntry ModuleExit"
check_exports "the LV2" Q9R.lv2/libQ9R.so "lv2_descriptor lv2ui_descriptor"
finish_checks
