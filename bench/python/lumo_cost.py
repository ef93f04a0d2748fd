#!/usr/bin/env python3
"""What the Python module costs against the command line, and what two threads gain.

    /usr/bin/python3 bench/python/lumo_cost.py --cli build/cli/lumo-analyze FILE_A FILE_B [--repeats 8]

(with lumo importable: PYTHONPATH=build/python or an installed package). Run by hand on a quiet
machine; it prints, for FILE_A, the CPU seconds of one `lumo.analyze` call and of one
`lumo-analyze` process (medians), and the wall time of analysing both files one after the
other against two threads at once. The load average is printed beside the figures because
other work on the machine distorts the thread figure most.
"""
import argparse
import os
import resource
import statistics
import subprocess
import threading
import time

import lumo


def cli_cpu_seconds(cli, path):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([cli, path], check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def call_cpu_seconds(path):
    start = time.process_time()
    lumo.analyze(path)
    return time.process_time() - start


def sequential_wall(paths):
    start = time.perf_counter()
    for path in paths:
        lumo.analyze(path)
    return time.perf_counter() - start


def threaded_wall(paths):
    """Wall seconds, and CPU seconds per wall second (near 2 when both threads ran at once)."""
    threads = [threading.Thread(target=lumo.analyze, args=(path,)) for path in paths]
    start, cpu = time.perf_counter(), time.process_time()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    wall = time.perf_counter() - start
    return wall, (time.process_time() - cpu) / wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--repeats", type=int, default=8)
    parser.add_argument("file_a")
    parser.add_argument("file_b")
    args = parser.parse_args()

    lumo.analyze(args.file_a)  # pages in the engines and the file once
    duration = lumo.analyze(args.file_a).duration
    # Alternated, so that a change in the machine's load hits both alike.
    cli, call = [], []
    for _ in range(args.repeats):
        cli.append(cli_cpu_seconds(args.cli, args.file_a))
        call.append(call_cpu_seconds(args.file_a))
    sequential = [sequential_wall([args.file_a, args.file_b]) for _ in range(args.repeats)]
    threaded = [threaded_wall([args.file_a, args.file_b]) for _ in range(args.repeats)]

    cli_s, call_s = statistics.median(cli), statistics.median(call)
    seq_s, thr_s = statistics.median(sequential), statistics.median(w for w, _ in threaded)
    cores_busy = statistics.median(c for _, c in threaded)
    print("file %s (%.1f s of audio), %d repeats, medians; load average %.1f, %d cores"
          % (os.path.basename(args.file_a), duration, args.repeats, os.getloadavg()[0], os.cpu_count()))
    print("CPU  lumo-analyze process %.3f s   lumo.analyze call %.3f s   call/cli %.3f (fastest runs: %.3f)"
          % (cli_s, call_s, call_s / cli_s, min(call) / min(cli)))
    print("wall one after the other %.3f s   two threads %.3f s   threads/sequential %.3f   "
          "cores busy during the threads %.2f" % (seq_s, thr_s, thr_s / seq_s, cores_busy))


if __name__ == "__main__":
    main()
