#!/usr/bin/env bash
# Peak memory of `lumo-analyze -` with an hour of CD audio piped in, against the same file
# by its path. Standard input is held in a temporary file in TMPDIR, so both should need
# about the same memory. Budget: standard input at most 50 MB above the file.
# usage: bench/analysis/stdin_memory_bench.sh [LUMO_ANALYZE] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
cli=$(realpath "${1:-build-release/cli/lumo-analyze}")
seconds=${2:-3600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench_common.sh
. bench/analysis/bench_common.sh
# The example song repeated to `seconds` as 44.1 kHz stereo 16-bit WAV.
long_example "$seconds" "$work/long.wav"


read -r file_wall file_kb < <(measure "$cli" --format json "$work/long.wav")
cp "$work/out.json" "$work/from-file.json"
read -r pipe_wall pipe_kb < <(measure sh -c 'cat "$1" | "$2" --format json -' sh "$work/long.wav" "$cli")
same=$(/usr/bin/python3 - "$work/from-file.json" "$work/out.json" <<'PY'
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:])
a.pop("file"); b.pop("file")
print("identical" if a == b else "DIFFERENT")
PY
)
printf -- '- %d s of WAV (%.0f MB) by path: peak resident %.0f MB, %.1f s\n' "$seconds" \
    "$(echo "$(stat -c %s "$work/long.wav") / 1048576" | bc -l)" "$(echo "$file_kb / 1024" | bc -l)" "$file_wall"
printf -- '- the same on standard input: peak resident %.0f MB, %.1f s; results %s\n' \
    "$(echo "$pipe_kb / 1024" | bc -l)" "$pipe_wall" "$same"
over=$(( (pipe_kb - file_kb) / 1024 ))
if [ "$over" -gt 50 ]; then
    echo "- over budget: standard input needs $over MB more than the file (budget 50 MB)"
    exit 1
fi
echo "- within budget: standard input needs $over MB more than the file (budget 50 MB)"
