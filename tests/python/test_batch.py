"""lumo.batch on a real local Dask cluster of two worker processes, with files the tests make."""
import json
import logging
import os
import signal
import subprocess
import sys
import wave

import numpy as np
import pytest

distributed = pytest.importorskip("distributed")

import lumo
from lumo import batch


def write_song(path, roots, rate=22050, seconds_per_chord=1.5):
    """Major triads with a bass note, one per root, as 16-bit mono WAV."""
    t = np.arange(int(rate * seconds_per_chord)) / rate
    fade = np.minimum(1.0, np.minimum(t, seconds_per_chord - t) / 0.02)
    parts = []
    for root in roots:
        tones = [261.63 * 2 ** ((root + s) / 12) for s in (0, 4, 7)] + [65.41 * 2 ** (root / 12)]
        parts.append(0.15 * fade * sum(np.sin(2 * np.pi * f * t) for f in tones))
    pcm = (np.concatenate(parts) * 32767).astype("<i2")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


@pytest.fixture(scope="module")
def songs(tmp_path_factory):
    folder = tmp_path_factory.mktemp("songs")
    paths = []
    for i in range(8):
        path = folder / ("song%d.wav" % i)
        write_song(path, [(i + k * 5) % 12 for k in range(6)])
        paths.append(str(path))
    return paths


@pytest.fixture(scope="module")
def cluster():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=logging.CRITICAL) as local, distributed.Client(local) as client:
        yield local, client


