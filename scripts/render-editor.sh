#!/usr/bin/env bash
# Renders the editor offscreen into PNG files (both looks, 1280x800 and
# 1600x1000, every page, with a built-in instrument and with an empty one).
#   bash scripts/render-editor.sh [folder]     (default: build/editor-pictures)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="${1:-$root/build/editor-pictures}"
bash "$root/scripts/build.sh" --target morvin_render
mkdir -p "$out"
"$root/build/tests/morvin_render" "$out"
