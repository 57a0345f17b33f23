# The release tarball Q9R-<version>-linux-<arch>.tar.xz (x86_64, or aarch64
# from the cross-build) for installing by hand on any Linux: the install
# rules' components in one top folder with install.sh and a README, packed by
# scripts/lib/pack-tarball.sh from this build tree (scripts/build-tarball.sh
# builds the target q9r_tarball). install.sh carries the architecture the
# binaries are built for, `uname -m`'s name for it, and refuses any other.
set(Q9R_TARBALL_NAME "Q9R-${PROJECT_VERSION}-linux-${JUCE_TARGET_ARCHITECTURE}")
set(Q9R_TARBALL_FILES_DIR "${CMAKE_BINARY_DIR}/tarball")
configure_file(packaging/install.sh.in "${Q9R_TARBALL_FILES_DIR}/install.sh" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(packaging/tarball-README.in "${Q9R_TARBALL_FILES_DIR}/README" @ONLY)

add_custom_target(q9r_tarball
    COMMAND "${PROJECT_SOURCE_DIR}/scripts/lib/pack-tarball.sh" "${CMAKE_COMMAND}" "${CMAKE_BINARY_DIR}"
        "${Q9R_TARBALL_FILES_DIR}" "${CMAKE_BINARY_DIR}/${Q9R_TARBALL_NAME}.tar.xz"
    VERBATIM)
add_dependencies(q9r_tarball Q9R_VST3 Q9R_LV2 q9r-host q9r_app q9r_app_files q9r_presets q9r_manual q9r_changelog)
