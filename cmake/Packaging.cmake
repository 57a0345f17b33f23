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
set(CPACK_COMPONENTS_ALL plugin lv2 tool presets manual docs)

set(CPACK_DEBIAN_PACKAGE_NAME q9r)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Debian's name for the architecture the build is for. Left unset elsewhere,
# CPack asks dpkg, which names this machine's own.
if(JUCE_TARGET_ARCHITECTURE STREQUAL "x86_64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
elseif(JUCE_TARGET_ARCHITECTURE STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
# dpkg-shlibdeps looks for the libraries of the package's architecture, not
# this machine's, when it is told which that is: CPack reads this file when it
# packs, and dpkg-shlibdeps inherits its environment.
if(CMAKE_CROSSCOMPILING)
    set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/CrossPackaging.cmake")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tolvenmark <packages@tolvenmark.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo compressor plug-in (VST3 and LV2)")
# CPack puts the summary on the first line and indents this text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Q9R is a stereo compressor for VST3 and LV2 hosts on Linux. Its gain
computer models a gain cell with a fast and a slow charge, a detector that
listens through the cell's own feedback, and switchable attack and release
timing. It has seven parameters (ratio, threshold, attack, release,
attack/release mode, output gain and 4x oversampling) and an editor with a
needle gain-reduction meter.

The package installs the plug-in into /usr/lib/vst3 and /usr/lib/lv2,
factory presets into /usr/share/vst3/presets, and q9r-host, a small
command-line host for trying the plug-in, its states and presets without a
DAW.")

# dpkg-shlibdeps finds the libraries the plug-in and the tool link (libX11
# among them, which q9r-host links). JUCE opens more with dlopen at run time
# on Linux: libX11 (again) and libXext always, libXcursor,
# libXinerama and libXrandr because the build leaves JUCE_USE_XCURSOR,
# JUCE_USE_XINERAMA and JUCE_USE_XRANDR on (JUCE_USE_XRENDER is off). The
# editor draws its text with JUCE's default sans-serif typeface, which JUCE
# picks from the installed fonts among Bitstream Vera Sans, Liberation Sans and
# DejaVu Sans. libXss is opened only if a plug-in or host asks JUCE to
# suspend the screen saver, which neither does: a recommendation. The editor
# opens libxcb itself, to hand the keyboard focus back to the host's window.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libxcb1, libxext6, libxcursor1, libxinerama1, libxrandr2, fonts-dejavu-core | fonts-liberation2 | fonts-liberation | ttf-bitstream-vera")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxss1")

include(CPack)
