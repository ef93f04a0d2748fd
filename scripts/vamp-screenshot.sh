#!/usr/bin/env bash
# Opens AUDIO_FILE in Sonic Visualiser under a virtual display with the plugin built in
# BUILD_DIR/vamp, adds the chord and beat layers from it, and saves a picture of the whole
# window as OUTPUT.png (default docs/vamp-sonic-visualiser.png).
# Needs the Debian packages sonic-visualiser, xvfb, x11-apps and netpbm.
# Usage: scripts/vamp-screenshot.sh AUDIO_FILE [OUTPUT.png] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
audio=$(realpath "$1")
output=$(realpath -m "${2:-docs/vamp-sonic-visualiser.png}")
plugins=$(realpath "${3:-build}/vamp")
for tool in sonic-visualiser xvfb-run xwd xwdtopnm pnmtopng; do
  command -v "$tool" > /dev/null || { echo "$tool is missing (Debian: sonic-visualiser xvfb x11-apps netpbm)" >&2; exit 1; }
done
[ -f "$plugins/lumo-vamp.so" ] || { echo "no plugin in $plugins: build the target lumo-vamp first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vamp-screenshot.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A settings file of its own: no welcome dialog asking for the network, no splash screen.
mkdir -p "$work/.config/sonic-visualiser"
cat > "$work/.config/sonic-visualiser/Sonic Visualiser.conf" <<'CONF'
[Preferences]
network-permission-4.5.1=false
show-splash=false
CONF
cat > "$work/script.txt" <<'OSC'
/resize 1400 860
3
/transform vamp:lumo-vamp:analysis:chords
/transform vamp:lumo-vamp:analysis:beats
8
/zoom fit
60
/quit
OSC
cat > "$work/run.sh" <<'RUN'
#!/usr/bin/env bash
sonic-visualiser --no-audio --no-splash --osc-script "$WORK/script.txt" "$AUDIO" > "$WORK/sv.log" 2>&1 &
sv=$!
sleep 20
xwd -root -silent | xwdtopnm 2> /dev/null | pnmtopng > "$OUTPUT"
kill "$sv" 2> /dev/null || true
wait "$sv" 2> /dev/null || true
RUN
chmod +x "$work/run.sh"
HOME="$work" VAMP_PATH="$plugins" WORK="$work" AUDIO="$audio" OUTPUT="$output" \
  xvfb-run -a -s "-screen 0 1400x860x24" "$work/run.sh"
grep -q 'transform "vamp:lumo-vamp:analysis:beats"' "$work/sv.log" || { cat "$work/sv.log" >&2; exit 1; }
echo "$output"
