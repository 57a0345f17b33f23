# The Debian package q9r_<version>-1_<arch>.deb (amd64, or arm64 from the
# cross-build), made by CPack from the install rules of this build tree
# (scripts/build-deb.sh): packing reuses the build instead of building
# everything again.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME q9r)
set(CPACK_PACKAGE_VENDOR Tolvenmark)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL plugin lv2 tool presets manual app docs)

set(CPACK_DEBIAN_PACKAGE_NAME q9r)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Debian's name for the architecture the build is for. Left unset elsewhere,
# CPack asks dpkg, which names this machine's own.
if(JUCE_TARGET_ARCHITECTURE STREQUAL "x86_64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
elseif(JUCE_TARGET_ARCHITECTURE STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tolvenmark <packages@tolvenmark.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo compressor plug-in (VST3 and LV2) and app")
# CPack puts the summary on the first line and indents this text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Q9R is a stereo compressor for VST3 and LV2 hosts on Linux. Its gain
computer models a gain cell with a fast and a slow charge, a detector that
listens through the cell's own feedback, and switchable attack and release
timing. It has seven parameters (ratio, threshold, attack, release,
attack/release mode, output gain and 4x oversampling) and an editor with a
needle gain-reduction meter.

The package installs the plug-in into /usr/lib/vst3 and /usr/lib/lv2,
factory presets into /usr/share/vst3/presets, q9r-host, a small
command-line host for trying the plug-in, its states and presets without a
DAW, and q9r, the compressor and its editor as an app for live use on JACK
(or PipeWire's JACK) or ALSA, with its menu entry.")

# The Depends are written out rather than found by dpkg-shlibdeps, so that one
# package installs on Debian 12 and 13 and Ubuntu 22.04 and 24.04: the
# libraries the plug-ins, the tool and the app link (tests/package checks that
# each one a binary needs is named here), with the versions dpkg-shlibdeps asks
# for on Debian 12, and libpng and ALSA's libasound under either of their
# names (libpng16-16t64 and libasound2t64 on the releases with a 64-bit
# time_t). JUCE opens more with dlopen at run time: libX11 and libXext always,
# libXcursor, libXinerama and libXrandr because the build leaves
# JUCE_USE_XCURSOR, JUCE_USE_XINERAMA and JUCE_USE_XRANDR on (JUCE_USE_XRENDER
# is off). libjpeg is linked in statically and the editor's typeface is
# carried in the binaries, so neither a libjpeg nor a font package is needed.
# libXss is opened only if a plug-in, host or app asks JUCE to suspend the
# screen saver, which none does: a recommendation. The editor opens libxcb
# itself, to hand the keyboard focus back to the host's window. The app opens
# JACK's libjack.so.0 at run time and plays through ALSA without it, so a JACK
# library is a recommendation too: JACK 2's, JACK 1's, or PipeWire's (which
# pw-jack puts in its place).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.35), libstdc++6 (>= 12), libgcc-s1 (>= 4.0), libfreetype6 (>= 2.8), libfontconfig1 (>= 2.12.6), zlib1g (>= 1:1.1.4), libpng16-16 (>= 1.6.2-1) | libpng16-16t64, libasound2 (>= 1.0.16) | libasound2t64, libx11-6, libxcb1, libxext6, libxcursor1, libxinerama1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxss1, libjack-jackd2-0 | libjack0 | pipewire-jack")

include(CPack)
