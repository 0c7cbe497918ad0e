#!/usr/bin/env bash
# Drives the real standalone app in a real window with real X input: starts it
# on a virtual display with a window manager and a JACK server on its dummy
# driver (so audio blocks run and played keys light up), finds the editor in
# screenshots, clicks and types, and checks what the screen shows.
#   editor_window_e2e.sh <app> <work folder> <screen probe>
set -u
app="$1"
work="$2/e2e"
probe="$3"
rm -rf "$work" && mkdir -p "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

fail() { echo "FAIL: $*"; [[ -f "$work/app.log" ]] && tail -20 "$work/app.log"; exit 1; }

# A JACK server of this run's own, so that no other server on the machine is touched.
export JACK_DEFAULT_SERVER="morvin-e2e-$$-$RANDOM" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd=$!
cat >"$XDG_CONFIG_HOME/Morvin Sampler.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
XML

# The library holds one folder of three notes, named so that they map
# chromatically: the browser lists it in its root view.
samples="$work/home/Samples/Piano Set"
mkdir -p "$samples" "$HOME/Music/Morvin Sampler"
for note in C3 E3 G3; do
    sox -n -r 44100 -c 1 -b 16 "$samples/Piano $note.wav" synth 0.2 sine 440 || fail "sox made no sample"
