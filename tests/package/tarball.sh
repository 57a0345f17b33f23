#!/usr/bin/env bash
# The release tarball, packed from this build tree: packed twice it is the
# same bytes; it holds one top folder with the bundles, the presets, the tool
# and the app with their manual pages, the app's menu entry, icons and
# metadata, the licence terms, the README and install.sh, owned by 0/0 and
# dated alike. install.sh, run with dash in a scratch HOME (with a space in
# its path) and with --system under a scratch prefix: every file lands where
# hosts and desktops look, and no other (lilv lists the plug-in and its
# presets, the installed q9r-host loads the installed VST3 and every
# installed preset, the menu entry runs the installed q9r by its path and
# passes the validator); the user's XDG_DATA_HOME takes the app's menu entry;
# an icon theme's GTK cache gains the app's icon and loses it again; a second
# run upgrades a bundle whole; --uninstall leaves the folder as it
# was before, a stranger's plug-in included; a tarball for another
# architecture, an unwritable plug-in folder and a bundle that cannot be
# copied whole are refused and change nothing.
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
expected_top="Q9R-presets.lv2 Q9R.lv2 Q9R.vst3 README copyright desktop install.sh presets q9r q9r-host q9r-host.1.gz q9r.1.gz "
[[ -f "$source_dir/LICENSE" ]] && expected_top="LICENSE $expected_top"
expect_same "one top folder" "$(tar -tf "$tarball" | cut -d/ -f1 | sort -u)" "$name"
expect_same "what the top folder holds" "$(tar -tf "$tarball" | cut -d/ -f2 | grep . | sort -u | tr '\n' ' ')" "$expected_top"
expect_same "the VST3 library for $machine" \
    "$(tar -tf "$tarball" | grep -c "^$name/Q9R.vst3/Contents/$machine-linux/Q9R.so$")" 1
expect_same "the presets" "$(tar -tf "$tarball" | grep -c "^$name/presets/.*\.vstpreset$")" "$preset_count"
app_id=com.tolvenmark.Q9R
expect_same "the app's menu entry, icons and metadata" "$(tar -tf "$tarball" "$name/desktop" | grep -v '/$' | sort | tr '\n' ' ')" \
    "$name/desktop/$app_id.desktop $name/desktop/$app_id.metainfo.xml $name/desktop/$app_id.png $name/desktop/$app_id.svg "
expect_same "owner and group 0 throughout" "$(tar --numeric-owner -tvf "$tarball" | awk '{ print $2 }' | sort -u)" "0/0"
expect_same "every entry dated alike" "$(tar --full-time -tvf "$tarball" | awk '{ print $4, $5 }' | sort -u | wc -l)" 1
expect_same "install.sh, q9r-host and q9r executable" \
    "$(tar -tvf "$tarball" "$name/install.sh" "$name/q9r-host" "$name/q9r" | awk '{ print $1 }' | sort -u)" "-rwxr-xr-x"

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

# installed_for_desktops LABEL BIN-DIR DATA-DIR: the app's icons and metadata
# are the tarball's, and its menu entry is too but for the command, which is
# the installed q9r by its full path; the entry passes the validator, and
# that q9r runs.
installed_for_desktops() {
    local label="$1" bin_dir="$2" data_dir="$3"
    local entry="$data_dir/applications/$app_id.desktop"
    expect_true "$label: the app's icons and metadata are the tarball's" bash -c '
        cmp "$1/$2.svg" "$3/icons/hicolor/scalable/apps/$2.svg" && cmp "$1/$2.png" "$3/icons/hicolor/256x256/apps/$2.png" \
            && cmp "$1/$2.metainfo.xml" "$3/metainfo/$2.metainfo.xml"' - "$dist/desktop" "$app_id" "$data_dir"
    expect_same "$label: the menu entry runs the installed q9r" "$(grep '^Exec=' "$entry")" "Exec=\"$bin_dir/q9r\""
    expect_same "$label: the rest of the menu entry is the tarball's" "$(grep -v '^Exec=' "$entry")" \
        "$(grep -v '^Exec=' "$dist/desktop/$app_id.desktop")"
    expect_true "$label: desktop-file-validate passes the installed entry without a word" \
        bash -c 'report=$(desktop-file-validate "$1" 2>&1) && [[ -z "$report" ]] || { echo "$report"; exit 1; }' - "$entry"
    expect_output "$label: the installed q9r runs" "^q9r [0-9]" "$bin_dir/q9r" --version
}