def results_by_file(out_dir):
    with open(os.path.join(out_dir, batch.RESULTS), encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    files = [json.loads(line)["file"] for line in lines]
    assert len(files) == len(set(files)), "a file appears more than once"
    return dict(zip(files, lines))


def test_cluster_results_equal_in_process_analysis(songs, cluster, tmp_path):
    summary = batch.analyze_many(songs, str(tmp_path), cluster[1], dictionary="majmin")
    assert (summary.files, summary.analysed, summary.skipped, summary.failures) == (8, 8, 0, 0)
    assert summary.audio_hours == pytest.approx(8 * 9 / 3600)
    expected = {path: lumo.analyze(path, dictionary="majmin").to_json(compact=True) for path in songs}
    assert results_by_file(str(tmp_path)) == expected
    assert open(os.path.join(str(tmp_path), batch.FAILURES)).read() == ""


def test_a_killed_worker_loses_and_repeats_nothing(songs, cluster, tmp_path):
    client = cluster[1]
    killed = []

    def kill_one_worker(summary, outcome):
        if not killed:
            pid = next(iter(client.run(os.getpid).values()))
            os.kill(pid, signal.SIGKILL)
            killed.append(pid)

    summary = batch.analyze_many(songs, str(tmp_path), client, on_result=kill_one_worker)
    assert killed
    assert (summary.analysed, summary.failures) == (8, 0)
    assert sorted(results_by_file(str(tmp_path))) == sorted(songs)
    client.wait_for_workers(2)


def test_resume_analyses_only_missing_or_changed_results(songs, cluster, tmp_path):
    out = str(tmp_path)
    batch.analyze_many(songs, out, cluster[1])
    first = results_by_file(out)
    results_file = os.path.join(out, batch.RESULTS)
    with open(results_file, encoding="utf-8") as f:
        lines = f.readlines()
    removed = {json.loads(line)["file"] for line in lines[2:4]}
    with open(results_file, "w", encoding="utf-8") as f:
        f.writelines(lines[:2] + lines[4:])
        f.write(lines[2][:40])  # a line cut short by a stop

    analysed = []
    summary = batch.analyze_many(songs, out, cluster[1], on_result=lambda s, o: analysed.append(o["path"]))
    assert set(analysed) == removed and (summary.analysed, summary.skipped) == (2, 6)
    assert results_by_file(out) == first

    changed = songs[5]
    write_song(changed, [0, 7, 9, 5])
    analysed.clear()
    batch.analyze_many(songs, out, cluster[1], on_result=lambda s, o: analysed.append(o["path"]))
    assert analysed == [changed]
    assert results_by_file(out)[changed] == lumo.analyze(changed).to_json(compact=True)


def test_command_line_reports_a_bad_file_and_exits_1(songs, cluster, tmp_path):
    bad = tmp_path / "broken.wav"
    bad.write_bytes(b"RIFF, but nothing after it")
    listing = tmp_path / "list.txt"
    listing.write_text("\n".join(songs[:3] + [str(bad)]) + "\n")
    out = tmp_path / "out"
    run = subprocess.run([sys.executable, "-m", "lumo.batch", "--scheduler", cluster[0].scheduler_address,
                          "--quiet", str(listing), str(out)], capture_output=True, text=True)
    assert run.returncode == 1, run.stderr
    failures = [json.loads(line) for line in (out / batch.FAILURES).read_text().splitlines()]
    assert [f["file"] for f in failures] == [str(bad)]
    assert "no audio data found" in failures[0]["error"]
    assert sorted(results_by_file(str(out))) == sorted(songs[:3])
    assert run.stderr == ""


def test_folder_input_finds_the_audio_files_the_analysis_reads(tmp_path):
    for name in ("b.wav", "sub/a.MP3", "sub/c.flac", "notes.txt", "sub/cover.jpg"):
        (tmp_path / name).parent.mkdir(exist_ok=True)
        (tmp_path / name).write_bytes(b"")
    found = [os.path.relpath(p, str(tmp_path)) for p in batch.find_inputs(str(tmp_path))]
    assert found == ["b.wav", "sub/a.MP3", "sub/c.flac"]


def test_command_line_refuses_bad_settings_before_starting(tmp_path):
    run = subprocess.run([sys.executable, "-m", "lumo.batch", "--dictionary", "jazz", str(tmp_path), str(tmp_path / "o")],
                         capture_output=True, text=True)
    assert run.returncode == 2 and "unknown dictionary 'jazz'" in run.stderr
    assert not (tmp_path / "o").exists()


def test_command_line_reports_an_unreachable_scheduler_without_a_traceback(songs, tmp_path):
    listing = tmp_path / "list.txt"
    listing.write_text(songs[0] + "\n")
    environment = dict(os.environ, DASK_DISTRIBUTED__COMM__TIMEOUTS__CONNECT="1s")
    run = subprocess.run([sys.executable, "-m", "lumo.batch", "--scheduler", "tcp://127.0.0.1:9", "--quiet",
                          str(listing), str(tmp_path / "out")], capture_output=True, text=True, env=environment)
    assert run.returncode == 1
    assert "lumo.batch: stopped by" in run.stderr and "Traceback" not in run.stderr


def test_a_run_with_nothing_left_to_do_reaches_no_cluster(songs, cluster, tmp_path, monkeypatch):
    out = tmp_path / "out"
    listing = tmp_path / "list.txt"
    listing.write_text("\n".join(songs[:3]) + "\n")
    batch.analyze_many(songs[:3], str(out), cluster[1])
    first = (out / batch.RESULTS).read_text()

    run = subprocess.run([sys.executable, "-m", "lumo.batch", str(listing), str(out)], capture_output=True, text=True)
    assert (run.returncode, run.stderr) == (0, "nothing to do: 3 files kept\n")
    assert (out / batch.RESULTS).read_text() == first

    def no_cluster(*args, **kwargs):
        raise AssertionError("a cluster was started with nothing to do")

    monkeypatch.setattr(distributed, "LocalCluster", no_cluster)
    monkeypatch.setattr(distributed, "Client", no_cluster)
    summary = batch.analyze_many(songs[:3], str(out))
    assert (summary.files, summary.skipped, summary.analysed) == (3, 3, 0)
    assert str(summary) == "nothing to do: 3 files kept"


def test_a_killed_worker_of_its_own_cluster_ends_cleanly_and_is_reported_once(songs, tmp_path, capfd):
    import multiprocessing
    killed = []
    others = {p.pid for p in multiprocessing.active_children()}  # another test's cluster

    def kill_one_worker(summary, outcome):
        if not killed:
            worker = next(p for p in multiprocessing.active_children() if p.pid not in others)
            os.kill(worker.pid, signal.SIGKILL)
            killed.append(worker.pid)

    capfd.readouterr()
    summary = batch.analyze_many(songs, str(tmp_path), workers=2, on_result=kill_one_worker)
    assert killed
    assert (summary.analysed, summary.failures, summary.lost_workers) == (8, 0, 1)
    assert sorted(results_by_file(str(tmp_path))) == sorted(songs)
    assert str(summary).count("1 worker lost") == 1
    assert capfd.readouterr().err == ""
