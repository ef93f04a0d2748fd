#!/usr/bin/env python3
"""Throughput of lumo.batch on a local Dask cluster against one lumo-analyze process.

    /usr/bin/python3 bench/python/batch_throughput.py --cli build/cli/lumo-analyze \\
        [--workers 2] IN_DIR_OR_LIST...

(with lumo importable). Analyses every file once with `lumo-analyze --format jsonl --jobs N`
and once with lumo.batch on a LocalCluster of N single-threaded worker processes (started
before the clock runs; its start is reported apart), and prints files per minute, audio hours
per CPU hour and what Dask adds per file in wall time and in CPU time. Run by hand.
"""
import argparse
import logging
import os
import resource
import subprocess
import tempfile
import time

from distributed import Client, LocalCluster

from lumo import batch


def process_cpu():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("sources", nargs="+")
    args = parser.parse_args()
    paths = [p for source in args.sources for p in batch.find_inputs(source)]

    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run([args.cli, "--format", "jsonl", "--jobs", str(args.workers), *paths], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cli_wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cli_cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

    start = time.perf_counter()
    with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, dashboard_address=None,
                      silence_logs=logging.ERROR) as cluster, Client(cluster) as client, \
            tempfile.TemporaryDirectory() as out:
        cluster_start = time.perf_counter() - start
        workers_before = sum(client.run(process_cpu).values())
        driver_before = process_cpu()
        summary = batch.analyze_many(paths, out, client)
        workers_cpu = sum(client.run(process_cpu).values()) - workers_before
        driver_cpu = process_cpu() - driver_before
        output_bytes = os.path.getsize(os.path.join(out, batch.RESULTS)) + os.path.getsize(os.path.join(out, batch.INDEX))
    dask_wall = summary.wall_seconds
    dask_cpu = workers_cpu + driver_cpu
    hours = summary.audio_hours
    n = len(paths)

    print("%d files, %.2f hours of audio, %d workers; load average %.1f on %d cores"
          % (n, hours, args.workers, os.getloadavg()[0], os.cpu_count()))
    print("lumo-analyze --jobs %d: %.1f s wall, %.1f CPU s: %.1f files/min, %.0f audio hours per CPU hour"
          % (args.workers, cli_wall, cli_cpu, 60 * n / cli_wall, hours / (cli_cpu / 3600)))
    print("lumo.batch:           %.1f s wall, %.1f CPU s (%.1f in the analyses, %.1f workers, %.1f client): "
          "%.1f files/min, %.0f audio hours per CPU hour"
          % (dask_wall, dask_cpu, summary.cpu_seconds, workers_cpu, driver_cpu, 60 * n / dask_wall,
             hours / (dask_cpu / 3600)))
    print("Dask per file: %+.1f ms wall, %+.1f ms CPU; cluster start %.1f s; output %.1f kB per file"
          % (1000 * (dask_wall - cli_wall) / n, 1000 * (dask_cpu - cli_cpu) / n, cluster_start,
             output_bytes / n / 1000))


if __name__ == "__main__":
    main()
