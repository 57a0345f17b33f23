#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the editor need; with
# the argument "docs", also what scripts/make-docs.sh needs to draw the
# manual's figures. Runs apt-get directly when root, otherwise through sudo.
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
if [[ "${1:-}" == docs ]]; then
    packages+=(python3-matplotlib)
fi

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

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
