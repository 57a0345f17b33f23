#!/usr/bin/env bash
# Installs the Debian packages a task needs, and no others. Without an
# argument: what building Q9R and running it need (compilers, CMake, the
# X11, font and image libraries JUCE builds against, DejaVu fonts,
# rsvg-convert to draw the app's icon at build time, and lilv-utils to show
# what an LV2 host sees). Each argument adds a group:
#   tests    the test suite: GoogleTest, Google Benchmark (the benchmarks are
#            built to keep them compiling), clang-format, Xvfb, lintian,
#            checkbashisms, the LV2 tools, jalv, a JACK server, xdotool to
#            click the app's window, the desktop-entry and AppStream
#            validators, and GTK's icon cache tool;
#   display  Xvfb, for drawing the editor on a machine without a display;
#   package  what scripts/build-deb.sh needs besides the build: lintian and
#            the desktop-entry and AppStream validators;
#   docs     what scripts/make-docs.sh needs: Google Benchmark and matplotlib;
#   bench    what the benchmarks need: Google Benchmark, Xvfb, and the lean
#            peer plug-in the idle-editor benchmark measures beside Q9R
#            (Debian's zam-plugins, which hosts will then list too);
#   arm64    the arm64 cross-build and its tests: Debian's cross compilers,
#            qemu-user, and the arm64 builds of the libraries the plug-in
#            links or opens (dpkg learns the arm64 architecture for them).
# Runs apt-get directly when root, otherwise through sudo.
# Usage: install-deps.sh [tests] [display] [package] [docs] [bench] [arm64]
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git xz-utils dpkg-dev patch
    libx11-dev libxcb1-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev zlib1g-dev libpng-dev libjpeg-dev
    fontconfig fonts-dejavu-core librsvg2-bin
    lilv-utils
)
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

for group in "$@"; do
    case "$group" in
        tests)
            packages+=(
                libgtest-dev libbenchmark-dev clang-format libxtst-dev
                xvfb xauth x11-utils lintian time
                # The docs tests write the generated pages again from their templates.
                python3
                lv2-dev serdi sordi jalv jackd2 libjack-jackd2-dev
                # checkbashisms, for the tarball's POSIX install.sh.
                devscripts
                # The app's test clicks its window; the package tests validate its menu entry
                # and see install.sh keep an icon cache current.
                xdotool desktop-file-utils appstream gtk-update-icon-cache
            )
            ;;
        display) packages+=(xvfb xauth) ;;
        package) packages+=(lintian desktop-file-utils appstream) ;;
        docs) packages+=(libbenchmark-dev python3 python3-matplotlib) ;;
        bench) packages+=(libbenchmark-dev xvfb xauth zam-plugins) ;;
        arm64)
            packages+=(
                crossbuild-essential-arm64 qemu-user-static
                # Linked by the plug-in, the app, the tests and the benchmarks.
                libasound2-dev:arm64 libfreetype-dev:arm64 libfontconfig-dev:arm64 zlib1g-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64
                libgtest-dev:arm64 libbenchmark-dev:arm64
                # Opened at run time: by the editor (libX11's -dev brings libxcb
                # too), and by the app when it looks for a JACK server.
                libjack-jackd2-0:arm64 libx11-dev:arm64 libxext6:arm64 libxcursor1:arm64 libxinerama1:arm64 libxrandr2:arm64
            )
            if ! dpkg --print-foreign-architectures | grep -qx arm64; then
                "${sudo_cmd[@]}" dpkg --add-architecture arm64
            fi
            ;;
        *) echo "install-deps: unknown group '$group' (tests, display, package, docs, bench, arm64)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
    echo "install-deps: all packages present"
    exit 0
fi
echo "install-deps: installing ${missing[*]}"
# sudo resets the environment: the non-interactive front end goes in through env.
apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
