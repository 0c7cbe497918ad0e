#!/usr/bin/env bash
# Sets up, builds and starts the standalone app.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" --target MorvinSampler_Standalone
app="$root/build/MorvinSampler_artefacts/Release/Standalone/Morvin Sampler"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$app"
else
    echo "No display: starting on a virtual one."
    exec xvfb-run -a "$app"
fi
