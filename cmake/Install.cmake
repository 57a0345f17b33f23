# Where `cmake --install` puts each part, relative to the prefix, and as which
# component, so that a package (and scripts/setup.sh, for one user) can pick
# them. The VST3 and preset folders are the standard VST3 locations on Linux;
# they are fixed rather than taken from GNUInstallDirs, whose library folder
# on Debian is multiarch and not where hosts look.
set(Q9R_INSTALL_VST3_DIR "lib/vst3")
set(Q9R_INSTALL_PRESET_DIR "share/vst3/presets/Tolvenmark/Q9R")
set(Q9R_INSTALL_MAN_DIR "share/man/man1")
set(Q9R_INSTALL_DOC_DIR "share/doc/q9r")

# The day this version was released, as the manual pages and the app's
# AppStream metadata give it.
set(Q9R_RELEASE_DATE "2026-12-13")

# The bundle's library folder, named after the architecture as VST3 hosts look
# for it: Contents/x86_64-linux, or Contents/aarch64-linux on 64-bit ARM. JUCE
# names the build's own bundle folder the same way.
set(Q9R_VST3_LIBRARY_DIR "Contents/${JUCE_TARGET_ARCHITECTURE}-linux")

# The bundle as the build made it: its library through install(TARGETS), so
# that a package's stripped install (CPack) strips it like q9r-host, and the
# rest of the bundle (its module information) as it is.
install(TARGETS Q9R_VST3
    LIBRARY DESTINATION "${Q9R_INSTALL_VST3_DIR}/Q9R.vst3/${Q9R_VST3_LIBRARY_DIR}"
    COMPONENT plugin)
install(DIRECTORY "${Q9R_BUNDLE_DIR}"
    DESTINATION "${Q9R_INSTALL_VST3_DIR}"
    USE_SOURCE_PERMISSIONS
    COMPONENT plugin
    PATTERN "*.so" EXCLUDE)

install(TARGETS q9r-host
    RUNTIME DESTINATION bin
    COMPONENT tool)

# The manual page carries the project version and is installed compressed,
# as man reads it and Debian expects it.
find_program(Q9R_GZIP gzip REQUIRED)
configure_file(docs/man/q9r-host.1.in "${CMAKE_BINARY_DIR}/man/q9r-host.1" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/man/q9r-host.1.gz"
    COMMAND "${Q9R_GZIP}" -9 -n -f -k "${CMAKE_BINARY_DIR}/man/q9r-host.1"
    DEPENDS "${CMAKE_BINARY_DIR}/man/q9r-host.1"
    VERBATIM)
add_custom_target(q9r_manual ALL DEPENDS "${CMAKE_BINARY_DIR}/man/q9r-host.1.gz")
install(FILES "${CMAKE_BINARY_DIR}/man/q9r-host.1.gz"
    DESTINATION "${Q9R_INSTALL_MAN_DIR}"
    COMPONENT manual)

# The licence terms of what the binaries contain, and the package's changelog.
set(Q9R_DEBIAN_VERSION "${PROJECT_VERSION}-1")
configure_file(packaging/changelog.in "${CMAKE_BINARY_DIR}/packaging/changelog.Debian" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz"
    COMMAND "${Q9R_GZIP}" -9 -n -f -k "${CMAKE_BINARY_DIR}/packaging/changelog.Debian"
    DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog.Debian"
    VERBATIM)
add_custom_target(q9r_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz")
install(FILES packaging/copyright "${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz"
    DESTINATION "${Q9R_INSTALL_DOC_DIR}"
    COMPONENT docs)
install(FILES packaging/lintian-overrides
    DESTINATION share/lintian/overrides
    RENAME q9r
    COMPONENT docs)

# The app's manual page, menu entry, icons and AppStream metadata.
include(cmake/Desktop.cmake)
