#!/usr/bin/python3
"""Compares beat engine variants on sets of songs with beat and chord truth.

Runs lumo-analyze (json) once per variant over every song of each set, then scores beats
(F-measure, CMLt, AMLt), tempo (within 4 % of the truth's median beat interval; songs
that change tempo also F on each side of the change), downbeats (F-measure of the
reported downbeats) and chords (majmin, weighted by duration) with each variant's grid.
Whole-set figures are means over the songs.

    nice -n 10 scripts/evaluate-beats.py --analyzer build/cli/lumo-analyze --out /tmp/beat-eval \\
        --set dev=CORPUS_DIR --set train=WAV_DIR:TRUTH_DIR --set live=WAV_DIR:TRUTH_DIR

A set is NAME=AUDIO_DIR[:TRUTH_DIR]: every .wav or .mp3 in AUDIO_DIR with NAME.beats and
NAME.lab in TRUTH_DIR (AUDIO_DIR when not given). Songs whose NAME.json gives a
performance.tempo_change get the halves' F too.

Not a test: it reads corpora, which the tests never do.
"""
import argparse
import glob
import json
import os
import subprocess
import sys

import mir_eval
import numpy as np

SLOWEST, FASTEST = 40.0, 220.0


def songs(spec):
    name, _, dirs = spec.partition("=")
    audio_dir, _, truth_dir = dirs.partition(":")
    truth_dir = truth_dir or audio_dir
    found = []
    for audio in sorted(glob.glob(os.path.join(audio_dir, "*.wav")) + glob.glob(os.path.join(audio_dir, "*.mp3"))):
        song = os.path.basename(audio).rsplit(".", 1)[0]
        base = os.path.join(truth_dir, song)
        if os.path.exists(base + ".beats") and os.path.exists(base + ".lab"):
            found.append((name, song, audio, base))
    return found


def analyse(analyzer, variant, files, out_dir, jobs, extra):
    os.makedirs(out_dir, exist_ok=True)
    missing = [f for f in files
               if not os.path.exists(os.path.join(out_dir, os.path.basename(f).rsplit(".", 1)[0] + ".json"))]
    if missing:
        cmd = [analyzer, "--format", "json", "--beat-engine", variant, "--jobs", str(jobs), "--output", out_dir]
        subprocess.run(cmd + extra + missing, check=True, stdout=subprocess.DEVNULL)


def beat_f(ref, est):
    ref, est = mir_eval.beat.trim_beats(ref), mir_eval.beat.trim_beats(est)
    return mir_eval.beat.f_measure(ref, est) if len(ref) and len(est) else 0.0


