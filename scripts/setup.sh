#!/usr/bin/env bash
# Installs whatever the build and the tests need and is not yet on this
# Debian 12 machine. Quick when everything is present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libflac-dev libvorbis-dev libogg-dev zlib1g-dev libpng-dev libjpeg-dev libmpg123-dev
    libfftw3-dev libjack-jackd2-dev
    libgtest-dev libbenchmark-dev liblilv-dev jackd2
    clang libclang-rt-14-dev
    xvfb xauth matchbox-window-manager lame sox
    fonts-dejavu-core xdotool imagemagick x11-utils
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
