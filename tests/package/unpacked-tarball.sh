# Sourced by the tarball tests that look inside the tarball, after
# tests/support/cli-checks.sh.
#
# unpack_tarball PACK CMAKE BUILD-DIR TARBALL-FILES-DIR NAME FOLDER: packs the
# release tarball from the build tree into FOLDER with pack-tarball.sh, as
# the build target does, unpacks it there and sets `unpacked` to its top
# folder. A tarball that cannot be packed ends the test.
unpack_tarball() {
    local pack="$1" cmake="$2" build_dir="$3" files_dir="$4" name="$5" folder="$6"
    "$pack" "$cmake" "$build_dir" "$files_dir" "$folder/$name.tar.xz" >"$folder/pack.log" 2>&1 \
        || { cat "$folder/pack.log"; give_up "the tarball could not be packed"; }
    tar -xJf "$folder/$name.tar.xz" -C "$folder" || give_up "the tarball could not be unpacked"
    [[ -d "$folder/$name" ]] || give_up "the tarball holds no folder $name"
    unpacked="$folder/$name"
}
