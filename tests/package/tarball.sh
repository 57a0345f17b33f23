#!/usr/bin/env bash
# The release tarball, packed from this build tree: packed twice it is the
# same bytes; it holds one top folder with the bundles, the presets, the tool
# and its manual page, the licence terms, the README and install.sh, owned by
# 0/0 and dated alike. install.sh, run with dash in a scratch HOME (with a
# space in its path) and with --system under a scratch prefix: every file
# lands where hosts look (lilv lists the plug-in and its presets, the
# installed q9r-host loads the installed VST3 and every installed preset); a
# second run upgrades a bundle whole; --uninstall leaves the folder as it was
# before, a stranger's plug-in included; a tarball for another architecture,
# an unwritable plug-in folder and a bundle that cannot be copied whole are
# refused and change nothing.
# Usage: tarball.sh PATH/TO/pack-tarball.sh PATH/TO/cmake BUILD-DIR TARBALL-FILES-DIR TARBALL-NAME
set -uo pipefail
pack="$1"
cmake="$2"
build_dir="$3"
files_dir="$4"
name="$5"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
machine="${name##*-linux-}"
work=$(mktemp -d)
# Readable by the unprivileged user the permission checks run as.
chmod 755 "$work"
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/cli-checks.sh"

# expect_true DESCRIPTION COMMAND...: the command succeeds; its output is
# shown when it does not.
expect_true() {
    local description="$1" output
    shift
    if output=$("$@" 2>&1); then pass "$description"; else fail "$description: $output"; fi
}

# expect_unchanged DESCRIPTION AFTER BEFORE: two snapshots are equal; the
# difference is shown when they are not.
expect_unchanged() {
    if [[ "$2" == "$3" ]]; then
        pass "$1"
    else
        diff <(echo "$3") <(echo "$2") | head -20
        fail "$1 (the difference above)"
    fi
}

# snapshot DIR: every entry under DIR with its type and mode, and every file's
# checksum.
snapshot() {
    (cd "$1" && find . -printf '%y %m %p\n' | sort && find . -type f -print0 | sort -z | xargs -0r sha256sum)
}

echo "== packing =="
mkdir "$work/first" "$work/second"
for folder in first second; do
    "$pack" "$cmake" "$build_dir" "$files_dir" "$work/$folder/$name.tar.xz" || { echo "FAIL: packing"; exit 1; }
done
tarball="$work/first/$name.tar.xz"
expect_true "packed twice, the same bytes" cmp "$tarball" "$work/second/$name.tar.xz"
ls -l "$tarball"

preset_count=$(grep -c '^[^#]' "$source_dir/presets/factory-presets.txt")
expected_top="Q9R-presets.lv2 Q9R.lv2 Q9R.vst3 README copyright install.sh presets q9r-host q9r-host.1.gz "
[[ -f "$source_dir/LICENSE" ]] && expected_top="LICENSE $expected_top"
expect_same "one top folder" "$(tar -tf "$tarball" | cut -d/ -f1 | sort -u)" "$name"
expect_same "what the top folder holds" "$(tar -tf "$tarball" | cut -d/ -f2 | grep . | sort -u | tr '\n' ' ')" "$expected_top"
expect_same "the VST3 library for $machine" \
    "$(tar -tf "$tarball" | grep -c "^$name/Q9R.vst3/Contents/$machine-linux/Q9R.so$")" 1
expect_same "the presets" "$(tar -tf "$tarball" | grep -c "^$name/presets/.*\.vstpreset$")" "$preset_count"
expect_same "owner and group 0 throughout" "$(tar --numeric-owner -tvf "$tarball" | awk '{ print $2 }' | sort -u)" "0/0"
expect_same "every entry dated alike" "$(tar --full-time -tvf "$tarball" | awk '{ print $4, $5 }' | sort -u | wc -l)" 1
expect_same "install.sh and q9r-host executable" \
    "$(tar -tvf "$tarball" "$name/install.sh" "$name/q9r-host" | awk '{ print $1 }' | sort -u)" "-rwxr-xr-x"

