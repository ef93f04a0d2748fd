#!/usr/bin/env bash
# Peak memory of lumo-analyze per hour of audio: the example song repeated to one and to
# three hours (44.1 kHz stereo WAV), each dictionary; the growth per hour is the difference
# of the two over two hours. Budget: a 3-hour file with the extended dictionary in at most
# BUDGET_MB (default 300 MB; it took 716 MB while the chord engine kept its pitch salience
# with the zeros and the decoder kept every frame's emissions, state probabilities and
# back pointers).
# usage: bench/analysis/memory_per_hour_bench.sh [LUMO_ANALYZE] [BUDGET_MB]
set -euo pipefail
cd "$(dirname "$0")/../.."
cli=$(realpath "${1:-build-release/cli/lumo-analyze}")
budget=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench_common.sh
. bench/analysis/bench_common.sh

# peak resident kB of one run
peak() { /usr/bin/time -f '%M' -o "$work/time" "$cli" --format json "$@" >/dev/null 2>"$work/err"; cat "$work/time"; }

long_example 3600 "$work/one.wav"
long_example 10800 "$work/three.wav"
echo "| dictionary | 1 hour | 3 hours | per hour |"
echo "|---|---|---|---|"
status=0
for dictionary in majmin extended inversions; do
    one=$(peak --dictionary "$dictionary" "$work/one.wav")
    three=$(peak --dictionary "$dictionary" "$work/three.wav")
    printf '| %s | %.0f MB | %.0f MB | %.0f MB |\n' "$dictionary" "$(echo "$one / 1024" | bc -l)" \
        "$(echo "$three / 1024" | bc -l)" "$(echo "($three - $one) / 2048" | bc -l)"
    if [ "$dictionary" = extended ] && [ $((three / 1024)) -gt "$budget" ]; then
        status=1
    fi
done
if [ "$status" -ne 0 ]; then
    echo "over budget: the 3-hour file with the extended dictionary needs more than $budget MB"
fi
exit "$status"