# installed_where_hosts_look LABEL VST3-DIR LV2-DIR PRESET-DIR BIN-DIR MAN-DIR DATA-DIR
# The installed tool runs with a home of its own, outside the folders
# compared before and after.
tool_home="$work/tool home"
mkdir "$tool_home"
installed_where_hosts_look() {
    local label="$1" vst3_dir="$2" lv2_dir="$3" preset_dir="$4" bin_dir="$5" man_dir="$6" data_dir="$7" home="$tool_home"
    expect_true "$label: the bundles, presets, tools and manual pages are the tarball's" bash -c '
        diff -r "$1/Q9R.vst3" "$2/Q9R.vst3" && diff -r "$1/Q9R.lv2" "$3/Q9R.lv2" \
            && diff -r "$1/Q9R-presets.lv2" "$3/Q9R-presets.lv2" && diff -r "$1/presets" "$4" \
            && cmp "$1/q9r-host" "$5/q9r-host" && test -x "$5/q9r-host" && cmp "$1/q9r-host.1.gz" "$6/q9r-host.1.gz" \
            && cmp "$1/q9r" "$5/q9r" && test -x "$5/q9r" && cmp "$1/q9r.1.gz" "$6/q9r.1.gz"
        ' - "$dist" "$vst3_dir" "$lv2_dir" "$preset_dir" "$bin_dir" "$man_dir"
    installed_for_desktops "$label" "$bin_dir" "$data_dir"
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

# files_beside_plugins DIR: the files under DIR outside plug-in bundles and
# presets, one path relative to DIR a line.
files_beside_plugins() {
    (cd "$1" && find . -type f ! -path '*.vst3/*' ! -path '*.lv2/*' ! -name '*.vstpreset' | sed 's|^\./||' | LC_ALL=C sort)
}

# installed_beside_plugins BIN DATA: what install.sh puts beside them, BIN
# and DATA being its bin and share folders relative to the root.
installed_beside_plugins() {
    printf '%s\n' "$1/q9r" "$1/q9r-host" "$2/man/man1/q9r-host.1.gz" "$2/man/man1/q9r.1.gz" "$2/q9r/install-manifest" \
        "$2/applications/$app_id.desktop" "$2/icons/hicolor/scalable/apps/$app_id.svg" \
        "$2/icons/hicolor/256x256/apps/$app_id.png" "$2/metainfo/$app_id.metainfo.xml" | LC_ALL=C sort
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
    "$home/.local/bin" "$home/.local/share/man/man1" "$home/.local/share"

touch "$home/.vst3/Q9R.vst3/Contents/from-an-older-version" "$home/.lv2/Q9R.lv2/older.ttl"
expect_output "install again" "upgraded $home/.lv2/Q9R.lv2" as_user
expect_true "the upgrade replaced the bundles whole" bash -c '
    diff -r "$1/Q9R.vst3" "$2/.vst3/Q9R.vst3" && diff -r "$1/Q9R.lv2" "$2/.lv2/Q9R.lv2"' - "$dist" "$home"
expect_true "no temporary copies left" no_leftovers "$home"
expect_same "beside the plug-ins, the files it installed and no others" "$(files_beside_plugins "$home")" \
    "$(installed_beside_plugins .local/bin .local/share)"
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

echo "== the user's XDG_DATA_HOME =="
data_home="$work/data home"
mkdir "$data_home"
as_user_with_data_home() { env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$data_home" dash "$dist/install.sh" "$@"; }
expect_output "install" "installed $data_home/applications/$app_id.desktop" as_user_with_data_home
installed_for_desktops "XDG_DATA_HOME" "$home/.local/bin" "$data_home"
expect_output "uninstall" "Q9R is uninstalled" as_user_with_data_home --uninstall
expect_true "uninstalling empties XDG_DATA_HOME" bash -c '[[ -z "$(find "$1" -mindepth 1)" ]]' - "$data_home"
expect_unchanged "uninstalling leaves the home as it was" "$(snapshot "$home")" "$before_install"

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
    "$prefix/bin" "$prefix/share/man/man1" "$prefix/share"
expect_same "system: beside the plug-ins, the files it installed, the manifest under the prefix, and no others" \
    "$(files_beside_plugins "$prefix")" "$(installed_beside_plugins bin share)"
expect_output "uninstall --system" "Q9R is uninstalled from $prefix" as_root --uninstall
expect_true "uninstalling leaves the prefix empty" bash -c '[[ -z "$(find "$1" -mindepth 1)" ]]' - "$prefix"

echo "== an icon theme's cache follows the install =="
# A theme folder that has a GTK icon cache already: the app's icon is in the
# cache once installed, and out of it once uninstalled.
cached="$work/cached prefix"
theme="$cached/share/icons/hicolor"
mkdir -p "$theme/48x48/apps"
cp "$dist/desktop/$app_id.png" "$theme/48x48/apps/other.png"
gtk-update-icon-cache --quiet --ignore-theme-index "$theme" || give_up "gtk-update-icon-cache (scripts/install-deps.sh tests)"
as_root_cached() { env -i PATH="$PATH" HOME="$system_home" dash "$dist/install.sh" --prefix "$cached" "$@"; }
expect_output "install" "installed $theme/scalable/apps/$app_id.svg" as_root_cached
check "the cache holds the app's icon" grep -q "$app_id" "$theme/icon-theme.cache"
expect_output "uninstall" "Q9R is uninstalled" as_root_cached --uninstall
check "the cache no longer holds it" bash -c '! grep -q "$1" "$2"' - "$app_id" "$theme/icon-theme.cache"

finish_checks
