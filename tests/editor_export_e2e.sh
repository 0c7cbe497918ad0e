#!/usr/bin/env bash
# The real app in a real window with real X input: EXPORT SLICES AS MIDI opens
# the framework's own save dialog (no desktop helper program), a typed name
# without an extension is written with ".mid", and a second export of that
# name asks before replacing the file: Escape keeps it, Return replaces it.
#   editor_export_e2e.sh <app> <scratch folder>
set -u
app="$1"
home="$2/export-e2e"
rm -rf "$home" && mkdir -p "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/.config"

runner=$(mktemp)
cat > "$runner" <<'INNER'
#!/usr/bin/env bash
set -u
fail() { echo "FAIL: $*"; import -window root "$HOME/failed.png" 2>/dev/null; kill -9 "$pid" 2>/dev/null; exit 1; }
waitFor() { for _ in $(seq 1 100); do eval "$1" && return 0; sleep 0.1; done; return 1; }
window() { xdotool search --name "$1" 2>/dev/null | head -n 1; }

matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
"$1" >"$HOME/app.log" 2>&1 &
pid=$!
waitFor '[[ -n "$(window "Morvin Sampler")" ]]' || fail "no app window"
sleep 2

# Where the editor lies: the accent bar at the top left of the header sits at
# (12, 10) of the 1280-wide root, so its first pixel gives the origin.
read -r sw sh < <(xdotool getdisplaygeometry)
import -window root "$HOME/start.png"
bar=$(convert "$HOME/start.png" -crop 300x120+0+0 txt:- | grep -m1 -i '#FF6A1A' | cut -d: -f1)
[[ -n "$bar" ]] || fail "header not found"
bx=${bar%,*}; by=${bar#*,}
# The root is scaled to the window's width less its two side borders.
at() { awk -v x="$1" -v y="$2" -v bx="$bx" -v by="$by" -v sw="$sw" \
           'BEGIN { s = (sw - 2 * (bx - 12)) / 1280; printf "%d %d", (bx - 12) + x * s, (by - 10) + y * s }'; }
click() { xdotool mousemove $(at "$1" "$2") click 1; }

folder="$HOME/Music/Morvin Sampler"
target="$folder/groove.mid"

exportSlices() {
    click 622 621   # EXPORT SLICES AS MIDI
    waitFor '[[ -n "$(window "Export slices as MIDI")" ]]' || fail "no save dialog"
    local dialog; dialog=$(window "Export slices as MIDI")
    xdotool windowfocus --sync "$dialog"; sleep 0.5
    xdotool mousemove $((sw / 2)) $((sh - 63)) click 1; sleep 0.3   # the file name box
    xdotool key ctrl+a; xdotool type --delay 20 groove; sleep 0.3
    xdotool key Return
}

answer() {
    waitFor '[[ -n "$(window "Replace the file")" ]]' || fail "no question before replacing"
    xdotool windowfocus --sync "$(window "Replace the file")"; sleep 0.3
    xdotool key "$1"
    waitFor '[[ -z "$(window "Replace the file")" ]]' || fail "question stays open"
}

click 438 358   # the LAYER tab
sleep 0.5

exportSlices
waitFor '[[ -s "$target" ]]' || fail "groove.mid not written"
[[ "$(head -c 4 "$target")" == "MThd" ]] || fail "not a MIDI file"
[[ ! -e "$folder/groove" ]] || fail "written without its extension"

printf mine > "$target"
exportSlices; answer Escape; sleep 0.5
[[ "$(cat "$target")" == "mine" ]] || fail "replaced although declined"

exportSlices; answer Return
waitFor '[[ "$(head -c 4 "$target")" == "MThd" ]]' || fail "not replaced after yes"

kill -INT "$pid"
for _ in $(seq 1 60); do
    sleep 0.25
    kill -0 "$pid" 2>/dev/null || { echo "export dialog end to end: ok"; exit 0; }
done
kill -9 "$pid"; echo "app did not quit"; exit 1
INNER
chmod +x "$runner"
xvfb-run -a -s "-screen 0 1280x829x24" "$runner" "$app"
rc=$?
rm -f "$runner"
exit $rc
