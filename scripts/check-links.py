#!/usr/bin/env python3
"""Checks that binaries carry no display, toolkit or sound-card library.

The command line, the Python module and the Vamp plugin run on servers without a display:
they link only JUCE's base modules. A GUI module slipping in shows in two ways: as a
NEEDED entry (ALSA, FreeType) or as a library name the module opens at run time (X11,
GTK, JACK), which `ldd` cannot see. Both are looked for.

Usage: check-links.py BINARY...   (exit 1 and one line per finding when any is found)
"""
import re
import subprocess
import sys

GUI_LIBRARY = re.compile(
    rb"lib(X11|X[a-z]+|xcb[\w-]*|gtk-[\w.-]+|gdk-[\w.-]+|webkit2gtk[\w.-]*|javascriptcoregtk[\w.-]*"
    rb"|asound|jack|freetype|fontconfig|GL|GLX|EGL|curl)\.so[.0-9]*")


def needed(path):
    """The NEEDED entries of an ELF file's dynamic section."""
    output = subprocess.run(["readelf", "-d", "-W", path], check=True, capture_output=True,
                            text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", output)


def findings(path):
    found = [f"{path}: links {name}" for name in needed(path)
             if GUI_LIBRARY.fullmatch(name.encode())]
    with open(path, "rb") as binary:
        opened = sorted({match.group(0).decode() for match in GUI_LIBRARY.finditer(binary.read())})
    found += [f"{path}: opens {name} at run time" for name in opened
              if f"{path}: links {name}" not in found]
    return found


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    problems = [line for path in sys.argv[1:] for line in findings(path)]
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("no GUI library in " + ", ".join(sys.argv[1:]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
