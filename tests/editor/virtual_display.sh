#!/usr/bin/env bash
# Starts or stops the one virtual display that the editor tests share.
#   virtual_display.sh start|stop <state folder>
set -u
state="$2"
mkdir -p "$state"
case "$1" in
start)
    # What an interrupted run left behind goes first.
    [[ -f "$state/wm.pid" ]] && kill "$(cat "$state/wm.pid")" 2>/dev/null
    [[ -f "$state/pid" ]] && kill "$(cat "$state/pid")" 2>/dev/null
    rm -f "$state/display"
    exec 3>"$state/display"
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 1 100); do
        [[ -s "$state/display" ]] && break
        sleep 0.05
    done
    [[ -s "$state/display" ]] || { echo "virtual display did not start"; cat "$state/xvfb.log"; exit 1; }
    # Top-level windows (menus, prompts) need a window manager: a bare server
    # refuses the properties the framework sets on them.
    DISPLAY=":$(tr -d '[:space:]' <"$state/display")" \
        "$(dirname "$0")/../start_window_manager.sh" "$state/wm.log" >"$state/wm.pid" \
        || { echo "window manager did not start"; cat "$state/wm.log"; exit 1; }
    exit 0
    ;;
stop)
    [[ -f "$state/wm.pid" ]] && kill "$(cat "$state/wm.pid")" 2>/dev/null
    [[ -f "$state/pid" ]] && kill "$(cat "$state/pid")" 2>/dev/null
    rm -f "$state/pid" "$state/wm.pid" "$state/display"
    exit 0
    ;;
esac
