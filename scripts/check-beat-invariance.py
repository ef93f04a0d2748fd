#!/usr/bin/python3
"""Checks that the beats do not depend on how a song is stored: each file is converted
with sox (16 kHz mono, 22.05 kHz, 44.1 kHz, 48 kHz) and lame (MP3 at 192 kb/s from the
44.1 kHz copy), analysed with lumo-analyze, and compared with the 44.1 kHz copy: the
global tempo within 2 %, and the share of beats with a beat of the other copy within 20 ms.
Needs no truth, so it runs on any recordings.

    nice scripts/check-beat-invariance.py --analyzer build/cli/lumo-analyze FILE...

Not a test: it reads audio the tests never need.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

# label, sample rate, mono
VARIANTS = [("16k-mono", 16000, True), ("22k", 22050, False), ("44k", 44100, False), ("48k", 48000, False)]


def analyse(analyzer, engine, path):
    out = subprocess.run([analyzer, "--format", "json", "--beat-engine", engine, path], check=True,
                         capture_output=True, text=True).stdout
    beats = json.loads(out)["beats"] or {}
    return float(beats.get("tempo", 0.0)), np.array(beats.get("times", []), dtype=float)


def matched(reference, other, tolerance=0.02):
    if len(reference) == 0:
        return 1.0 if len(other) == 0 else 0.0
    if len(other) == 0:
        return 0.0
    idx = np.clip(np.searchsorted(other, reference), 1, len(other) - 1)
    nearest = np.minimum(np.abs(other[idx] - reference), np.abs(other[idx - 1] - reference))
    return float(np.mean(nearest <= tolerance))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--analyzer", required=True)
    parser.add_argument("--beat-engine", default="v5")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    tempo_ok = beats_ok = total = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path in args.files:
            name = os.path.basename(path).rsplit(".", 1)[0]
            if path.lower().endswith(".mp3"):  # sox may not read MP3
                decoded = os.path.join(tmp, f"{name}-decoded.wav")
                subprocess.run(["lame", "--quiet", "--decode", path, decoded], check=True)
                path = decoded
            copies = {}
            for label, rate, mono in VARIANTS:
                copy = os.path.join(tmp, f"{name}-{label}.wav")
                subprocess.run(["sox", path, "-b", "16", copy] + (["channels", "1"] if mono else [])
                               + ["rate", "-v", str(rate)], check=True)
                copies[label] = copy
            mp3 = os.path.join(tmp, f"{name}.mp3")
            subprocess.run(["lame", "--quiet", "-b", "192", copies["44k"], mp3], check=True)
            copies["mp3"] = mp3
            results = {label: analyse(args.analyzer, args.beat_engine, copy) for label, copy in copies.items()}
            ref_tempo, ref_beats = results["44k"]
            line = [f"{name}: 44k {ref_tempo:.1f} BPM"]
            for label, (tempo, beats) in results.items():
                if label == "44k":
                    continue
                same_tempo = ref_tempo > 0 and abs(tempo - ref_tempo) <= 0.02 * ref_tempo
                share = min(matched(ref_beats, beats), matched(beats, ref_beats))
                total += 1
                tempo_ok += same_tempo
                beats_ok += share >= 0.95
                line.append(f"{label} {tempo:.1f}{'' if same_tempo else '!'} {share:.2f}")
            print("  ".join(line), flush=True)
    print(f"\n{tempo_ok}/{total} copies with the same tempo (within 2 %), "
          f"{beats_ok}/{total} with 95 % of the beats within 20 ms", file=sys.stderr)


if __name__ == "__main__":
    main()
