# Read by CPack while it packs a cross-built tree: dpkg-shlibdeps, which CPack
# runs, then finds the dependencies among the libraries of the package's
# architecture (the arm64 multiarch packages) and reads them with that
# architecture's objdump.
set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
