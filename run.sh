#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the program's main job:
# the desktop program when there is a display, otherwise the command-line
# analyser on AUDIO_FILE (or on a short example song it generates).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j "$(nproc)"

app="build-release/app/SdkDemo_artefacts/Release/SdkDemo"
cli="build-release/cli/lumo-analyze"

if [ -n "${DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

echo "No display (DISPLAY is not set): analysing on the command line instead." >&2
if [ ! -x "$cli" ]; then
  echo "The command-line analyser is not built yet; start the program with a display, e.g. xvfb-run ./run.sh" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  example="build-release/example-song.wav"
  "$cli" --write-example "$example"
  set -- "$example"
fi
exec "$cli" --format lab "$@"
