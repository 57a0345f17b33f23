#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the editor need. With
# the argument "docs", also what scripts/make-docs.sh needs to draw the
# manual's figures; with "arm64", what the arm64 cross-build and its tests
# need: Debian's cross compilers, qemu-user, and the arm64 builds of the
# libraries the plug-in links or opens (dpkg learns the arm64 architecture
# for them). Runs apt-get directly when root, otherwise through sudo.
# Usage: install-deps.sh [docs] [arm64]
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git xz-utils dpkg-dev patch clang-format
    libgtest-dev libbenchmark-dev
    libx11-dev libxcb1-dev libxtst-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev zlib1g-dev libpng-dev libjpeg-dev
    fontconfig fonts-dejavu-core
    xvfb xauth x11-utils
    lintian time
    # The docs tests write the generated pages again from their templates.
    python3
    lv2-dev serdi sordi lilv-utils jalv jackd2 libjack-jackd2-dev
    # Benchmark only: benchmarks/idle-editor measures a lean peer's VST3 editor
    # (ZamCompX2) beside ours in the same host.
    zam-plugins
)
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

if [[ " $* " == *" docs "* ]]; then
    packages+=(python3-matplotlib)
fi
if [[ " $* " == *" arm64 "* ]]; then
    packages+=(
        crossbuild-essential-arm64 qemu-user-static
        # Linked by the plug-in, the tests and the benchmarks.
        libfreetype-dev:arm64 libfontconfig-dev:arm64 zlib1g-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64
        libgtest-dev:arm64 libbenchmark-dev:arm64
        # Opened by the editor at run time (libX11's -dev brings libxcb too).
        libx11-dev:arm64 libxext6:arm64 libxcursor1:arm64 libxinerama1:arm64 libxrandr2:arm64
    )
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        "${sudo_cmd[@]}" dpkg --add-architecture arm64
    fi
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
    echo "install-deps: all packages present"
    exit 0
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
