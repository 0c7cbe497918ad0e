#!/usr/bin/env bash
# Starts or stops the one virtual display that the editor tests share.
#   virtual_display.sh start|stop <state folder>
set -u
state="$2"
mkdir -p "$state"
case "$1" in
start)
    if [[ -f "$state/pid" ]] && kill -0 "$(cat "$state/pid")" 2>/dev/null; then exit 0; fi
    rm -f "$state/display"
    exec 3>"$state/display"
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 1 100); do
        [[ -s "$state/display" ]] && exit 0
        sleep 0.05
    done
    echo "virtual display did not start"; cat "$state/xvfb.log"; exit 1
    ;;
stop)
    [[ -f "$state/pid" ]] && kill "$(cat "$state/pid")" 2>/dev/null
    rm -f "$state/pid" "$state/display"
    exit 0
    ;;
esac
