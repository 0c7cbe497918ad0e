#!/usr/bin/env bash
# Starts a window manager on $DISPLAY and returns once it manages the screen,
# printing its process id. A server that has just come up may not take
# connections yet: the manager is then started again.
#   start_window_manager.sh <log file>
log="${1:-/dev/null}"
for _ in $(seq 1 20); do
    matchbox-window-manager -use_titlebar no >"$log" 2>&1 &
    wm=$!
    for _ in $(seq 1 40); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            echo "$wm"
            exit 0
        fi
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.05
    done
    kill "$wm" 2>/dev/null
    sleep 0.1
done
echo "window manager did not start" >&2
exit 1
