"""python3 -m lumo [options] FILE...: the chords of audio files as .lab (or JSON)."""
import argparse
import concurrent.futures
import os
import sys
import warnings

import lumo


def _arguments(argv):
    parser = argparse.ArgumentParser(
        prog="python3 -m lumo",
        description="Finds the chords (and beats) of WAV, AIFF, MP3, FLAC and Ogg Vorbis files. Several files in lab "
                    "format each get a '# FILE' line before their chords.")
    parser.add_argument("files", nargs="+", metavar="FILE")
    parser.add_argument("--format", choices=("lab", "json", "jsonl"), default="lab")
    parser.add_argument("--output", metavar="DIR", help="one file per input, named after it (NAME.lab, ...)")
    parser.add_argument("--dictionary", default="extended", help="majmin, extended (default) or inversions")
    parser.add_argument("--beat-engine", default="v5", help="v5 (default), v4 or the earlier v3")
    parser.add_argument("--no-beats", action="store_true", help="no beat tracking")
    parser.add_argument("--bass-weight", type=float, default=0.35, metavar="W")
    parser.add_argument("--key", metavar="ROOT:maj|min")
    parser.add_argument("--key-weight", type=float, default=0.5, metavar="W")
    parser.add_argument("--merge", action="store_true")
    parser.add_argument("--jobs", type=int, default=1, metavar="N", help="files analysed in parallel")
    return parser.parse_args(argv)


def main(argv=None):
    args = _arguments(argv)
    settings = dict(dictionary=args.dictionary, beats=not args.no_beats, beat_engine=args.beat_engine,
                    bass_weight=args.bass_weight, key=args.key, key_weight=args.key_weight, merge=args.merge)

    # Printed below from each result, in the order of the files, whatever thread made them.
    warnings.simplefilter("ignore", lumo.AnalysisWarning)

    def analyse(path):
        try:
            result = lumo.analyze(path, **settings)
            return result, ["%s: warning: %s" % (path, result.warnings)] if result.warnings else [], None
        except (OSError, lumo.AnalysisError) as error:
            return None, [], str(error)

    if args.output:
        os.makedirs(args.output, exist_ok=True)
    extension = {"lab": ".lab", "json": ".json", "jsonl": ".jsonl"}[args.format]
    json_array = args.format == "json" and not args.output and len(args.files) > 1
    printed = 0
    failed = False
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        outcomes = pool.map(analyse, args.files)
        for path in args.files:
            try:
                result, notes, error = next(outcomes)
            except ValueError as error:  # the settings, wrong for every file
                print("lumo: %s" % error, file=sys.stderr)
                return 2
            for note in notes:
                print("lumo: %s" % note, file=sys.stderr)
            if error is not None:
                failed = True
                print("lumo: %s" % error, file=sys.stderr)
                continue
            text = result.to_lab() if args.format == "lab" else result.to_json(compact=args.format == "jsonl")
            if args.output:
                name = os.path.splitext(os.path.basename(path))[0] + extension
                with open(os.path.join(args.output, name), "w", encoding="utf-8") as out:
                    out.write(text)
            else:
                if args.format == "lab" and len(args.files) > 1:
                    sys.stdout.write("# %s\n" % path)
                if json_array:
                    sys.stdout.write("[\n" if printed == 0 else ",\n")
                sys.stdout.write(text)
                sys.stdout.flush()
                printed += 1
    if json_array:
        sys.stdout.write("[]\n" if printed == 0 else "]\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
