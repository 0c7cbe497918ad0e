#!/usr/bin/env bash
# The VST3 and LV2 bundles exist, and the LV2 manifest carries our own URI.
set -eu
artefacts="$1"
vst3="$artefacts/VST3/Morvin Sampler.vst3/Contents/x86_64-linux/Morvin Sampler.so"
lv2="$artefacts/LV2/Morvin Sampler.lv2"
test -f "$vst3" || { echo "missing $vst3"; exit 1; }
test -f "$lv2/manifest.ttl" || { echo "missing LV2 manifest"; exit 1; }
grep -q 'https://halden.audio/plugins/morvin-sampler' "$lv2/manifest.ttl" || { echo "LV2 URI wrong"; cat "$lv2/manifest.ttl"; exit 1; }
echo "bundles ok"
