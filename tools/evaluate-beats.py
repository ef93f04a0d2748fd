#!/usr/bin/python3
"""Compares the beat engine variants on the development and training songs.

Runs lumo-analyze (json) once per variant over every song with truth, then scores beats
(F-measure, CMLt, AMLt), tempo (within 4 % of the truth's median beat interval), downbeats
(F-measure of the reported downbeats) and chords (majmin, weighted by duration) with each
variant's grid. Whole-set figures are means over the songs.

    nice -n 10 tools/evaluate-beats.py --analyzer build/tools/lumo-analyze --out /tmp/beat-eval

Not a test: it reads the corpus, which the tests never do.
"""
import argparse
import glob
import json
import os
import subprocess
import sys

import mir_eval
import numpy as np

DEV = "/work/shared/corpus"
TRAIN_TRUTH = "/work/shared/corpus-train"
TRAIN_AUDIO = "/work/data/train-wav"


def songs():
    found = []
    for mp3 in sorted(glob.glob(os.path.join(DEV, "dev_*.mp3"))):
        base = mp3[:-4]
        found.append((os.path.basename(base), mp3, base + ".beats", base + ".lab"))
    for wav in sorted(glob.glob(os.path.join(TRAIN_AUDIO, "trn_*.wav"))):
        name = os.path.basename(wav)[:-4]
        base = os.path.join(TRAIN_TRUTH, name)
        if os.path.exists(base + ".beats"):
            found.append((name, wav, base + ".beats", base + ".lab"))
    return found


def analyse(analyzer, variant, files, out_dir, jobs):
    os.makedirs(out_dir, exist_ok=True)
    missing = [f for f in files
               if not os.path.exists(os.path.join(out_dir, os.path.basename(f).rsplit(".", 1)[0] + ".json"))]
    if missing:
        cmd = [analyzer, "--format", "json", "--beat-engine", variant, "--jobs", str(jobs), "--output", out_dir]
        subprocess.run(cmd + missing, check=True, stdout=subprocess.DEVNULL)


def score_song(result, beats_path, lab_path):
    truth = np.loadtxt(beats_path, ndmin=2)
    truth_times, truth_pos = truth[:, 0], truth[:, 1]
    beats = result.get("beats") or {}
    times = np.array(beats.get("times", []), dtype=float)
    per_bar = int(beats.get("beatsPerBar", 0))
    first = int(beats.get("firstDownbeat", 0))
    est_tempo = float(beats.get("tempo", 0.0))

    ref = mir_eval.beat.trim_beats(truth_times)
    est = mir_eval.beat.trim_beats(times)
    f = mir_eval.beat.f_measure(ref, est)
    _, cmlt, _, amlt = mir_eval.beat.continuity(ref, est) if len(est) > 1 else (0, 0, 0, 0)
    true_tempo = 60.0 / np.median(np.diff(truth_times))
    tempo_ok = abs(est_tempo - true_tempo) <= 0.04 * true_tempo

    est_down = times[first::per_bar] if per_bar > 0 else np.array([])
    ref_down = truth_times[truth_pos == 1]
    down = mir_eval.beat.f_measure(mir_eval.beat.trim_beats(ref_down), mir_eval.beat.trim_beats(est_down)) \
        if len(est_down) else 0.0

    ref_int, ref_lab = mir_eval.io.load_labeled_intervals(lab_path)
    chords = result.get("chords", [])
    est_int = np.array([[c["start"], c["end"]] for c in chords], dtype=float).reshape(-1, 2)
    est_lab = [c["label"] for c in chords]
    est_int, est_lab = mir_eval.util.adjust_intervals(est_int, est_lab, ref_int.min(), ref_int.max(),
                                                      mir_eval.chord.NO_CHORD, mir_eval.chord.NO_CHORD)
    merged, r, e = mir_eval.util.merge_labeled_intervals(ref_int, ref_lab, est_int, est_lab)
    majmin = mir_eval.chord.weighted_accuracy(mir_eval.chord.majmin(r, e),
                                              mir_eval.util.intervals_to_durations(merged))
    return dict(f=f, cmlt=cmlt, amlt=amlt, tempo=float(tempo_ok), down=down, majmin=majmin,
                est_tempo=est_tempo, true_tempo=true_tempo, per_bar=per_bar)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--analyzer", required=True)
    parser.add_argument("--out", required=True, help="folder for the results, one sub-folder per variant")
    parser.add_argument("--variants", nargs="+", default=["v3", "v4"])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--per-song", action="store_true")
    args = parser.parse_args()

    found = songs()
    print(f"{len(found)} songs", file=sys.stderr)
    table = {}
    for variant in args.variants:
        out_dir = os.path.join(args.out, variant)
        analyse(args.analyzer, variant, [s[1] for s in found], out_dir, args.jobs)
        table[variant] = {}
        for name, _, beats, lab in found:
            with open(os.path.join(out_dir, name + ".json")) as f:
                table[variant][name] = score_song(json.load(f), beats, lab)

    keys = ["f", "cmlt", "amlt", "tempo", "down", "majmin"]
    if args.per_song:
        for name, *_ in found:
            print(name, " | ".join(
                f"{v} F {table[v][name]['f']:.2f} T {table[v][name]['est_tempo']:.1f}/{table[v][name]['true_tempo']:.1f}"
                f" bar {table[v][name]['per_bar']} D {table[v][name]['down']:.2f} C {table[v][name]['majmin']:.3f}"
                for v in args.variants))
    for subset, prefix in (("dev (12)", "dev_"), ("train (48)", "trn_"), ("all", "")):
        print(f"\n{subset}")
        for variant in args.variants:
            rows = [r for n, r in table[variant].items() if n.startswith(prefix)]
            means = [np.mean([r[k] for r in rows]) for k in keys]
            print(f"  {variant}: " + "  ".join(f"{k} {m:.3f}" for k, m in zip(keys, means))
                  + f"  (tempo right {int(sum(r['tempo'] for r in rows))}/{len(rows)})")


if __name__ == "__main__":
    main()
