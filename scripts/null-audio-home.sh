#!/usr/bin/env bash
# Prints a fresh temporary HOME whose .asoundrc points ALSA at its null device,
# so the audio device opens and playback really runs on a machine without a sound card.
set -euo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/sdkdemo-home.XXXXXX")
cat > "$home/.asoundrc" <<'ASOUND'
pcm.!default { type null }
ctl.!default { type hw card 0 }
ASOUND
echo "$home"
