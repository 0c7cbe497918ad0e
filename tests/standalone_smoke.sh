#!/usr/bin/env bash
# Starts the standalone app on a virtual display with no sound card, lets it
# settle, then asks it to quit (SIGINT) and expects a clean exit.
set -u
app="$1"
home="$2/standalone"
rm -rf "$home" && mkdir -p "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/.config"

# Under AddressSanitizer: the system libraries the app loads for sound and
# display (and unloads again) keep one-time allocations the leak check can no
# longer place, so only the unit tests check for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

runner=$(mktemp)
cat > "$runner" <<'INNER'
#!/usr/bin/env bash
command -v matchbox-window-manager >/dev/null && { matchbox-window-manager >/dev/null 2>&1 & }
"$1" >"$HOME/app.log" 2>&1 &
pid=$!
for _ in $(seq 1 40); do
    sleep 0.25
    kill -0 "$pid" 2>/dev/null || { echo "app exited early"; cat "$HOME/app.log"; exit 1; }
done
kill -INT "$pid"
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
xvfb-run -a "$runner" "$app"
rc=$?
rm -f "$runner"
exit $rc
