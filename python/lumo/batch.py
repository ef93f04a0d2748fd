"""Many files on a Dask cluster: python3 -m lumo.batch [options] IN_DIR_OR_LIST OUT_DIR

Each file is one task; the client collects the results into OUT_DIR:

- results.jsonl: one line per analysed file, exactly as `lumo-analyze --format jsonl` writes it;
- index.jsonl: the size, modification time and SHA-256 of each file in results.jsonl;
- failures.jsonl: one line per file that failed in the last run, with the reason.

A second run with the same OUT_DIR skips every file whose result is kept and whose size,
modification time and hash still match. Lines are appended and flushed one by one; a run
that stops (Ctrl+C, a lost scheduler, a power cut) leaves at most one unfinished line, and the
next run drops it together with every result the index does not vouch for, so each file ends
up in results.jsonl exactly once. The workers must see the files under the same paths
(shared storage) and have lumo installed.
"""
import argparse
import dataclasses
import hashlib
import json
import logging
import os
import sys
import time

import warnings

import numpy as np

import lumo

RESULTS = "results.jsonl"
INDEX = "index.jsonl"
FAILURES = "failures.jsonl"


@dataclasses.dataclass
class Summary:
    files: int = 0            # files asked for
    analysed: int = 0         # analysed in this run
    skipped: int = 0          # results kept from an earlier run
    failures: int = 0
    lost_workers: int = 0     # workers that left the cluster during the run (killed, crashed)
    audio_hours: float = 0.0  # audio analysed in this run
    cpu_seconds: float = 0.0  # the workers' CPU time for the analyses of this run
    wall_seconds: float = 0.0

    def __str__(self):
        if self.files == self.skipped and not self.failures:
            return "nothing to do: %d files kept" % self.skipped
        lost = "; %d worker%s lost during the run" % (
            self.lost_workers, "" if self.lost_workers == 1 else "s") if self.lost_workers else ""
        rate = self.audio_hours / (self.wall_seconds / 3600) if self.wall_seconds > 0 else 0.0
        return ("%d files: %d analysed, %d kept from before, %d failed; %.2f hours of audio in %.1f s "
                "(%.0f audio hours per hour), %.1f CPU s" % (self.files, self.analysed, self.skipped, self.failures,
                                                             self.audio_hours, self.wall_seconds, rate,
                                                             self.cpu_seconds)) + lost


def fingerprint(path):
    """Size, modification time and SHA-256 of a file, as the index keeps them."""
    info = os.stat(path)
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return {"size": info.st_size, "mtime_ns": info.st_mtime_ns, "sha256": digest.hexdigest()}


def analyse_file(path, settings):
    """One task: the result line or the reason it failed, the file's fingerprint and the CPU time."""
    start = time.thread_time()
    # Not catch_warnings: a worker may run tasks on several threads, and the filter is global.
    warnings.filterwarnings("ignore", category=lumo.AnalysisWarning)
    try:
        result = lumo.analyze(path, **settings)
        outcome = {"path": path, "line": result.to_json(compact=True), "duration": result.duration,
                   "fingerprint": fingerprint(path)}
    except (OSError, lumo.AnalysisError, ValueError) as error:
        outcome = {"path": path, "error": str(error), "type": type(error).__name__}
    outcome["cpu"] = time.thread_time() - start
    return outcome


def find_inputs(source):
    """The audio files of a folder (searched recursively), or the paths listed in a text file."""
    if os.path.isdir(source):
        found = []
        for folder, subfolders, names in os.walk(source):
            subfolders.sort()
            found.extend(os.path.join(folder, name) for name in sorted(names)
                         if name.lower().endswith(lumo.AUDIO_EXTENSIONS))
        return [os.path.abspath(path) for path in found]
    with open(source, encoding="utf-8") as f:
        return [os.path.abspath(line.strip()) for line in f if line.strip() and not line.startswith("#")]


