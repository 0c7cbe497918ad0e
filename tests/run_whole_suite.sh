#!/usr/bin/env bash
# Runs a test binary whole: every test in one process, in a shuffled order
# whose seed the binary prints, so that a test that leans on what another
# left behind fails. CTest runs each test in a process of its own and would
# never show it. Rerun an order with --gtest_random_seed=<seed>.
#   run_whole_suite.sh <test binary> [<state folder for a virtual display of its own>]
set -u
binary="$1"
state="${2:-}"
here="$(dirname "$0")"

if [[ -n "$state" ]]; then
    # A display of its own: the focus tests in the binary must not meet the
    # menus and prompts of tests running beside it.
    "$here/editor/virtual_display.sh" start "$state" || exit 1
    trap '"$here/editor/virtual_display.sh" stop "$state"' EXIT
    export MORVIN_DISPLAY_FILE="$state/display"
fi

"$binary" --gtest_shuffle --gtest_random_seed=0
