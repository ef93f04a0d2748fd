"""The Python module against the command line, on audio the tests generate.

Run through CTest, which installs the package into a scratch folder first and sets
LUMO_ANALYZE (the command line) and LUMO_PACKAGE_DIR (where lumo must come from).
"""
import os
import pickle
import re
import struct
import subprocess
import sys
import threading
import wave

import numpy as np
import pytest

import lumo

LUMO_ANALYZE = os.environ.get("LUMO_ANALYZE", "lumo-analyze")


def cli(*arguments):
    return subprocess.run([LUMO_ANALYZE, *arguments], capture_output=True, text=True)


def read_wav(path):
    with wave.open(str(path)) as w:
        assert w.getsampwidth() == 2
        frames = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
        return frames.reshape(-1, w.getnchannels()).T / 32768.0, w.getframerate()


def write_wav(path, samples, rate):
    samples = np.atleast_2d(samples)
    pcm = np.clip(np.round(samples.T * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(samples.shape[0])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def progression(roots_and_thirds, rate=22050, seconds=2.0):
    """Stereo triads with a bass on the root, each held for `seconds`."""
    t = np.arange(int(rate * seconds)) / rate
    envelope = np.minimum(1.0, np.minimum(t, seconds - t) / 0.02)
    parts = []
    for root, third in roots_and_thirds:
        chord = np.zeros_like(t)
        for semitones in (0, third, 7):
            f = 261.63 * 2 ** ((root + semitones) / 12)
            chord += sum(np.sin(2 * np.pi * f * h * t) / h for h in (1, 2, 3))
        chord += 1.5 * np.sin(2 * np.pi * 65.41 * 2 ** (root / 12) * t)
        parts.append(0.08 * chord * envelope)
    mono = np.concatenate(parts)
    return np.stack([mono, 0.9 * mono])


@pytest.fixture(scope="module")
def song(tmp_path_factory):
    """The command line's example song (C, G, A minor, F at 120 BPM) and its .lab and JSON."""
    folder = tmp_path_factory.mktemp("song")
    path = folder / "example.wav"
    assert cli("--write-example", str(path)).returncode == 0
    lab = cli(str(path))
    json = cli("--format", "json", str(path))
    assert lab.returncode == 0 and json.returncode == 0
    return str(path), lab.stdout, json.stdout


@pytest.fixture(scope="module")
def other_song(tmp_path_factory):
    """D minor, B flat, F, C without drums at 22.05 kHz."""
    path = tmp_path_factory.mktemp("other") / "other.wav"
    write_wav(path, progression([(2, 3), (10, 4), (5, 4), (0, 4)]), 22050)
    return str(path)


def test_installed_package_is_the_one_imported():
    expected = os.environ.get("LUMO_PACKAGE_DIR")
    if not expected:
        pytest.skip("not run from CTest")
    assert os.path.dirname(lumo.__file__) == os.path.join(expected, "lumo")


def test_path_gives_the_command_lines_output(song):
    path, lab, json = song
    result = lumo.analyze(path)
    assert result.to_lab() == lab
    assert result.to_json() == json
    assert result.labels == ["C:maj", "G:maj", "A:min", "F:maj"]
    assert result.intervals.shape == (4, 2) and result.intervals.dtype == np.float64
    assert result.intervals[-1, 1] == pytest.approx(result.duration)
    assert result.tempo == pytest.approx(120, abs=2)
    assert result.tempo_curve.shape == result.beats.shape
    assert np.median(result.tempo_curve) == pytest.approx(result.tempo, rel=0.02)
    assert result.beats_per_bar == 4
    assert set(result.downbeats) <= set(result.beats)
    assert (result.beat_positions[result.first_downbeat:result.first_downbeat + 4] == [1, 2, 3, 4]).all()
    assert result.tuning == pytest.approx(440, abs=2)
    assert result.versions["chord_engine"] == lumo.CHORD_ENGINE_VERSION
    assert [c.label for c in result.chords] == result.labels
    assert result.chords[0].root == 0 and result.chords[0].alternatives


def test_chord_charts_are_the_command_lines_and_follow_a_transposition(song):
    path = song[0]
    result = lumo.analyze(path)
    chordpro = result.to_chordpro()
    assert chordpro == cli("--format", "chordpro", path).stdout
    assert result.to_musicxml() == cli("--format", "musicxml", path).stdout
    assert "{start_of_grid}" in chordpro and "| C " in chordpro
    up = result.to_chordpro(transpose=2)
    assert "{comment: transposed +2 semitones}" in up and "| D " in up
    assert "<root-step>D</root-step>" in result.to_musicxml(transpose=2)


def test_key_names_and_numerals(song, other_song):
    result = lumo.analyze(song[0])
    assert result.key.label == "C:maj" and result.key.name == "C major"
    assert result.key.tonic == 0 and result.key.mode == "major" and 0 < result.key.confidence <= 1
    assert [k.label for k in result.keys] == ["C:maj"]
    assert result.keys[0].start == 0 and result.keys[-1].end == pytest.approx(result.duration)
    assert [c.numeral for c in result.chords] == ["I", "V", "vi", "IV"]
    assert [c.name for c in result.chords] == result.labels
    # D minor, B flat, F, C: F major, so the engine's A# reads as Bb.
    other = lumo.analyze(other_song)
    assert other.key.name == "F major"
    assert "A#:maj" in other.labels
    assert [c.name for c in other.chords if c.label == "A#:maj"][0] == "Bb:maj"
    assert [c.numeral for c in other.chords if c.label == "A#:maj"][0] == "IV"


def test_estimated_key_is_a_setting_that_survives_the_data_chunk(song):
    estimated = lumo.analyze(song[0], key="auto")
    assert estimated.settings["key"] == "auto"
    given = lumo.analyze(song[0], key="C:maj")
    assert [(c.label, c.start, c.probability) for c in estimated.chords] == \
        [(c.label, c.start, c.probability) for c in given.chords]
    assert estimated.to_json() == cli("--format", "json", "--key", "auto", song[0]).stdout
    restored = lumo.Analysis(estimated.data_chunk)
    assert restored.settings == estimated.settings and restored.to_json() == estimated.to_json()
    in_context = lumo.analyze(song[0], context=True)
    assert in_context.to_json() == cli("--format", "json", "--context", song[0]).stdout
    assert lumo.Analysis(in_context.data_chunk).settings["context"] is True


def test_earlier_beat_engine_gives_the_command_lines_output_and_is_kept(song):
    path = song[0]
    earlier = lumo.analyze(path, beat_engine="v3")
    assert earlier.to_json() == cli("--format", "json", "--beat-engine", "v3", path).stdout
    assert earlier.settings["beat_engine"] == "v3" and lumo.analyze(path).settings["beat_engine"] == "v5"
    restored = lumo.Analysis(earlier.data_chunk)
    assert restored.settings == earlier.settings and restored.to_json() == earlier.to_json()


@pytest.mark.parametrize("layout", ["float64", "float32", "fortran order", "strided view"])
def test_samples_give_the_same_chords_as_the_path(song, layout):
    path, lab, _ = song
    samples, rate = read_wav(path)
    if layout == "float32":
        samples = samples.astype(np.float32)
    elif layout == "fortran order":
        samples = np.asfortranarray(samples)
    elif layout == "strided view":
        samples = np.repeat(samples, 2, axis=0)[::2]
        assert not samples.flags.c_contiguous or samples.base is not None
    result = lumo.analyze(samples, rate)
    assert result.to_lab() == lab
    assert result.source is None and result.channels == 2


def test_mono_layouts_agree(other_song):
    samples, rate = read_wav(other_song)
    mono = samples[0]
    flat = lumo.analyze(mono, rate)
    row = lumo.analyze(mono[np.newaxis, :], rate)
    stereo = lumo.analyze(samples, rate)
    assert flat.to_json() == row.to_json() and flat.channels == 1
    assert flat.labels == stereo.labels == ["D:min", "A#:maj", "F:maj", "C:maj"]


@pytest.mark.parametrize("samples, rate, message", [
    (np.zeros(22050, dtype=np.int16), 22050, "float32 or float64"),
    (np.zeros(22050, dtype=np.complex64), 22050, "float32 or float64"),
    (np.zeros((2, 2, 22050)), 22050, "shape"),
    (np.zeros((22050, 2)), 22050, "samples.T"),
    (np.zeros(0), 22050, "empty"),
    (np.array([0.0, np.nan, 0.0] * 1000), 22050, "frame 1 is NaN"),
    (np.array([0.0, 0.0, np.inf] * 1000, dtype=np.float32), 22050, "frame 2 is infinite"),
    ([0.0] * 22050, 22050, "numpy array"),
    (np.zeros(22050), float("nan"), "positive"),
    (np.zeros(22050), -44100, "positive"),
])
def test_unusable_samples_raise_value_error(samples, rate, message):
    with pytest.raises(ValueError, match=message):
        lumo.analyze(samples, rate)


@pytest.mark.parametrize("settings, message", [
    (dict(dictionary="jazz"), "unknown dictionary 'jazz' \\(majmin, extended or inversions\\)"),
    (dict(key="H:min"), "key needs ROOT:maj or ROOT:min"),
    (dict(beat_engine="v6"), "beat_engine needs v3, v4 or v5, not 'v6'"),
    (dict(key="A"), "key needs"),
    (dict(bass_weight=1.5), "bass_weight needs a number from 0 to 1"),
    (dict(key_weight=float("nan")), "key_weight needs a number from 0 to 1"),
])
def test_bad_settings_raise_value_error(song, settings, message):
    with pytest.raises(ValueError, match=message):
        lumo.analyze(song[0], **settings)


def test_sample_rates_outside_the_engines_range_raise():
    for rate in (500, 2_000_000):
        with pytest.raises(lumo.AnalysisError, match="sample rate .* is not supported"):
            lumo.analyze(np.zeros(48000), rate)


def test_low_sample_rate_warns_and_gives_chords_without_beats(other_song):
    samples, _ = read_wav(other_song)
    with pytest.warns(lumo.AnalysisWarning) as warned:
        result = lumo.analyze(samples, 8000)
    assert [str(w.message) for w in warned] == [
        "sample rate 8000 Hz is below the beat tracker's minimum of 11025 Hz: chords without beats (error code 1000001)"]
    assert result.labels and len(result.beats) == 0 and result.tempo is None


@pytest.mark.parametrize("rate", [1_000_000, 7999, 1])
def test_a_file_at_an_unsupported_rate_names_the_rate_and_the_range(tmp_path, rate):
    path = tmp_path / "rate.wav"
    write_wav(path, np.zeros(max(rate, 4096)), rate)
    message = "%s: sample rate %d Hz is not supported (8000-768000 Hz)" % (path, rate)
    with pytest.raises(lumo.AnalysisError) as raised:
        lumo.analyze(str(path))
    assert str(raised.value) == message
    assert cli(str(path)).stderr == "lumo-analyze: %s\n" % message


def test_a_folder_without_an_audio_extension_is_a_folder(tmp_path):
    with pytest.raises(IsADirectoryError, match="is a folder, not an audio file"):
        lumo.analyze(str(tmp_path))


@pytest.mark.parametrize("content, name, error", [
    (None, "missing.wav", FileNotFoundError),
    (b"RIFF not really a wave file", "broken.wav", lumo.AnalysisError),
    (b"\x00" * 4096, "silence.mp3", lumo.AnalysisError),
    (b"some notes", "notes.txt", lumo.AnalysisError),
    ("folder", "folder.wav", IsADirectoryError),
])
def test_bad_files_raise_with_the_command_lines_message(tmp_path, content, name, error):
    path = tmp_path / name
    if content == "folder":
        path.mkdir()
    elif content is not None:
        path.write_bytes(content)
    with pytest.raises(error) as raised:
        lumo.analyze(str(path))
    expected = cli(str(path))
    assert expected.returncode == 1
    assert expected.stderr == "lumo-analyze: %s\n" % raised.value


def test_context_is_auto_on_or_off_and_true_and_false_still_work(song):
    path = song[0]
    in_context = lumo.analyze(path, dictionary="inversions", context="on").to_json()
    plain = lumo.analyze(path, dictionary="inversions", context="off").to_json()
    assert in_context != plain
    # auto (the default): in context with the inversions dictionary, plain with the others
    for context, expected in ((None, in_context), ("auto", in_context), (True, in_context), (False, plain)):
        assert lumo.analyze(path, dictionary="inversions", context=context).to_json() == expected, context
    extended = lumo.analyze(path)
    assert extended.settings["context"] is False
    assert extended.to_json() == lumo.analyze(path, context="off").to_json()
    assert extended.to_json() != lumo.analyze(path, context=True).to_json()
    # A re-decode with another dictionary decides anew; a stored analysis keeps the decoding it used.
    assert extended.redecode(dictionary="inversions").to_json() == in_context
    assert lumo.Analysis(extended.data_chunk).redecode(dictionary="inversions").to_json() == plain
    assert lumo.Analysis(extended.data_chunk, context="auto", dictionary="inversions").to_json() == in_context
    with pytest.raises(ValueError, match="context needs auto, on or off, not 'maybe'"):
        lumo.analyze(path, context="maybe")


def test_redecode_equals_a_fresh_analysis_with_those_settings(song):
    path = song[0]
    first = lumo.analyze(path)
    before = first.to_json()
    for settings in (dict(dictionary="majmin"), dict(dictionary="inversions"), dict(key="A:min", key_weight=0.9),
                     dict(merge=True, bass_weight=np.float32(0.1)), dict(context=True), dict(key="auto"),
                     dict(dictionary="inversions", context="off")):
        assert first.redecode(**settings).to_json() == lumo.analyze(path, **settings).to_json()
    assert first.to_json() == before
    back = first.redecode(dictionary="majmin").redecode(dictionary="extended")
    assert back.to_json() == before


def test_data_chunk_restores_the_analysis_and_its_settings(song):
    majmin = lumo.analyze(song[0], dictionary="majmin", key="C:maj")
    chunk = majmin.data_chunk
    assert isinstance(chunk, bytes)
    restored = lumo.Analysis(chunk)
    assert restored.to_json() == majmin.to_json()
    assert restored.settings == majmin.settings
    assert lumo.Analysis(chunk, dictionary="extended").to_json() == lumo.analyze(song[0], key="C:maj").to_json()
    assert pickle.loads(pickle.dumps(majmin)).to_json() == majmin.to_json()


def test_data_chunk_keeps_the_inversions_dictionary(song):
    inverted = lumo.analyze(song[0], dictionary="inversions")
    assert inverted.settings["dictionary"] == "inversions"
    restored = lumo.Analysis(inverted.data_chunk)
    assert restored.settings == inverted.settings
    assert restored.to_json() == inverted.to_json()


@pytest.mark.parametrize("damage", ["other bytes", "cut short", "extra bytes", "huge beat count"])
def test_damaged_data_chunks_raise_value_error(song, damage):
    chunk = bytearray(lumo.analyze(song[0]).data_chunk)
    if damage == "other bytes":
        chunk[:4] = b"RIFF"
    elif damage == "cut short":
        chunk = chunk[:len(chunk) // 2]
    elif damage == "extra bytes":
        chunk += b"\x00"
    else:
        offset = 8 + 8 + len(song[0].encode()) + 8 + 4 + 8 + 1 + 4 + 4 + 4 + 4
        chunk[offset:offset + 4] = b"\xff\xff\xff\x7f"
    with pytest.raises(ValueError, match="data chunk"):
        lumo.Analysis(bytes(chunk))


def test_two_threads_give_each_file_its_own_result(song, other_song):
    expected = {path: lumo.analyze(path).to_json() for path in (song[0], other_song)}
    results = {}
    def work(path):
        for _ in range(2):
            results.setdefault(path, []).append(lumo.analyze(path).to_json())
    threads = [threading.Thread(target=work, args=(path,)) for path in expected]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == {path: [json, json] for path, json in expected.items()}


def test_module_command_prints_lab_like_the_command_line(song, tmp_path):
    path, lab, _ = song
    run = subprocess.run([sys.executable, "-m", "lumo", path], capture_output=True, text=True)
    assert run.returncode == 0 and run.stdout == lab
    missing = str(tmp_path / "missing.wav")
    run = subprocess.run([sys.executable, "-m", "lumo", path, missing], capture_output=True, text=True)
    assert run.returncode == 1
    assert run.stdout == "# %s\n%s" % (path, lab)
    assert run.stderr == "lumo: %s: no such file\n" % missing
    run = subprocess.run([sys.executable, "-m", "lumo", "--dictionary", "jazz", path], capture_output=True, text=True)
    assert run.returncode == 2 and "unknown dictionary" in run.stderr


def test_module_command_words_warnings_like_the_command_line(other_song, tmp_path):
    samples, _ = read_wav(other_song)
    low = tmp_path / "low.wav"
    write_wav(low, samples, 8000)
    run = subprocess.run([sys.executable, "-m", "lumo", str(low)], capture_output=True, text=True)
    expected = cli(str(low))
    assert run.returncode == expected.returncode == 0
    assert run.stdout == expected.stdout
    assert "below the beat tracker's minimum" in run.stderr
    assert run.stderr == expected.stderr.replace("lumo-analyze: ", "lumo: ", 1)


DEFAULT_SETTINGS = {"dictionary": "extended", "beats": True, "beat_engine": "v5", "bass_weight": 0.35, "key": None,
                    "key_weight": 0.5, "context": False, "merge": False, "alternatives": 3}
SETTINGS_TABLE = [
    ({}, {}),
    (dict(dictionary="majmin"), {"dictionary": "majmin"}),
    (dict(dictionary="inversions"), {"dictionary": "inversions", "context": True}),
    (dict(dictionary="inversions", context="off"), {"dictionary": "inversions"}),
    (dict(beats=False), {"beats": False}),
    (dict(beat_engine="v3"), {"beat_engine": "v3"}),
    (dict(bass_weight=0.1), {"bass_weight": 0.1}),
    (dict(key="A:min"), {"key": "A:min"}),
    (dict(key="A:min", key_weight=0.9), {"key": "A:min", "key_weight": 0.9}),
    (dict(key="auto"), {"key": "auto"}),
    (dict(context=True), {"context": True}),
    (dict(merge=True), {"merge": True}),
]


def test_every_result_names_its_settings_and_engine_variant(other_song):
    import json
    headers = set()
    for keywords, changed in SETTINGS_TABLE:
        expected = dict(DEFAULT_SETTINGS, **changed)
        result = lumo.analyze(other_song, **keywords)
        written = json.loads(result.to_json())
        assert result.settings == expected == written["settings"], keywords
        variant = expected["beat_engine"]
        # The variant, and a revision where its beats changed.
        assert re.search("-" + variant + r"(\.\d+)?$", result.versions["beat_engine"]), keywords
        assert written["versions"] == {"chordEngine": result.versions["chord_engine"],
                                       "beatEngine": result.versions["beat_engine"]}
        # The stored forms keep them: the data chunk and a pickle.
        for again in (lumo.Analysis(result.data_chunk), pickle.loads(pickle.dumps(result))):
            assert (again.settings, again.versions) == (result.settings, result.versions), keywords
        headers.add(json.dumps([written["settings"], written["versions"]], sort_keys=True))
    assert len(headers) == len(SETTINGS_TABLE)
    v3 = lumo.analyze(other_song, beat_engine="v3").versions["beat_engine"]
    assert v3 != lumo.analyze(other_song).versions["beat_engine"]


def test_the_command_line_writes_the_same_settings_header(other_song):
    import json
    run = cli("--format", "json", "--dictionary", "majmin", "--no-beats", "--key", "D:min", other_song)
    assert run.returncode == 0, run.stderr
    written = json.loads(run.stdout)
    assert written["settings"] == dict(DEFAULT_SETTINGS, dictionary="majmin", beats=False, key="D:min")
    assert run.stdout == lumo.analyze(other_song, dictionary="majmin", beats=False, key="D:min").to_json()


# Earlier forms knew no decoding in context: they load as plain, whatever the dictionary.
@pytest.mark.parametrize("dictionary, number", [("majmin", 0), ("inversions", 2)])
def test_data_chunks_of_the_earlier_form_still_load(song, dictionary, number):
    current = lumo.analyze(song[0], beat_engine="v3", dictionary=dictionary, context=False)
    chunk = current.data_chunk
    assert chunk[:8] == b"LUMOANA4"
    # Form 3 is form 4 with the settings also as numbers after the beat marks (dictionary,
    # bass weight, key root, key mode, key weight, merge, alternatives).
    at = 8
    at += 8 + int.from_bytes(chunk[at:at + 8], "little")  # source
    at += 8 + 4 + 8 + 1 + 4 + 4 + 4 + 4  # rate, channels, length, beats flags, tempo, meter, downbeat, phase
    marks = int.from_bytes(chunk[at:at + 4], "little")
    at += 4 + 12 * marks
    numbers = struct.pack("<BfiBfBi", number, 0.35, -1, 0, 0.5, 0, 3)
    form3 = b"LUMOANA3" + chunk[8:at] + numbers + chunk[at:]
    # Form 2 is form 3 without the three strings at the end (settings, two versions).
    end = len(form3)
    for _ in range(3):
        for cut in range(end - 8, 0, -1):
            size = int.from_bytes(form3[cut:cut + 8], "little")
            if cut + 8 + size == end:
                end = cut
                break
    form2 = b"LUMOANA2" + form3[8:end]
    for earlier in (form3, form2):
        restored = lumo.Analysis(earlier)
        assert restored.settings == current.settings
        assert restored.to_json() == current.to_json()