unpacked="$work/un packed"
mkdir "$unpacked"
tar -xf "$tarball" -C "$unpacked"
dist="$unpacked/$name"
expect_true "install.sh parses under dash" dash -n "$dist/install.sh"
if command -v checkbashisms >/dev/null; then
    expect_true "install.sh has no bashisms" checkbashisms "$dist/install.sh"
else
    echo "(checkbashisms is not installed: not run)"
fi

# installed_where_hosts_look LABEL VST3-DIR LV2-DIR PRESET-DIR BIN-DIR MAN-DIR
# The installed tool runs with a home of its own, outside the folders
# compared before and after.
tool_home="$work/tool home"
mkdir "$tool_home"
installed_where_hosts_look() {
    local label="$1" vst3_dir="$2" lv2_dir="$3" preset_dir="$4" bin_dir="$5" man_dir="$6" home="$tool_home"
    expect_true "$label: the bundles, presets, tool and manual page are the tarball's" bash -c '
        diff -r "$1/Q9R.vst3" "$2/Q9R.vst3" && diff -r "$1/Q9R.lv2" "$3/Q9R.lv2" \
            && diff -r "$1/Q9R-presets.lv2" "$3/Q9R-presets.lv2" && diff -r "$1/presets" "$4" \
            && cmp "$1/q9r-host" "$5/q9r-host" && test -x "$5/q9r-host" && cmp "$1/q9r-host.1.gz" "$6/q9r-host.1.gz"
        ' - "$dist" "$vst3_dir" "$lv2_dir" "$preset_dir" "$bin_dir" "$man_dir"
    expect_true "$label: lilv finds the plug-in" bash -c 'LV2_PATH="$1" lv2ls | grep -qx urn:tolvenmark:q9r' - "$lv2_dir"
    # lv2info prints each preset's label on a line of its own below "Presets:".
    expect_same "$label: lilv lists the presets" "$(LV2_PATH="$lv2_dir" lv2info urn:tolvenmark:q9r \
        | awk '/^\tPresets:/ { listing = 1; next } listing && $0 == "" { exit } listing { count++ } END { print count + 0 }')" \
        "$preset_count"
    expect_output "$label: the installed q9r-host loads the installed VST3" "vendor:   Tolvenmark" \
        env HOME="$home" "$bin_dir/q9r-host" describe "$vst3_dir/Q9R.vst3"
    local preset loaded=0
    for preset in "$preset_dir"/*.vstpreset; do
        HOME="$home" "$bin_dir/q9r-host" describe "$vst3_dir/Q9R.vst3" --preset "$preset" >/dev/null && loaded=$((loaded + 1))
    done
    expect_same "$label: the installed presets load" "$loaded" "$preset_count"
}

# No temporary copy or moved-aside bundle left anywhere under DIR.
no_leftovers() {
    [[ -z "$(find "$1" -name '.*.new-*' -o -name '.*.old-*')" ]]
}

echo "== for one user =="
home="$work/home dir"
mkdir -p "$home/.vst3/Other.vst3"
echo "someone else's plug-in" >"$home/.vst3/Other.vst3/other"
before_install=$(snapshot "$home")
as_user() { env -i PATH="$PATH" HOME="$home" dash "$dist/install.sh" "$@"; }

expect_failure "an unknown option" "unknown option '--frobnicate'" as_user --frobnicate
expect_output "--help" "Usage: ./install.sh" as_user --help
expect_failure "uninstalling what is not installed" "nothing to uninstall" as_user --uninstall
expect_unchanged "refusals change nothing" "$(snapshot "$home")" "$before_install"
expect_output "install" "installed $home/.vst3/Q9R.vst3" as_user
installed_where_hosts_look "per user" "$home/.vst3" "$home/.lv2" "$home/.vst3/presets/Tolvenmark/Q9R" \
    "$home/.local/bin" "$home/.local/share/man/man1"

touch "$home/.vst3/Q9R.vst3/Contents/from-an-older-version" "$home/.lv2/Q9R.lv2/older.ttl"
expect_output "install again" "upgraded $home/.lv2/Q9R.lv2" as_user
expect_true "the upgrade replaced the bundles whole" bash -c '
    diff -r "$1/Q9R.vst3" "$2/.vst3/Q9R.vst3" && diff -r "$1/Q9R.lv2" "$2/.lv2/Q9R.lv2"' - "$dist" "$home"
expect_true "no temporary copies left" no_leftovers "$home"
installed=$(snapshot "$home")

other_machine=x86_64
[[ "$machine" == x86_64 ]] && other_machine=aarch64
cp -R "$dist" "$work/other-machine"
sed -i "s/^machine='$machine'$/machine='$other_machine'/" "$work/other-machine/install.sh"
expect_true "an install.sh for $other_machine made" grep -qx "machine='$other_machine'" "$work/other-machine/install.sh"
expect_failure "a tarball for $other_machine" "this is Q9R for $other_machine Linux" \
    env -i PATH="$PATH" HOME="$home" dash "$work/other-machine/install.sh"
expect_unchanged "the $other_machine tarball changed nothing" "$(snapshot "$home")" "$installed"

expect_output "uninstall" "Q9R is uninstalled" as_user --uninstall
expect_unchanged "uninstalling leaves the folder as it was, the other plug-in in it" "$(snapshot "$home")" "$before_install"

echo "== failures keep the installed version =="
# As an unprivileged user: root writes and reads regardless of permissions.
user_home="$work/user home"
user_dist="$work/user copy"
mkdir "$user_home"
cp -R "$dist" "$user_dist"
chown -R 65534:65534 "$user_home" "$user_dist"
as_nobody() {
    if ((EUID == 0)); then
        setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$PATH" HOME="$user_home" dash "$user_dist/install.sh" "$@"
    else
        env -i PATH="$PATH" HOME="$user_home" dash "$user_dist/install.sh" "$@"
    fi
}
expect_output "install as an unprivileged user" "installed $user_home/.lv2/Q9R.lv2" as_nobody
user_installed=$(snapshot "$user_home")
# DESCRIPTION | MESSAGE | how to break it | how to mend it
cases=(
    "an unwritable LV2 folder|cannot write to $user_home/.lv2|chmod a-w '$user_home/.lv2'|chmod u+w '$user_home/.lv2'"
    "a bundle that cannot be copied whole|cannot copy Q9R.lv2|chmod 000 '$user_dist/Q9R.lv2/libQ9R.so'|chmod 644 '$user_dist/Q9R.lv2/libQ9R.so'"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r description message break mend <<<"$entry"
    eval "$break"
    expect_failure "$description" "$message" as_nobody
    eval "$mend"
    expect_unchanged "$description: the installed version stays whole" "$(snapshot "$user_home")" "$user_installed"
done

echo "== for every user, under a prefix =="
prefix="$work/pre fix"
mkdir "$prefix"
system_home="$work/system home"
mkdir "$system_home"
as_root() { env -i PATH="$PATH" HOME="$system_home" dash "$dist/install.sh" --system --prefix "$prefix" "$@"; }
expect_output "install --system" "installed $prefix/lib/vst3/Q9R.vst3" as_root
installed_where_hosts_look "system" "$prefix/lib/vst3" "$prefix/lib/lv2" "$prefix/share/vst3/presets/Tolvenmark/Q9R" \
    "$prefix/bin" "$prefix/share/man/man1"
expect_true "the manifest is under the prefix" test -s "$prefix/share/q9r/install-manifest"
expect_output "uninstall --system" "Q9R is uninstalled from $prefix" as_root --uninstall
expect_true "uninstalling leaves the prefix empty" bash -c '[[ -z "$(find "$1" -mindepth 1)" ]]' - "$prefix"

finish_checks
