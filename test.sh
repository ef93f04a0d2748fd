#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under a virtual display,
# with ALSA's null device as sound card). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
cmake --build build -j "$jobs"

test_home=$(./scripts/null-audio-home.sh)
trap 'rm -rf "$test_home"' EXIT
HOME="$test_home" xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900
