#!/usr/bin/env python3
"""The plugin library in a real Vamp host: the chords, beats and bars it gives for a
generated song equal the command line's, at the plugin's own block size and at odd ones."""
import argparse
import json
import os
import re
import subprocess
import sys

# Plugin key -> (block size, step size) the host should report using.
PLUGINS = {
    "lumo-vamp:analysis": (512, 512),
    "lumo-vamp-blocksizes:block1step1": (1, 1),
    "lumo-vamp-blocksizes:block1001step1001": (1001, 1001),
    "lumo-vamp-blocksizes:block17389step17389": (17389, 17389),
    "lumo-vamp-blocksizes:block4096step1500": (4096, 1500),
}

FEATURE = re.compile(r"^ (\d+\.\d+)(?:, (\d+\.\d+))?: ?(.*)$")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def host_output(args, env, plugin, output, path):
    run = subprocess.run([args.host, f"{plugin}:{output}", path], env=env, capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        sys.exit(f"{plugin}:{output} failed ({run.returncode}):\n{run.stdout}\n{run.stderr}")
    features = []
    for line in run.stdout.splitlines():
        match = FEATURE.match(line)
        if match:
            features.append((float(match.group(1)), float(match.group(2) or 0.0), match.group(3).strip()))
    sizes = re.search(r"Using block size = (\d+), step size = (\d+)", run.stdout + run.stderr)
    return features, (int(sizes.group(1)), int(sizes.group(2))) if sizes else None


def main():
    parser = argparse.ArgumentParser()
    for option in ("--host", "--analyzer", "--plugin-path", "--work-dir"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.work_dir, exist_ok=True)
    song = os.path.join(args.work_dir, "example.wav")
    subprocess.run([args.analyzer, "--write-example", song], check=True)
    reference = json.loads(subprocess.run([args.analyzer, "--format", "json", song], check=True,
                                          capture_output=True, text=True).stdout)
    chords = reference["chords"]
    beats = reference["beats"]
    times, per_bar, first = beats["times"], beats["beatsPerBar"], beats["firstDownbeat"]
    positions = [str((i - first) % per_bar + 1) for i in range(len(times))]
    check(len(chords) >= 4 and len(times) >= 8, f"the command line found too little: {reference}")

    env = dict(os.environ, VAMP_PATH=args.plugin_path)
    for plugin, sizes in PLUGINS.items():
        got_chords, used = host_output(args, env, plugin, "chords", song)
        check(used == sizes, f"{plugin}: host used block/step {used}, expected {sizes}")
        check([c[2] for c in got_chords] == [c["label"] for c in chords],
              f"{plugin}: chords {[c[2] for c in got_chords]} != {[c['label'] for c in chords]}")
        for got, want in zip(got_chords, chords):
            check(abs(got[0] - want["start"]) < 2e-6, f"{plugin}: {got[2]} starts at {got[0]}, not {want['start']}")
        if got_chords:
            # The host pads the last block with zeros: the audio ends at most one step later.
            end = got_chords[-1][0] + got_chords[-1][1]
            rate = reference["sampleRate"]
            check(chords[-1]["end"] - 2e-6 <= end <= chords[-1]["end"] + sizes[1] / rate + 2e-6,
                  f"{plugin}: the last chord ends at {end}, the audio at {chords[-1]['end']}")

        got_beats, _ = host_output(args, env, plugin, "beats", song)
        check(len(got_beats) == len(times), f"{plugin}: {len(got_beats)} beats, expected {len(times)}")
        for (time, _, label), want_time, want_label in zip(got_beats, times, positions):
            check(abs(time - want_time) < 2e-6 and label == want_label,
                  f"{plugin}: beat {time} '{label}', expected {want_time} '{want_label}'")

        got_bars, _ = host_output(args, env, plugin, "bars", song)
        downbeats = [t for t, p in zip(times, positions) if p == "1"]
        check([round(b[0], 5) for b in got_bars] == [round(t, 5) for t in downbeats],
              f"{plugin}: bars at {[b[0] for b in got_bars]}, downbeats at {downbeats}")
        check([b[2] for b in got_bars] == [str(i + 1) for i in range(len(got_bars))],
              f"{plugin}: bars numbered {[b[2] for b in got_bars]}")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(PLUGINS)} plugins checked against {len(chords)} chords and {len(times)} beats")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
