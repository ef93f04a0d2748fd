# Shared by the command line's benchmarks; sourced, with $cli and $work set.

# "wall seconds, peak resident kB" of one run; its output in $work/out.json.
measure() { /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out.json" 2>"$work/err"; cat "$work/time"; }

# long_example SECONDS OUT: the example song repeated to SECONDS as a WAV like it.
long_example() {
    [ -f "$work/example.wav" ] || "$cli" --write-example "$work/example.wav"
    /usr/bin/python3 - "$work/example.wav" "$2" "$1" <<'PY'
import sys, wave
src, dst, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
with wave.open(src) as w:
    params, frames = w.getparams(), w.readframes(w.getnframes())
    rate = w.getframerate()
with wave.open(dst, "wb") as out:
    out.setparams(params)
    needed = int(seconds * rate) * params.sampwidth * params.nchannels
    while needed > 0:
        out.writeframes(frames[:needed])
        needed -= len(frames)
PY
}