def _read_lines(path):
    """The complete JSON lines of a file; a last line without its newline was cut off."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    records = []
    for line in text.split("\n")[:-1]:
        try:
            records.append((line, json.loads(line)))
        except ValueError:
            pass
    return records


def _rewrite(path, lines):
    temporary = path + ".part"
    with open(temporary, "w", encoding="utf-8") as f:
        f.writelines(line + "\n" for line in lines)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)


def _kept_results(out_dir, paths):
    """Keeps the results of earlier runs that still match their files; rewrites both files to
    exactly those. Answers the set of paths that need no new analysis."""
    results = {record.get("file"): line for line, record in _read_lines(os.path.join(out_dir, RESULTS))}
    index = {record.get("file"): (line, record) for line, record in _read_lines(os.path.join(out_dir, INDEX))}
    wanted = set(paths)
    kept = []
    for path in results:
        if path not in wanted or path not in index:
            continue
        stored = index[path][1]
        try:
            info = os.stat(path)
            if info.st_size != stored.get("size") or info.st_mtime_ns != stored.get("mtime_ns"):
                continue
            if fingerprint(path)["sha256"] != stored.get("sha256"):
                continue
        except OSError:
            continue
        kept.append(path)
    _rewrite(os.path.join(out_dir, RESULTS), [results[path] for path in kept])
    _rewrite(os.path.join(out_dir, INDEX), [index[path][0] for path in kept])
    return set(kept)


class _Progress:
    """files done / total, failures, audio hours per hour and the time left, on one line."""

    def __init__(self, total, stream, quiet):
        self.total, self.stream, self.quiet = total, stream, quiet
        self.tty = hasattr(stream, "isatty") and stream.isatty()
        self.start = time.monotonic()
        self.last = 0.0

    def update(self, summary, done, final=False):
        if self.quiet:
            return
        now = time.monotonic()
        if not (final or self.tty or now - self.last >= 5.0):
            return
        self.last = now
        elapsed = max(now - self.start, 1e-9)
        speed = summary.audio_hours / (elapsed / 3600)
        left = (self.total - done) * elapsed / done if done else float("nan")
        text = "%d/%d files, %d failed, %.0f audio h/h, %s left" % (
            done, self.total, summary.failures, speed, "?" if left != left else "%d:%02d" % divmod(int(left), 60))
        self.stream.write(("\r" + text.ljust(70)) if self.tty else text + "\n")
        if final and self.tty:
            self.stream.write("\n")
        self.stream.flush()


def _cores(client):
    try:
        return max(1, sum(client.nthreads().values()))
    except Exception:
        return 1


class _Workers:
    """Counts the workers that leave the cluster while the run goes on (a killed worker's
    tasks are repeated elsewhere by the scheduler, so only the count is news)."""

    def __init__(self, client):
        self.client = client
        self.seen = self._current()
        self.last = time.monotonic()

    def _current(self):
        try:
            return set(self.client.scheduler_info().get("workers", {}))
        except Exception:  # the count is a report, never a reason to stop
            return set()

    def poll(self, final=False):
        if final or time.monotonic() - self.last >= 1.0:
            self.last = time.monotonic()
            self.now = self._current()
            self.seen |= self.now

    def lost(self):
        self.poll(final=True)
        return len(self.seen - self.now)


class _QuietDask:
    """Keeps Dask's own log lines (a lost worker's "Couldn't gather keys", the nanny's restarts)
    off standard error while a run goes on: the run reports failures and lost workers itself."""

    def __enter__(self):
        self.logger = logging.getLogger("distributed")
        self.level = self.logger.level
        self.logger.setLevel(logging.CRITICAL)
        return self

    def __exit__(self, *exc):
        self.logger.setLevel(self.level)
        return False


def analyze_many(paths, out_dir, client=None, *, scheduler=None, workers=None, quiet=True, progress_stream=None,
                 on_result=None, **settings):
    """Analyses every path on the cluster of client (without one, on the scheduler at the address
    scheduler, or else on a LocalCluster with one single-threaded worker process per core, or
    `workers` of them) and collects the results in out_dir. No cluster is reached when every
    result is kept from an earlier run. settings are lumo.analyze's keywords. on_result(summary,
    outcome) is called after each file the run analyses. Returns a Summary."""

    started = time.monotonic()
    paths = list(dict.fromkeys(os.path.abspath(p) for p in paths))
    os.makedirs(out_dir, exist_ok=True)
    summary = Summary(files=len(paths))
    kept = _kept_results(out_dir, paths)
    summary.skipped = len(kept)
    todo = [path for path in paths if path not in kept]
    progress = _Progress(len(paths), progress_stream or sys.stderr, quiet)
    if not todo:
        _rewrite(os.path.join(out_dir, FAILURES), [])
        summary.wall_seconds = time.monotonic() - started
        return summary

    with _QuietDask():
        return _run(todo, out_dir, client, scheduler, workers, progress, on_result, summary, started, settings)


def _run(todo, out_dir, client, scheduler, workers, progress, on_result, summary, started, settings):
    from distributed import Client, LocalCluster, as_completed

    own_cluster = own_client = None
    if client is None:
        if scheduler:
            client = own_client = Client(scheduler)
        else:
            # No worker extensions: the shuffle extension (unused here) fails its close when a
            # nanny shuts its worker down twice, and prints that from the worker process.
            own_cluster = LocalCluster(n_workers=workers or os.cpu_count() or 1, threads_per_worker=1,
                                       processes=True, dashboard_address=":0", silence_logs=logging.CRITICAL,
                                       extensions={})
            client = own_client = Client(own_cluster)
    failures = []
    watch = _Workers(client)
    try:
        with open(os.path.join(out_dir, RESULTS), "a", encoding="utf-8") as results, \
                open(os.path.join(out_dir, INDEX), "a", encoding="utf-8") as index:
            # A bounded number of tasks in flight: the scheduler never holds a whole catalogue.
            waiting = iter(todo)
            path_of = {}
            def submit():
                path = next(waiting, None)
                if path is None:
                    return None
                future = client.submit(analyse_file, path, settings, pure=False)
                path_of[future.key] = path
                return future
            first = [f for f in (submit() for _ in range(max(64, 8 * _cores(client)))) if f is not None]
            running = as_completed(first)
            for future in running:
                following = submit()
                if following is not None:
                    running.add(following)
                path = path_of.pop(future.key)
                try:
                    outcome = future.result()
                except Exception as error:  # the task itself died, e.g. it killed its workers
                    outcome = {"path": path, "error": "%s: %s" % (path, error), "type": type(error).__name__,
                               "cpu": 0.0}
                summary.cpu_seconds += outcome["cpu"]
                if "error" in outcome:
                    summary.failures += 1
                    failures.append(json.dumps({"file": outcome["path"], "error": outcome["error"],
                                                "type": outcome["type"]}))
                else:
                    # The result first, then the index line that vouches for it.
                    results.write(outcome["line"])
                    results.flush()
                    index.write(json.dumps(dict(file=outcome["path"], **outcome["fingerprint"])) + "\n")
                    index.flush()
                    summary.analysed += 1
                    summary.audio_hours += outcome["duration"] / 3600
                future.release()
                watch.poll()
                summary.wall_seconds = time.monotonic() - started
                progress.update(summary, summary.skipped + summary.analysed + summary.failures)
                if on_result is not None:
                    on_result(summary, outcome)
        summary.lost_workers = watch.lost()
    finally:
        _rewrite(os.path.join(out_dir, FAILURES), failures)
        if own_client is not None:
            own_client.close()
        if own_cluster is not None:
            own_cluster.close()
    summary.wall_seconds = time.monotonic() - started
    progress.update(summary, summary.skipped + summary.analysed + summary.failures, final=True)
    return summary


def distributed_errors():
    """What the cluster raises when its scheduler goes away."""
    from distributed.comm.core import CommClosedError
    return (CommClosedError, TimeoutError)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m lumo.batch", description=__doc__.split("\n\n")[0])
    parser.add_argument("source", metavar="IN_DIR_OR_LIST", help="a folder of audio files or a file with one path per line")
    parser.add_argument("out_dir", metavar="OUT_DIR")
    parser.add_argument("--scheduler", metavar="tcp://HOST:8786", help="a running Dask scheduler (default: this machine)")
    parser.add_argument("--workers", type=int, metavar="N", help="worker processes of the local cluster (default: the cores)")
    parser.add_argument("--dictionary", default="extended", help="majmin, extended (default) or inversions")
    parser.add_argument("--beat-engine", default="v5", help="v5 (default), v4 or the earlier v3")
    parser.add_argument("--no-beats", action="store_true")
    parser.add_argument("--bass-weight", type=float, default=0.35, metavar="W")
    parser.add_argument("--key", metavar="ROOT:maj|min")
    parser.add_argument("--key-weight", type=float, default=0.5, metavar="W")
    parser.add_argument("--merge", action="store_true")
    parser.add_argument("--quiet", action="store_true", help="no progress and no summary")
    args = parser.parse_args(argv)
    if args.workers is not None and args.workers < 1:
        parser.error("--workers needs a whole number of at least 1")
    settings = dict(dictionary=args.dictionary, beats=not args.no_beats, beat_engine=args.beat_engine,
                    bass_weight=args.bass_weight, key=args.key, key_weight=args.key_weight, merge=args.merge)
    try:  # refuses bad settings before any cluster starts
        lumo.analyze(np.zeros(4096, dtype=np.float32), 44100, **settings)
    except ValueError as error:
        parser.error(str(error))
    try:
        paths = find_inputs(args.source)
    except OSError as error:
        print("lumo.batch: cannot read %s: %s" % (args.source, error.strerror), file=sys.stderr)
        return 2

    stopping_errors = (OSError,) + distributed_errors()
    try:
        summary = analyze_many(paths, args.out_dir, scheduler=args.scheduler, workers=args.workers, quiet=args.quiet,
                               **settings)
    except KeyboardInterrupt:
        print("\nlumo.batch: stopped; finished results are kept, run again to go on", file=sys.stderr)
        return 130
    except stopping_errors as error:  # no scheduler, a lost connection, a full disk
        print("\nlumo.batch: stopped by %s: %s; finished results are kept, run again to go on"
              % (type(error).__name__, error), file=sys.stderr)
        return 1
    if not args.quiet:
        print(summary, file=sys.stderr)
        if summary.failures:
            print("lumo.batch: %d failed, see %s" % (summary.failures, os.path.join(args.out_dir, FAILURES)),
                  file=sys.stderr)
    return 1 if summary.failures else 0


if __name__ == "__main__":
    sys.exit(main())
