# Cross-builds Q9R for 64-bit ARM Linux (arm64) on an x86-64 Debian machine,
# with Debian's cross compilers (crossbuild-essential-arm64) and the arm64
# multiarch -dev packages that scripts/install-deps.sh installs. JUCE's
# juceaide is still built for this machine (JUCE bootstraps it natively).
#
# Programs of the build run under qemu-user: the tests, the host tool writing
# the factory presets, and JUCE's helpers that load the built plug-in to write
# the VST3 module information and the LV2 Turtle files.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64 libraries")

# The programs find their arm64 libraries where the multiarch packages put
# them (/lib/ld-linux-aarch64.so.1, /usr/lib/aarch64-linux-gnu), the C library
# among them. Not through `-L /usr/aarch64-linux-gnu`: the cross toolchain's
# own loader there is a build of the C library other than the one the
# multiarch packages install, and a program whose loader and C library differ
# hangs in its first pthread_create.
find_program(Q9R_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${Q9R_QEMU_AARCH64}")

# Debian's multiarch layout is its own sysroot: headers in /usr/include, arm64
# libraries and their CMake packages in /usr/lib/aarch64-linux-gnu.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
