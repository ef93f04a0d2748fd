#!/usr/bin/env python3
"""Checks that every source file includes only from the layers below its own.

Every library sees the repository root as its include path, so the compiler would accept
any include; this check (a CTest test) holds the layering instead. A unit is a top-level
folder, or a subfolder named in the table (longest match wins). Includes are written
folder-qualified ("beat_engine/CkaDENZ_If.h"); one without a folder (a generated header)
is not checked, one with ".." is refused.

    unit                  may include                                     JUCE
    dsp                   -                                               no
    music_theory          -                                               no
    beat_engine           dsp                                             no
    chord_engine          dsp, music_theory,                              no
                          beat_engine/CkaDENZResultIf.h only
    core                  the engines (the four above)                    no
    core/io/formats       -                                               yes
    core/io               core, core/io/formats, engines                  yes
    vamp                  core, engines                                   no
    output                core, engines                                   yes
    example_song          -                                               yes
    cli                   output, example_song, core, core/io,            yes
                          core/io/formats, engines
    python                output, core, core/io, engines                  yes
    controllable/api      -                                               yes
    controllable/lib      controllable/api                                yes
    controllable/handle   controllable/api, lib                           yes
    controllable/toolbox  controllable/api, lib, handle                   yes
    controllable/audio    controllable/api, lib, handle; core/io/formats  yes
    controllable          every controllable/ unit (the one-unit build)   yes
    display               music_theory                                    yes
    analysis              controllable/*, core, core/io, engines          yes
    app                   every unit above but cli and python             yes
    examples              core, core/io (as the installed SDK offers)     no
    tests, bench, fuzz    anything (not checked)

Usage: check-layers.py [ROOT]   (exit 1 and one line per violation when the rule breaks)
"""
import os
import re
import sys

ENGINES = ["dsp", "music_theory", "beat_engine", "chord_engine"]
CONTROLLABLE = ["controllable/api", "controllable/lib", "controllable/handle",
                "controllable/toolbox", "controllable/audio", "controllable"]
CORE_ALL = ["core", "core/io", "core/io/formats"]

# unit: (what it may include: units, or single headers by path; whether it may use JUCE)
LAYERS = {
    "dsp": ([], False),
    "music_theory": ([], False),
    "beat_engine": (["dsp"], False),
    "chord_engine": (["dsp", "music_theory", "beat_engine/CkaDENZResultIf.h"], False),
    "core": (ENGINES, False),
    "core/io/formats": ([], True),
    "core/io": (CORE_ALL + ENGINES, True),
    "vamp": (["core"] + ENGINES, False),
    "output": (["core"] + ENGINES, True),
    "example_song": ([], True),
    "cli": (["output", "example_song"] + CORE_ALL + ENGINES, True),
    "python": (["output"] + CORE_ALL + ENGINES, True),
    "controllable/api": ([], True),
    "controllable/lib": (["controllable/api"], True),
    "controllable/handle": (["controllable/api", "controllable/lib"], True),
    "controllable/toolbox": (["controllable/api", "controllable/lib", "controllable/handle"], True),
    "controllable/audio": (["controllable/api", "controllable/lib", "controllable/handle",
                            "core/io/formats"], True),
    "controllable": (CONTROLLABLE, True),
    "display": (["music_theory"], True),
    "analysis": (CONTROLLABLE + CORE_ALL + ENGINES, True),
    "app": (["analysis", "display", "output"] + CONTROLLABLE + CORE_ALL + ENGINES, True),
    "examples": (["core", "core/io"], False),
}
UNCHECKED = {"tests", "bench", "fuzz"}
SKIPPED_DIRS = {".git", ".cache"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def unit_of(path):
    """The longest table unit `path` lies in, or its top folder."""
    parts = path.split("/")
    for length in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in LAYERS:
            return candidate
    return parts[0] if len(parts) > 1 else None


def check_file(root, path, problems):
    unit = unit_of(path)
    if unit is None or unit in UNCHECKED:
        return
    if unit not in LAYERS:
        problems.append(f"{path}: folder '{unit}' is not in the layer table")
        return
    allowed, juce = LAYERS[unit]
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, name = match.groups()
            where = f"{path}:{number}"
            if bracket == "<":
                if name.startswith("juce_") and not juce:
                    problems.append(f"{where}: {unit} is JUCE-free but includes <{name}>")
                continue
            if ".." in name.split("/"):
                problems.append(f"{where}: relative include \"{name}\" (write it folder-qualified)")
                continue
            if "/" not in name:
                continue
            target = unit_of(name)
            if target is None or (target not in LAYERS and target not in UNCHECKED):
                continue  # a system or third-party header in quotes
            if target == unit or target in allowed or name in allowed:
                continue
            problems.append(f"{where}: {unit} may not include \"{name}\" ({target})")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    for directory, subdirs, files in os.walk(root):
        relative_dir = os.path.relpath(directory, root)
        subdirs[:] = sorted(d for d in subdirs
                            if d not in SKIPPED_DIRS and not (relative_dir == "." and d.startswith("build")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.normpath(os.path.join(relative_dir, name)).replace(os.sep, "/")
                check_file(root, path, problems)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("includes follow the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
