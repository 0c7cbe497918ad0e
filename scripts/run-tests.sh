#!/usr/bin/env bash
# Sets up, builds everything and runs every test.
#
# --sanitize builds a second copy with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) into build-sanitize and runs the whole
# suite there, stopping at the first report. --sanitize=thread builds the
# engine and processor suite (where the audio, message and loader threads
# meet) with ThreadSanitizer into build-sanitize-thread and runs it. Further
# arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

sanitize=""
case "${1:-}" in
    --sanitize) sanitize=address; shift ;;
    --sanitize=*) sanitize="${1#--sanitize=}"; shift ;;
esac

bash "$root/scripts/setup.sh"

if [[ -z "$sanitize" ]]; then
    bash "$root/scripts/build.sh"
    cd "$root/build"
    exec ctest --output-on-failure --parallel "$(nproc)" "$@"
fi

case "$sanitize" in
    address) folder="$root/build-sanitize"; targets=(); select=() ;;
    thread) folder="$root/build-sanitize-thread"; targets=(--target morvin_tests); select=(-L core) ;;
    *) echo "--sanitize takes address or thread, not '$sanitize'" >&2; exit 2 ;;
esac
MORVIN_SANITIZE="$sanitize" bash "$root/scripts/build.sh" "${targets[@]}"
[[ "${MORVIN_CC:-clang}" == gcc ]] && folder="$folder-gcc"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
cd "$folder"
exec ctest --output-on-failure --parallel "$(nproc)" "${select[@]}" "$@"