def score_song(result, base):
    truth = np.loadtxt(base + ".beats", ndmin=2)
    truth_times, truth_pos = truth[:, 0], truth[:, 1]
    beats = result.get("beats") or {}
    times = np.array(beats.get("times", []), dtype=float)
    per_bar = int(beats.get("beatsPerBar", 0))
    first = int(beats.get("firstDownbeat", 0))
    est_tempo = float(beats.get("tempo", 0.0))

    f = beat_f(truth_times, times)
    ref, est = mir_eval.beat.trim_beats(truth_times), mir_eval.beat.trim_beats(times)
    _, cmlt, _, amlt = mir_eval.beat.continuity(ref, est) if len(est) > 1 else (0, 0, 0, 0)
    true_tempo = 60.0 / np.median(np.diff(truth_times))
    tempo_ok = abs(est_tempo - true_tempo) <= 0.04 * true_tempo

    est_down = times[first::per_bar] if per_bar > 0 else np.array([])
    ref_down = truth_times[truth_pos == 1]
    down = beat_f(ref_down, est_down) if len(est_down) else 0.0

    halves = None
    facts = base + ".json"
    if os.path.exists(facts):
        with open(facts) as fh:
            change = (json.load(fh).get("performance") or {}).get("tempo_change")
        if change:
            at = float(change["time_s"])
            # Each side scored on its own, with the first 5 s of each ignored as usual.
            halves = [mir_eval.beat.f_measure(*(mir_eval.beat.trim_beats(x[sel(x)] - off)
                                                 for x in (truth_times, times)))
                      for sel, off in ((lambda x: x < at, 0.0), (lambda x: x >= at, at))]

    ref_int, ref_lab = mir_eval.io.load_labeled_intervals(base + ".lab")
    chords = result.get("chords", [])
    est_int = np.array([[c["start"], c["end"]] for c in chords], dtype=float).reshape(-1, 2)
    est_lab = [c["label"] for c in chords]
    est_int, est_lab = mir_eval.util.adjust_intervals(est_int, est_lab, ref_int.min(), ref_int.max(),
                                                      mir_eval.chord.NO_CHORD, mir_eval.chord.NO_CHORD)
    merged, r, e = mir_eval.util.merge_labeled_intervals(ref_int, ref_lab, est_int, est_lab)
    majmin = mir_eval.chord.weighted_accuracy(mir_eval.chord.majmin(r, e),
                                              mir_eval.util.intervals_to_durations(merged))
    return dict(f=f, cmlt=cmlt, amlt=amlt, tempo=float(tempo_ok), down=down, majmin=majmin,
                est_tempo=est_tempo, true_tempo=true_tempo, per_bar=per_bar, halves=halves,
                bounded=SLOWEST <= est_tempo <= FASTEST or est_tempo == 0.0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--analyzer", required=True)
    parser.add_argument("--out", required=True, help="folder for the results, one sub-folder per variant and set")
    parser.add_argument("--set", action="append", required=True, help="NAME=AUDIO_DIR[:TRUTH_DIR]")
    parser.add_argument("--variants", nargs="+", default=["v4", "v5"])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--per-song", action="store_true")
    parser.add_argument("--extra", nargs="*", default=[], help="further lumo-analyze options")
    args = parser.parse_args()

    found = [s for spec in args.set for s in songs(spec)]
    print(f"{len(found)} songs", file=sys.stderr)
    table = {}
    for variant in args.variants:
        table[variant] = {}
        for set_name in dict.fromkeys(s[0] for s in found):
            out_dir = os.path.join(args.out, variant, set_name)
            members = [s for s in found if s[0] == set_name]
            analyse(args.analyzer, variant, [s[2] for s in members], out_dir, args.jobs, args.extra)
            for _, song, _, base in members:
                with open(os.path.join(out_dir, song + ".json")) as fh:
                    table[variant][(set_name, song)] = score_song(json.load(fh), base)

    keys = ["f", "cmlt", "amlt", "tempo", "down", "majmin"]
    if args.per_song:
        for set_name, song, *_ in found:
            print(song, " | ".join(
                f"{v} F {table[v][(set_name, song)]['f']:.2f} "
                f"T {table[v][(set_name, song)]['est_tempo']:.1f}/{table[v][(set_name, song)]['true_tempo']:.1f}"
                f" bar {table[v][(set_name, song)]['per_bar']} D {table[v][(set_name, song)]['down']:.2f}"
                f" C {table[v][(set_name, song)]['majmin']:.3f}"
                for v in args.variants))
    for set_name in list(dict.fromkeys(s[0] for s in found)) + ["all"]:
        print(f"\n{set_name}")
        for variant in args.variants:
            rows = [r for (s, _), r in table[variant].items() if set_name in ("all", s)]
            means = [np.mean([r[k] for r in rows]) for k in keys]
            line = f"  {variant}: " + "  ".join(f"{k} {m:.3f}" for k, m in zip(keys, means))
            line += f"  (tempo right {int(sum(r['tempo'] for r in rows))}/{len(rows)}"
            line += f", outside {SLOWEST:.0f}-{FASTEST:.0f} BPM: {sum(not r['bounded'] for r in rows)})"
            changing = [r for r in rows if r["halves"]]
            if changing:
                line += (f"\n      tempo-change songs ({len(changing)}): F {np.mean([r['f'] for r in changing]):.3f}"
                         f", halves {np.mean([r['halves'][0] for r in changing]):.3f}"
                         f" / {np.mean([r['halves'][1] for r in changing]):.3f}"
                         f", tempo right {int(sum(r['tempo'] for r in changing))}/{len(changing)}")
            print(line)


if __name__ == "__main__":
    main()
