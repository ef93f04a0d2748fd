#!/usr/bin/env bash
# Pictures of the window for docs/, under a virtual display and a silent audio device:
#   scripts/take-screenshots.sh SONG [SECONDS]
# SONG is any WAV, AIFF or MP3; SECONDS is where playback is shown (default 12).
set -euo pipefail
cd "$(dirname "$0")/.."
song="${1:?usage: scripts/take-screenshots.sh SONG [SECONDS]}"
at="${2:-12}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build -j 2 --target window-screenshots
HOME="$(scripts/null-audio-home.sh)" xvfb-run -a -s "-screen 0 1920x1200x24" \
  build/tests/app/window-screenshots "$song" docs "$at"
