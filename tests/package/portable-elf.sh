# Sourced by the package and tarball tests, after tests/support/cli-checks.sh:
# the checks that a binary we ship loads on every current Linux distribution.
#
# check_portable_binary NAME FILE: FILE needs only libraries that every
# current distribution ships under the same soname (glibc, GCC's runtime,
# FreeType, Fontconfig, zlib, libpng 1.6, ALSA and JACK's client library, and
# libX11, which the host tool links for its screen grabs; JUCE opens the other
# X libraries itself), and symbol versions no newer than
# glibc 2.35 and GCC 12's libstdc++ (GLIBCXX_3.4.30, CXXABI_1.3.13), which
# Ubuntu 22.04, the oldest of them, has.
portable_sonames=" libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2 ld-linux-aarch64.so.1
    libstdc++.so.6 libgcc_s.so.1 libfreetype.so.6 libfontconfig.so.1 libz.so.1 libpng16.so.16
    libasound.so.2 libjack.so.0 libX11.so.6 "
portable_sonames=" $(echo $portable_sonames) "
portable_symbol_ceilings=(GLIBC_2.35 GLIBCXX_3.4.30 CXXABI_1.3.13)

check_portable_binary() {
    local name="$1" file="$2" soname needed=() foreign=() ceiling prefix highest
    while read -r soname; do needed+=("$soname"); done < <(readelf -d -W "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    for soname in "${needed[@]}"; do
        [[ "$portable_sonames" == *" $soname "* ]] || foreign+=("$soname")
    done
    if ((${#needed[@]} == 0)); then
        fail "$name: no needed libraries found (is it a dynamic ELF file?)"
    elif ((${#foreign[@]})); then
        fail "$name needs ${foreign[*]}, which not every distribution ships under that name"
    else
        pass "$name needs only ${needed[*]}"
    fi
    for ceiling in "${portable_symbol_ceilings[@]}"; do
        prefix=${ceiling%_*}
        highest=$(readelf -V -W "$file" | grep -o "Name: ${prefix}_[0-9.]*" | sed 's/Name: //' | sort -V | tail -n 1)
        if [[ -n "$highest" && "$(printf '%s\n%s\n' "$highest" "$ceiling" | sort -V | tail -n 1)" != "$ceiling" ]]; then
            fail "$name asks for $highest, newer than $ceiling"
        else
            pass "$name asks for ${highest:-no ${prefix}_ version}, at most $ceiling"
        fi
    done
}

# check_exports NAME FILE EXPECTED: the functions FILE defines for other
# modules, sorted and joined by spaces, are EXPECTED.
check_exports() {
    local exported
    exported=$(readelf --dyn-syms -W "$2" | awk '$4 == "FUNC" && $5 == "GLOBAL" && $7 != "UND" { print $8 }' | sort | tr '\n' ' ')
    expect_same "$1 exports exactly $3" "${exported% }" "$3"
}
