#!/usr/bin/env bash
# Configures (once) and builds everything in Release into build/.
#
# MORVIN_SANITIZE=address (AddressSanitizer with UndefinedBehaviorSanitizer)
# or MORVIN_SANITIZE=thread (ThreadSanitizer) builds a sanitizer copy instead,
# with clang unless MORVIN_CC=gcc, into a folder of its own: build-sanitize,
# build-sanitize-thread, with "-gcc" appended for GCC.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release)

sanitize="${MORVIN_SANITIZE:-}"
if [[ -n "$sanitize" ]]; then
    case "$sanitize" in
        address) build="$root/build-sanitize" ;;
        thread) build="$root/build-sanitize-thread" ;;
        *) echo "MORVIN_SANITIZE must be address or thread, not '$sanitize'" >&2; exit 2 ;;
    esac
    case "${MORVIN_CC:-clang}" in
        clang) configure+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
        gcc) configure+=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++); build="$build-gcc" ;;
        *) echo "MORVIN_CC must be clang or gcc, not '$MORVIN_CC'" >&2; exit 2 ;;
    esac
    # The fuzz targets build with the address pass. Not with the thread one:
    # their coverage counters are plain writes from every thread, which
    # ThreadSanitizer would report as races.
    fuzz=OFF
    [[ "$sanitize" == address ]] && fuzz=ON
    configure+=(-DMORVIN_SANITIZE="$sanitize" -DMORVIN_FUZZ="$fuzz")
fi

# juce_core uses __DATE__, and CI builds in a fresh clone elsewhere: both
# settings keep ccache hits across clones.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$root"

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" "${configure[@]}"
fi

cmake --build "$build" --parallel "${MORVIN_JOBS:-$(nproc)}" "$@"
