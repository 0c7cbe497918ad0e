#!/usr/bin/env bash
# Starts the standalone app on a virtual display, lets it settle, then sends it
# a signal (TERM, as a session's log-out does, or INT) and expects it to quit
# through its normal quit: exit status 0 and its settings file written, with
# the instrument's state in it.
#
#   standalone_smoke.sh APP HOME_BASE SIGNAL [jack]
#
# With "jack", a JACK server on its dummy driver runs meanwhile, the settings
# name JACK as the audio device type, and the app has to show up as a JACK
# client with its outputs, and still name JACK in its settings afterwards.
set -u
app="$1"
signal="$3"
mode="${4:-}"
home="$2/standalone-${signal,,}${mode:+-$mode}"
rm -rf "$home" && mkdir -p "$home/.config"
export HOME="$home" XDG_CONFIG_HOME="$home/.config"
settings="$home/.config/Morvin Sampler.settings"

# Every run has a JACK server name of its own, so that no other server on this
# machine is reached, and none is started behind the test's back.
export JACK_DEFAULT_SERVER="morvin-test-$$-$RANDOM" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jackd_pid=""
cleanup() {
    if [[ -n "$jackd_pid" ]]; then
        kill "$jackd_pid" 2>/dev/null
        wait "$jackd_pid" 2>/dev/null
    fi
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; [[ -f "$home/app.log" ]] && { echo "--- app log"; tail -n 40 "$home/app.log"; }; exit 1; }

if [[ "$mode" == "jack" ]]; then
    for tool in jackd jack_wait jack_lsp; do
        command -v "$tool" >/dev/null || fail "$tool missing (scripts/setup.sh installs jackd2)"
    done

    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$home/jackd.log" 2>&1 &
    jackd_pid=$!
    jack_wait -w -t 20 >/dev/null || { cat "$home/jackd.log"; fail "the JACK server did not start"; }

    cat > "$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
XML
fi

# Under AddressSanitizer: the system libraries the app loads for sound and
# display (and unloads again) keep one-time allocations the leak check can no
# longer place, so only the unit tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

export MORVIN_SMOKE_SIGNAL="$signal" MORVIN_SMOKE_MODE="$mode"
runner="$home/runner.sh"
cat > "$runner" <<'INNER'
#!/usr/bin/env bash
command -v matchbox-window-manager >/dev/null && { matchbox-window-manager >/dev/null 2>&1 & }
"$1" >"$HOME/app.log" 2>&1 &
pid=$!

jack_seen=0
for _ in $(seq 1 40); do
    sleep 0.25
    kill -0 "$pid" 2>/dev/null || { echo "app exited early"; exit 1; }
    if [[ "$MORVIN_SMOKE_MODE" == "jack" ]] && jack_lsp 2>/dev/null | grep -q '^Morvin Sampler:'; then
        jack_seen=1
    fi
done

if [[ "$MORVIN_SMOKE_MODE" == "jack" ]]; then
    jack_lsp 2>/dev/null > "$HOME/jack-ports.txt"
    [[ $jack_seen == 1 ]] || { echo "the app is no JACK client; ports:"; cat "$HOME/jack-ports.txt"; kill -9 "$pid"; exit 1; }
fi

kill "-$MORVIN_SMOKE_SIGNAL" "$pid"
for _ in $(seq 1 60); do
    sleep 0.25
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"; rc=$?
        echo "app exit code $rc"
        exit $rc
    fi
done
echo "app did not quit"; kill -9 "$pid"; exit 1
INNER
chmod +x "$runner"

# Parallel tests look for a free display from different numbers (-n before -a).
xvfb-run -n $((100 + RANDOM % 800)) -a "$runner" "$app" || fail "the app did not quit cleanly on SIG$signal"

[[ -f "$settings" ]] || fail "no settings file written"
grep -q 'name="filterState"' "$settings" || fail "the settings file lacks the instrument's state"

if [[ "$mode" == "jack" ]]; then
    grep -q 'Morvin Sampler:out_1' "$home/jack-ports.txt" || fail "the app's first output is not on the JACK graph"
    grep -q 'deviceType="JACK"' "$settings" || fail "the settings no longer name JACK"
fi

echo "ok: SIG$signal ${mode:+($mode) }quit cleanly and wrote its settings"