done
printf 'folder=%s\r\n' "$samples" >"$HOME/Music/Morvin Sampler/Library.txt"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1040x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() { kill "${pid:-}" "${wm:-}" "$xvfb" "$jackd" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
[[ -s "$work/display" ]] || fail "no virtual display"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
# The window manager must be managing the screen before the app maps its
# window, or the window keeps its own size.
wm=$("$(dirname "$0")/start_window_manager.sh" "$work/wm.log") || fail "no window manager"
jack_wait -w -t 20 >/dev/null || fail "the JACK server did not start"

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

# Where the editor is. The window manager resizes the window after it first
# maps: two looks a little apart must agree, at the scale this 1600-pixel
# screen gives the editor (about 1.24).
settle() {
    local previous="" g
    for i in $(seq 1 100); do
        g=$("$probe" locate "$(shot)") || g=""
        if [[ -n "$g" && "$g" == "$previous" ]] && awk -v g="$g" 'BEGIN { split(g, a, " "); exit !(a[3] > 1.2) }'; then
            read -r ox oy scale <<<"$g"; return 0
        fi
        # A window manager that has not filled the screen with the window
        # after a few seconds is asked to, as a hand would.
        if (( i == 20 )); then
            xdotool windowmove "$window" 0 0 windowsize "$window" 100% 100% 2>/dev/null
        fi
        previous="$g"
        sleep 0.3
    done
    return 1
}

# Screen position of a root point.
at() { awk -v ox="$ox" -v oy="$oy" -v s="$scale" -v x="$1" -v y="$2" 'BEGIN { printf "%d %d\n", ox + x * s, oy + y * s }'; }
# The colour at root (x, y) in a screenshot.
colour_in() { local p; p=$(at "$2" "$3"); "$probe" pixel "$1" $p; }
# Waits until the pixel at root (x, y) has the colour, up to about 5 s.
wait_colour() {
    for _ in $(seq 1 50); do
        [[ "$(colour_in "$(shot)" "$1" "$2")" == "$3" ]] && return 0
        sleep 0.1
    done
    return 1
}
# True when two screenshots show the same in the root box x, y, w, h.
same_box() {
    local p; p=$(at "$3" "$4")
    local w h
    w=$(awk -v s="$scale" -v v="$5" 'BEGIN { printf "%d", v * s }')
    h=$(awk -v s="$scale" -v v="$6" 'BEGIN { printf "%d", v * s }')
    "$probe" same "$1" "$2" $p "$w" "$h"
}
# Waits until the screen differs from a screenshot in the root box x, y, w, h, up to about 5 s.
wait_box_changes() {
    for _ in $(seq 1 50); do
        same_box "$1" "$(shot)" "$2" "$3" "$4" "$5" || return 0
        sleep 0.1
    done
    return 1
}
# The instrument the app kept in its settings file, as text. The framework's
# own base64: the length, a dot, then six bits a letter, lowest bits first.
saved_state() {
    sed -n 's/.*name="filterState" val="\([^"]*\)".*/\1/p' "$1" | LC_ALL=C awk '
        BEGIN {
            t = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
            for (i = 1; i <= 64; i++) v[substr(t, i, 1)] = i - 1
        }
        {
            s = substr($0, index($0, ".") + 1); acc = 0; bits = 0
            for (i = 1; i <= length(s); i++) {
                acc += v[substr(s, i, 1)] * 2 ^ bits; bits += 6
                while (bits >= 8) {
                    b = acc % 256; acc = int(acc / 256); bits -= 8
                    if (b == 10 || (b >= 32 && b < 127)) printf "%c", b
                }
            }
        }'
}
# A press held for a moment, as a hand clicks.
click_at() { xdotool mousemove $(at "$1" "$2"); sleep 0.05; xdotool mousedown 1; sleep 0.08; xdotool mouseup 1; }

settle || fail "editor never drawn at its full size"
echo "editor at $ox, $oy, scale $scale"

# The look switch: the background turns dark and "Look.txt" says so.
wait_colour 1000 360 E6E8EC || fail "light background not seen"
click_at 1107 26
if ! wait_colour 1000 360 15171A; then
    # A press that reached no one (still light) is tried once more.
    click_at 1107 26
    wait_colour 1000 360 15171A || fail "look switch did not turn the editor dark"
fi
[[ "$(cat "$XDG_CONFIG_HOME/Halden/Look.txt")" == "dark" ]] || fail "Look.txt not written"
echo "look switch: dark"

# An edit and its undo with real keys: select the layer's zones, delete them, Ctrl+Z.
before=$(shot)
click_at 1000 360
xdotool key ctrl+a Delete
wait_box_changes "$before" 634 9 250 16 || fail "Ctrl+A and Delete changed nothing"
xdotool key ctrl+z
undone=""
for _ in $(seq 1 50); do
    same_box "$before" "$(shot)" 634 9 250 16 && { undone=1; break; }
    sleep 0.1
done
[[ -n "$undone" ]] || fail "Ctrl+Z did not bring the zones back"
echo "undo: done"

# The on-screen keyboard: a key held with the mouse sounds and lights up.
xdotool mousemove $(at 635 330); sleep 0.05; xdotool mousedown 1
lit=""
for _ in $(seq 1 50); do
    [[ "$(colour_in "$(shot)" 635 330)" == "FF6A1A" ]] && { lit=1; break; }
    sleep 0.1
done
xdotool mouseup 1
[[ -n "$lit" ]] || fail "the held key did not light up"
wait_colour 635 330 C9CDD3 || fail "the key stayed lit after the release"
echo "keyboard: lit while held"

# The instrument menu: a built-in instrument chosen from its sub-menu.
click_at 356 26
sleep 0.5
xdotool mousemove $(at 416 105); sleep 0.6
xdotool mousemove $(at 960 105); sleep 0.2
xdotool mousemove $(at 960 124); sleep 0.3
xdotool mousedown 1; sleep 0.08; xdotool mouseup 1
# The button's caption changes to the new instrument's name. Its left part
# is never under the menu, which opens at the pointer.
wait_box_changes "$before" 214 13 136 26 || fail "the instrument button did not change"
echo "menu: built-in instrument chosen"

# A folder row dragged from the browser onto the key map maps its sounds: the
# layer tabs count the new zones. The row's folder icon shows it is listed.
wait_colour 18 138 DD991B || fail "the browser does not list the library folder"
unmapped=$(shot)
xdotool mousemove $(at 90 138); sleep 0.05; xdotool mousedown 1
for i in $(seq 1 12); do
    xdotool mousemove $(at $((90 + i * 47)) $((138 + i * 5))); sleep 0.03
done
xdotool mouseup 1
wait_box_changes "$unmapped" 254 56 808 34 || fail "the folder dropped on the key map added no zones"
echo "browser: folder dragged onto the key map"

# Rename from the instrument menu, chosen with the keys (Up from the top wraps
# to its last item that can be chosen); the prompt takes the typing at once.
unnamed=$(shot)
click_at 356 26
wait_box_changes "$unnamed" 380 60 200 40 || fail "the instrument menu did not open"
xdotool key Up Return
prompt=""
for _ in $(seq 1 50); do
    prompt=$(xdotool search --name '^Name this instrument$' 2>/dev/null | head -1)
    [[ -n "$prompt" ]] && break
    sleep 0.1
done
[[ -n "$prompt" ]] || fail "Rename... opened no prompt"
# Typed once the window manager has made the prompt the active window, as a hand would.
active=""
for _ in $(seq 1 50); do
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$prompt" ]] && { active=1; break; }
    sleep 0.1
done
[[ -n "$active" ]] || fail "the prompt never became the active window"
xdotool type --delay 30 "Brass Pad"
xdotool key Return
renamed=""
for _ in $(seq 1 50); do
    if ! xdotool search --name '^Name this instrument$' >/dev/null 2>&1 \
        && ! same_box "$unnamed" "$(shot)" 214 13 136 26; then
        renamed=1; break
    fi
    sleep 0.1
done
[[ -n "$renamed" ]] || fail "the prompt did not close with a new caption on the instrument button"
echo "rename: typed into the prompt"

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the app did not quit on SIGTERM"
state=$(saved_state "$XDG_CONFIG_HOME/Morvin Sampler.settings")
grep -q '<SampleQuarn [^>]*name="Brass Pad"' <<<"$state" || fail "the saved instrument is not named Brass Pad"
for note in C3 E3 G3; do
    grep -qF "/Piano Set/Piano $note.wav\"" <<<"$state" || fail "the saved instrument has no zone on Piano $note.wav"
done
echo "saved: the new name and the folder's samples"
echo "PASS"
exit 0
