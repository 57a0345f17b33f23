#!/usr/bin/env bash
# Fetches JUCE 8.0.6 into a cache outside the checkout and prints its path.
#
# First choice: Debian 13's source package (upstream source plus Debian's
# patches), fetched with a private apt configuration so the system's own apt
# set-up is never touched and root is not needed. The archive address is read
# from the system's apt sources. Fallback: JUCE's own 8.0.6 tag with git.
#
# The patches in patches/juce are then applied, in order, to a copy of that
# tree, which records them in its file .q9r-patches; a changed patch set gets a
# fresh copy. A patch that does not apply to the fetched JUCE stops the script
# with an error that names it.
#
# Usage: scripts/fetch-juce.sh        -> prints the patched JUCE source directory
# Environment: Q9R_CACHE_DIR overrides the cache location.
set -euo pipefail

patch_dir="$(cd "$(dirname "$0")/.." && pwd)/patches/juce"

JUCE_VERSION=8.0.6
DEBIAN_SOURCE_VERSION=8.0.6+ds-2
ORIG_TARBALL=juce_8.0.6+ds.orig.tar.xz
ORIG_SHA256=4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef
UPSTREAM_GIT=https://github.com/juce-framework/JUCE.git

cache_root="${Q9R_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/q9r}"
# The trees as fetched, and the patched copies the build uses.
debian_dir="$cache_root/juce-$DEBIAN_SOURCE_VERSION-source"
upstream_dir="$cache_root/juce-$JUCE_VERSION-upstream-source"
debian_patched="$cache_root/juce-$DEBIAN_SOURCE_VERSION"
upstream_patched="$cache_root/juce-$JUCE_VERSION-upstream"

log() { echo "fetch-juce: $*" >&2; }

is_juce_tree() { [[ -f "$1/CMakeLists.txt" && -d "$1/modules/juce_audio_processors" ]]; }

mkdir -p "$cache_root"

# The first Debian archive URI the system's apt sources name (deb822 or
# one-line form), skipping the security archive.
archive_uri() {
    local uri=""
    shopt -s nullglob
    for f in /etc/apt/sources.list.d/*.sources; do
        uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }' "$f" \
              | grep -v -- '-security' | grep -i 'debian' | head -n1 || true)
        [[ -n "$uri" ]] && break
    done
    if [[ -z "$uri" && -f /etc/apt/sources.list ]]; then
        uri=$(awk '$1 == "deb" || $1 == "deb-src" {
                    for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' \
              /etc/apt/sources.list | grep -v -- '-security' | head -n1 || true)
    fi
    echo "$uri"
}

fetch_from_debian() {
    command -v apt-get >/dev/null && command -v dpkg-source >/dev/null || return 1
    local uri; uri=$(archive_uri)
    [[ -n "$uri" ]] || { log "no Debian archive in the apt sources"; return 1; }

    local work="$cache_root/apt-work"
    rm -rf "$work"
    mkdir -p "$work/state/lists/partial" "$work/cache/archives/partial" "$work/src"
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    echo "deb-src [signed-by=$keyring] $uri trixie main" > "$work/sources.list"

    local apt_opts=(
        -o "Dir::Etc::SourceList=$work/sources.list"
        -o "Dir::Etc::SourceParts=/dev/null"
        -o "Dir::State=$work/state"
        -o "Dir::State::status=/var/lib/dpkg/status"
        -o "Dir::Cache=$work/cache"
        -o "Debug::NoLocking=1"
        -o "APT::Sandbox::User=$(id -un)"
    )
    log "updating a private source index (suite trixie)"
    apt-get "${apt_opts[@]}" -qq update >&2 || return 1
    log "downloading source package juce=$DEBIAN_SOURCE_VERSION"
    (cd "$work/src" && apt-get "${apt_opts[@]}" -qq --download-only source "juce=$DEBIAN_SOURCE_VERSION" >&2) || return 1

    local got; got=$(sha256sum "$work/src/$ORIG_TARBALL" | cut -d' ' -f1)
    if [[ "$got" != "$ORIG_SHA256" ]]; then
        log "checksum mismatch for $ORIG_TARBALL: got $got, want $ORIG_SHA256"
        return 1
    fi
    log "sha256 $got ok"
    (cd "$work/src" && dpkg-source --no-check -x "juce_$DEBIAN_SOURCE_VERSION.dsc" unpacked >&2) || return 1
    rm -rf "$debian_dir"
    mv "$work/src/unpacked" "$debian_dir"
    rm -rf "$work"
    is_juce_tree "$debian_dir"
}

fetch_from_upstream() {
    command -v git >/dev/null || return 1
    log "falling back to JUCE's own tag $JUCE_VERSION"
    rm -rf "$upstream_dir.tmp"
    git clone --quiet --depth 1 --branch "$JUCE_VERSION" "$UPSTREAM_GIT" "$upstream_dir.tmp" >&2 || return 1
    mv "$upstream_dir.tmp" "$upstream_dir"
    is_juce_tree "$upstream_dir"
}

# One line per patch, "<sha256>  <file name>", in the order they apply; the
# build compares a tree's record of it with the repository's patches.
patch_manifest() {
    local f
    for f in "$patch_dir"/*.patch; do
        [[ -e "$f" ]] || continue
        printf '%s  %s\n' "$(sha256sum "$f" | cut -d' ' -f1)" "$(basename "$f")"
    done
}

is_patched_tree() {
    is_juce_tree "$1" && [[ "$(cat "$1/.q9r-patches" 2>/dev/null)" == "$(patch_manifest)" ]]
}

# Makes $2, the patched copy of the tree $1, and prints its path.
patched_copy() {
    local pristine=$1 target=$2
    rm -rf "$target.tmp"
    cp -a "$pristine" "$target.tmp"
    local f
    for f in "$patch_dir"/*.patch; do
        [[ -e "$f" ]] || continue
        if ! patch -d "$target.tmp" -p1 --forward --batch --silent --no-backup-if-mismatch < "$f" >&2; then
            log "ERROR: $(basename "$f") does not apply to $pristine"
            log "update the patch for this JUCE, or drop it if this JUCE has the fix"
            rm -rf "$target.tmp"
            return 1
        fi
        log "applied $(basename "$f")"
    done
    patch_manifest > "$target.tmp/.q9r-patches"
    rm -rf "$target"
    mv "$target.tmp" "$target"
    echo "$target"
}

if is_patched_tree "$debian_patched"; then echo "$debian_patched"; exit 0; fi
if is_patched_tree "$upstream_patched"; then echo "$upstream_patched"; exit 0; fi

if is_juce_tree "$debian_dir" || fetch_from_debian; then
    patched_copy "$debian_dir" "$debian_patched"
    exit
fi
log "the Debian archive could not provide JUCE"
if is_juce_tree "$upstream_dir" || fetch_from_upstream; then
    patched_copy "$upstream_dir" "$upstream_patched"
    exit
fi
log "could not fetch JUCE $JUCE_VERSION; set Q9R_JUCE_DIR to a JUCE checkout"
exit 1
