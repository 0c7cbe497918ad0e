#!/usr/bin/env bash
# Drives the real standalone app in a real window with real X input: starts it
# on a virtual display with a window manager, finds the editor in screenshots,
# clicks with the mouse, types keys, and checks what the screen shows.
#   editor_window_e2e.sh <app> <work folder>
set -u
app="$1"
work="$2/e2e"
rm -rf "$work" && mkdir -p "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

fail() { echo "FAIL: $*"; [[ -f "$work/app.log" ]] && tail -20 "$work/app.log"; exit 1; }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1040x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() { kill "${pid:-}" "${wm:-}" "$xvfb" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
[[ -s "$work/display" ]] || fail "no virtual display"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
matchbox-window-manager -use_titlebar no >"$work/wm.log" 2>&1 &
wm=$!

"$app" >"$work/app.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 200); do
    window=$(xdotool search --name '^Morvin Sampler$' 2>/dev/null | head -1)
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || fail "app exited"
    sleep 0.1
done
[[ -n "$window" ]] || fail "no window"

shot() { local f; f="$work/shot-$(date +%s%N).png"; import -window root "$f"; echo "$f"; }

# The colour of one pixel as RRGGBB.
px() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' | head -1 | tr -d '#'; }

# The editor's origin and scale, from the tops of two accent shapes: the bar at
# root (12, 10) and the lit SAMPLE tab at (255, 347). The tab's search starts
# right of the browser column, whose lit ALL and AUTO-PLAY switches lie higher.
locate() {
    {
        convert "$1" -crop 60x200+0+0 -depth 8 txt:- | sed 's/^/bar /'
        convert "$1" -crop 600x600+320+150 -depth 8 txt:- | sed 's/^/tab /'
    } | awk -F'[,: ]+' '
        /#FF6A1A/ {
            x = $2; y = $3
            if ($1 == "bar" && (!bar || y < by || (y == by && x < bx))) { bx = x; by = y; bar = 1 }
            if ($1 == "tab" && (!tab || y + 150 < ty)) { ty = y + 150; tab = 1 }
        }
        END {
            if (!bar || !tab) exit 1
            s = (ty - by) / 337.0
            printf "%f %f %f\n", bx - 12 * s, by - 10 * s, s
        }'
}

# Where the editor is now. The window manager resizes the window after it
# first maps, so two looks a little apart must agree.
settle() {
    local previous="" g
    for _ in $(seq 1 100); do
        g=$(locate "$(shot)") || g=""
        # On this 1600-pixel screen the window manager makes the editor about 1.24 times its size.
        if [[ -n "$g" && "$g" == "$previous" ]] && awk -v g="$g" 'BEGIN { split(g, a, " "); exit !(a[3] > 1.2) }'; then
            read -r ox oy scale <<<"$g"; return 0
        fi
        previous="$g"
        sleep 0.3
    done
    return 1
}
settle || fail "editor never drawn"
echo "editor at $ox, $oy, scale $scale"

# Screen position of a root point.
at() { awk -v ox="$ox" -v oy="$oy" -v s="$scale" -v x="$1" -v y="$2" 'BEGIN { printf "%d %d\n", ox + x * s, oy + y * s }'; }
# Waits until the pixel at root (x, y) has the colour, up to about 5 s.
wait_colour() {
    local p; p=$(at "$1" "$2")
    for _ in $(seq 1 50); do
        local f; f=$(shot)
        [[ "$(px "$f" $p)" == "$3" ]] && { echo "$f"; return 0; }
        sleep 0.1
    done
    return 1
}
crop_of() { local p; p=$(at "$1" "$2"); read -r cx cy <<<"$p"; convert "$5" -crop "$3x$4+$cx+$cy" "$6"; }
# A press held for a moment, as a hand clicks.
click_at() { xdotool mousemove $(at "$1" "$2"); sleep 0.05; xdotool mousedown 1; sleep 0.08; xdotool mouseup 1; }
same() { [[ "$(compare -metric AE "$1" "$2" null: 2>&1)" == "0" ]]; }

# The look switch: the background turns dark.
light=$(wait_colour 1000 360 E6E8EC) || fail "light background not seen"
click_at 1107 26
if ! wait_colour 1000 360 15171A >/dev/null; then
    # A press that reached no one (still light) is tried once more.
    click_at 1107 26
    wait_colour 1000 360 15171A >/dev/null || fail "look switch did not turn the editor dark"
fi
[[ "$(cat "$XDG_CONFIG_HOME/Halden/Look.txt")" == "dark" ]] || fail "Look.txt not written"
echo "look switch: dark"

# An edit and its undo with real keys: select the layer's zones, delete them, Ctrl+Z.
settle || fail "editor moved"
before=$(shot)
crop_of 634 9 250 16 "$before" "$work/info-before.png"
click_at 1000 360
xdotool key ctrl+a Delete
deleted=""
for _ in $(seq 1 50); do
    f=$(shot); crop_of 634 9 250 16 "$f" "$work/info-now.png"
    same "$work/info-before.png" "$work/info-now.png" || { deleted=1; break; }
    sleep 0.1
done
[[ -n "$deleted" ]] || fail "Ctrl+A and Delete changed nothing"
xdotool key ctrl+z
undone=""
for _ in $(seq 1 50); do
    f=$(shot); crop_of 634 9 250 16 "$f" "$work/info-now.png"
    same "$work/info-before.png" "$work/info-now.png" && { undone=1; break; }
    sleep 0.1
done
[[ -n "$undone" ]] || fail "Ctrl+Z did not bring the zones back"
echo "undo: done"

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
echo "PASS"
exit 0
