#!/usr/bin/env bash
# Fails, naming the file and line, where a source file differs from what .clang-format
# makes of it. Fix with: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
find analysis app beat_engine bench chord_engine controllable core display dsp example_song fuzz music_theory output python tests cli vamp \
     \( -name '*.cpp' -o -name '*.h' \) -not -path 'fuzz/corpus/*' -not -path 'tests/layers/fixture/*' -print0 |
  xargs -0 clang-format "${mode[@]}"
