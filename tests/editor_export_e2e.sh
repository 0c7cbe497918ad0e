#!/usr/bin/env bash
# The real app in a real window with real X input: EXPORT SLICES AS MIDI opens
# the framework's own save dialog (no desktop helper program), a typed name
# without an extension is written with ".mid", and a second export of that
# name asks before replacing the file: Escape keeps it, Return replaces it.
#   editor_export_e2e.sh <app> <scratch folder> <screen probe>
set -u
app="$1"
home="$2/export-e2e"
export MORVIN_PROBE="$3" MORVIN_TESTS="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$home" && mkdir -p "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/.config"

runner=$(mktemp)
cat > "$runner" <<'INNER'
#!/usr/bin/env bash
set -u
fail() { echo "FAIL: $*"; import -window root "$HOME/failed.png" 2>/dev/null; kill -9 "$pid" 2>/dev/null; exit 1; }
waitFor() { for _ in $(seq 1 200); do eval "$1" && return 0; sleep 0.1; done; return 1; }
# The first window on show with that title (a window manager may keep others,
# unmapped, under the same name).
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }

# The window manager must be managing the screen before the app maps its window.
"$MORVIN_TESTS/start_window_manager.sh" >/dev/null || fail "no window manager"
"$1" >"$HOME/app.log" 2>&1 &
pid=$!
waitFor '[[ -n "$(window "Morvin Sampler")" ]]' || fail "no app window"

# Where the editor lies, once the window manager has settled its size: two
# looks a little apart must agree.
read -r sw sh < <(xdotool getdisplaygeometry)
geometry=""; previous=""
for _ in $(seq 1 100); do
    import -window root "$HOME/start.png"
    g=$("$MORVIN_PROBE" locate "$HOME/start.png") || g=""
    if [[ -n "$g" && "$g" == "$previous" ]]; then geometry="$g"; break; fi
    previous="$g"; sleep 0.3
done
[[ -n "$geometry" ]] || fail "editor not found"
read -r ox oy scale <<<"$geometry"
at() { awk -v ox="$ox" -v oy="$oy" -v s="$scale" -v x="$1" -v y="$2" 'BEGIN { printf "%d %d", ox + x * s, oy + y * s }'; }
# A press held for a moment, as a hand clicks.
click() { xdotool mousemove $(at "$1" "$2"); sleep 0.05; xdotool mousedown 1; sleep 0.08; xdotool mouseup 1; }
clickScreen() { xdotool mousemove "$1" "$2"; sleep 0.05; xdotool mousedown 1; sleep 0.08; xdotool mouseup 1; }

folder="$HOME/Music/Morvin Sampler"
target="$folder/groove.mid"

exportSlices() {
    click 622 621   # EXPORT SLICES AS MIDI
    # A press that reached no one (the page not yet on show) is given once more.
    if ! waitFor '[[ -n "$(window "Export slices as MIDI")" ]]'; then
        click 622 621
        waitFor '[[ -n "$(window "Export slices as MIDI")" ]]' || fail "no save dialog"
    fi
    local dialog; dialog=$(window "Export slices as MIDI")
    xdotool windowfocus --sync "$dialog"; sleep 0.5
    clickScreen $((sw / 2)) $((sh - 63)); sleep 0.3   # the file name box
    xdotool key ctrl+a; xdotool type --delay 20 groove; sleep 0.3
    xdotool key Return
}

# A press in the question's empty top-right corner, as a hand makes before
# typing into it: the window manager may have left the keys with the dialog
# under it.
focusQuestion() {
    local q X="" Y="" WIDTH="" HEIGHT=""
    q=$(window "Replace the file")
    [[ -n "$q" ]] || return 0
    eval "$(xdotool getwindowgeometry --shell "$q" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    [[ -n "$WIDTH" ]] && clickScreen $((X + WIDTH - 15)) $((Y + 15))
    xdotool windowfocus --sync "$q" 2>/dev/null; sleep 0.3
}

# Answers the question with a key (Escape or Return); when the window manager
# kept the keys from it, with the button that key stands for (Cancel or
# Replace, where the question lays them out from its top-left corner).
answer() {
    waitFor '[[ -n "$(window "Replace the file")" ]]' || fail "no question before replacing"
    sleep 0.3
    focusQuestion
    xdotool key "$1"
    if ! waitFor '[[ -z "$(window "Replace the file")" ]]'; then
        local q X="" Y="" button=147
        [[ "$1" == Escape ]] && button=253
        q=$(window "Replace the file")
        [[ -n "$q" ]] && eval "$(xdotool getwindowgeometry --shell "$q" 2>/dev/null | grep -E '^(X|Y)=')"
        [[ -n "$X" ]] && clickScreen $((X + button)) $((Y + 177))
        waitFor '[[ -z "$(window "Replace the file")" ]]' || fail "question stays open"
    fi
}

click 438 358   # the LAYER tab
waitFor '[[ "$(import -window root "$HOME/now.png" && "$MORVIN_PROBE" pixel "$HOME/now.png" $(at 386 362))" == "FF6A1A" ]]' \
    || fail "the LAYER page did not come up"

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
