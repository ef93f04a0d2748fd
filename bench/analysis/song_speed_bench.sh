#!/usr/bin/env bash
# One 4-minute 44.1 kHz stereo song through lumo-analyze as a user runs it: CPU time per
# audio minute, wall time on one core (taskset) and on two, peak memory; chords only
# (--no-beats) and with both engines. Medians of RUNS runs (default 5) after one warm-up.
# usage: bench/analysis/song_speed_bench.sh [LUMO_ANALYZE] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
cli=$(realpath "${1:-build-release/cli/lumo-analyze}")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench_common.sh
. bench/analysis/bench_common.sh
long_example 240 "$work/song.wav"

# median of the numbers on standard input
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# row LABEL CPUS ARGS...: one table row, CPUS a taskset list
row() {
    local label=$1 cpus=$2
    shift 2
    : >"$work/times"
    for i in $(seq 0 "$runs"); do
        /usr/bin/time -f '%U %S %e %M' -o "$work/time" taskset -c "$cpus" "$cli" "$@" "$work/song.wav" >/dev/null 2>&1
        [ "$i" -eq 0 ] || cat "$work/time" >>"$work/times"
    done
    local cpu wall mb
    cpu=$(awk '{ print $1 + $2 }' "$work/times" | median)
    wall=$(awk '{ print $3 }' "$work/times" | median)
    mb=$(awk '{ print $4 / 1024 }' "$work/times" | median)
    printf '| %s | %s | %.3f | %.2f | %.0f |\n' "$label" "$cpus" "$(echo "$cpu / 4" | bc -l)" "$wall" "$mb"
}

echo "| job (4-minute song, 44.1 kHz stereo) | cores | CPU s per audio minute | wall s | peak MB |"
echo "|---|---|---|---|---|"
row "chords only" 0 --no-beats
row "chords only" 0,1 --no-beats
row "chords and beats" 0 --jobs 1
row "chords and beats" 0,1 --jobs 1
