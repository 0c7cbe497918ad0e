#!/usr/bin/env bash
# Configures (once) and builds everything in Release into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

# juce_core uses __DATE__, and CI builds in a fresh clone elsewhere: both
# settings keep ccache hits across clones.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi

cmake --build "$build" --parallel "${MORVIN_JOBS:-$(nproc)}" "$@"
