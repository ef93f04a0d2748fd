#!/usr/bin/env bash
# Speed and memory of lumo-analyze as users run it: the real-time factor of the whole
# analysis (decode + both engines) per corpus file and for a 4-minute MP3, the speed-up
# of --jobs 2 over --jobs 1 on the corpus, and the peak memory for a 1-hour MP3.
# usage: bench/analysis/lumo_analyze_bench.sh [LUMO_ANALYZE] [CORPUS_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
cli=$(realpath "${1:-build-release/cli/lumo-analyze}")
corpus=$(realpath "${2:-../shared/corpus}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# seconds of audio in a lumo-analyze JSON result
duration_of() { /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["duration"])' "$1"; }

# shellcheck source=bench_common.sh
. bench/analysis/bench_common.sh

# A WAV of the example song repeated to `seconds`, then as 192 kb/s MP3.
make_mp3() {
    local seconds=$1 target=$2
    long_example "$seconds" "$work/long.wav"
    lame --quiet -b 192 "$work/long.wav" "$target"
    rm -f "$work/long.wav"
}

echo "## Real-time factor per file (--jobs 1)"
echo
echo "| file | audio s | wall s | x real time | peak MB |"
echo "|---|---|---|---|---|"
total_audio=0
for file in "$corpus"/*.mp3; do
    read -r wall kb < <(measure "$cli" --format json --jobs 1 "$file")
    audio=$(duration_of "$work/out.json")
    total_audio=$(echo "$total_audio + $audio" | bc -l)
    printf '| %s | %.1f | %.2f | %.1f | %.0f |\n' "$(basename "$file")" "$audio" "$wall" \
        "$(echo "$audio / $wall" | bc -l)" "$(echo "$kb / 1024" | bc -l)"
done

make_mp3 240 "$work/four-minutes.mp3"
read -r wall kb < <(measure "$cli" --format json --jobs 1 "$work/four-minutes.mp3")
audio=$(duration_of "$work/out.json")
printf '| 4-minute MP3 (generated) | %.1f | %.2f | %.1f | %.0f |\n' "$audio" "$wall" \
    "$(echo "$audio / $wall" | bc -l)" "$(echo "$kb / 1024" | bc -l)"

echo
echo "## Batch speed-up on the corpus"
echo
read -r one _ < <(measure "$cli" --format json --output "$work/one" --jobs 1 "$corpus"/*.mp3)
read -r two _ < <(measure "$cli" --format json --output "$work/two" --jobs 2 "$corpus"/*.mp3)
printf -- '- --jobs 1: %.2f s, --jobs 2: %.2f s for %.0f s of audio: speed-up %.2fx (on %d cores)\n' \
    "$one" "$two" "$total_audio" "$(echo "$one / $two" | bc -l)" "$(nproc)"

echo
echo "## Peak memory for a 1-hour MP3"
echo
make_mp3 3600 "$work/one-hour.mp3"
read -r wall kb < <(measure "$cli" --format json --jobs 1 "$work/one-hour.mp3")
printf -- '- 1-hour MP3: peak resident %.0f MB (target: under 400 MB), %.1f s, %.1fx real time\n' \
    "$(echo "$kb / 1024" | bc -l)" "$wall" "$(echo "3600 / $wall" | bc -l)"
