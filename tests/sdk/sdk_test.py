#!/usr/bin/env python3
"""The installed SDK as a program of its own uses it.

Installs the build's SDK component into a scratch prefix, compiles every installed header,
builds the examples with find_package(Lumo) and with pkg-config, and runs them: the samples
example must find the chords and the beat it was made with, the file example must give the
command line's chords for the same file.

Usage: sdk_test.py BUILD_DIR SOURCE_DIR WORK_DIR CXX GENERATOR [LAUNCHER] [LUMO_ANALYZE]
"""
import glob
import os
import shlex
import shutil
import statistics
import subprocess
import sys

build_dir, source_dir, work, cxx, generator = sys.argv[1:6]
launcher = sys.argv[6] if len(sys.argv) > 6 and sys.argv[6] else None
lumo_analyze = sys.argv[7] if len(sys.argv) > 7 and sys.argv[7] else None
failures = []


def run(*command, env=None):
    result = subprocess.run(command, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {shlex.join(command)}\n{result.stdout}{result.stderr}")
    return result.stdout


def check(condition, message):
    if not condition:
        failures.append(message)


def compile_with(flags, source, output):
    compiler = ([launcher] if launcher else []) + [cxx]
    run(*compiler, "-std=c++17", "-O2", "-Wall", "-Wextra", "-Werror", source, "-o", output, *flags)


def check_samples_example(binary, how):
    lines = [line.split() for line in run(binary).splitlines()]
    chords = [(float(l[1]), float(l[2]), l[3]) for l in lines if l[0] == "chord"]
    beats = [float(l[1]) for l in lines if l[0] == "beat"]

    def chord_at(seconds):
        return next((label for start, end, label in chords if start <= seconds < end), None)

    check(chord_at(4.0) == "C:maj", f"{how}: chord at 4 s is {chord_at(4.0)}, not C:maj ({chords})")
    check(chord_at(12.0) == "G:maj", f"{how}: chord at 12 s is {chord_at(12.0)}, not G:maj ({chords})")
    intervals = [b - a for a, b in zip(beats, beats[1:])]
    check(len(beats) >= 20 and abs(statistics.median(intervals) - 0.5) < 0.02,
          f"{how}: beats not every 0.5 s: {beats}")


def check_file_example(binary, how):
    if not lumo_analyze:
        return
    song = os.path.join(work, "example.wav")
    if not os.path.exists(song):
        run(lumo_analyze, "--write-example", song)
    expected = run(lumo_analyze, song)
    check(expected.strip() != "", "the command line found no chords in its example song")
    got = run(binary, song)
    check(got == expected, f"{how}: chords of the example song differ from the command line's:\n{got}\n--\n{expected}")
    missing = subprocess.run([binary, os.path.join(work, "no-such-file.wav")], capture_output=True, text=True)
    check(missing.returncode == 1 and "no-such-file.wav" in missing.stderr,
          f"{how}: a missing file gave exit {missing.returncode}, '{missing.stderr.strip()}'")


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
prefix = os.path.join(work, "prefix")
run("cmake", "--install", build_dir, "--prefix", prefix, "--component", "sdk")

configs = glob.glob(os.path.join(prefix, "**", "LumoConfig.cmake"), recursive=True)
versions = glob.glob(os.path.join(prefix, "**", "LumoConfigVersion.cmake"), recursive=True)
pc_files = glob.glob(os.path.join(prefix, "**", "lumo.pc"), recursive=True)
if len(configs) != 1 or len(versions) != 1 or len(pc_files) != 1:
    sys.exit(f"package files missing under {prefix}: {configs} {versions} {pc_files}")
include_dir = os.path.join(prefix, "include", "lumo")
headers = sorted(os.path.relpath(h, include_dir) for h in glob.glob(os.path.join(include_dir, "**", "*.h"), recursive=True))
with_io = "core/io/AudioFileDecoder.h" in headers

# Every installed header compiles on its own from the installed tree alone.
for header in headers:
    unit = os.path.join(work, "header.cpp")
    with open(unit, "w") as out:
        out.write(f'#include "{header}"\n#include "{header}"\n')
    run(cxx, "-std=c++17", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-I", include_dir, unit)

# find_package(Lumo)
examples_build = os.path.join(work, "cmake-build")
configure = ["cmake", "-S", os.path.join(source_dir, "examples"), "-B", examples_build, "-G", generator,
             f"-DCMAKE_PREFIX_PATH={prefix}", f"-DCMAKE_CXX_COMPILER={cxx}", "-DCMAKE_BUILD_TYPE=Release"]
if launcher:
    configure.append(f"-DCMAKE_CXX_COMPILER_LAUNCHER={launcher}")
run(*configure)
run("cmake", "--build", examples_build)
check_samples_example(os.path.join(examples_build, "chords_from_samples"), "find_package")
if with_io:
    check_file_example(os.path.join(examples_build, "chords_from_file"), "find_package")

# pkg-config
env = dict(os.environ, PKG_CONFIG_PATH=os.path.dirname(pc_files[0]))
flags = shlex.split(run("pkg-config", "--cflags", "--libs", "lumo", env=env))
samples = os.path.join(work, "pc_chords_from_samples")
compile_with(flags, os.path.join(source_dir, "examples", "chords_from_samples.cpp"), samples)
check_samples_example(samples, "pkg-config")
if with_io:
    from_file = os.path.join(work, "pc_chords_from_file")
    compile_with(flags, os.path.join(source_dir, "examples", "chords_from_file.cpp"), from_file)
    check_file_example(from_file, "pkg-config")

for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
print(f"SDK installed, {len(headers)} headers compile, examples built and run "
      f"(find_package and pkg-config{', with the file decoder' if with_io else ''})")
