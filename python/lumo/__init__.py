"""Chords, beats, tempo and tuning of music, from audio files or numpy arrays.

    >>> import lumo
    >>> song = lumo.analyze("song.mp3")                 # or lumo.analyze(samples, 44100)
    >>> song.intervals, song.labels                     # mir_eval's chord convention
    >>> song.beats, song.downbeats, song.tempo
    >>> song.redecode(dictionary="majmin").to_lab()

The engines run without the interpreter's lock, so threads analysing different files
use different cores.
"""
import os
import warnings as _warnings

import numpy as _np

from ._lumo import (Analysis, AnalysisError, Chord, AUDIO_EXTENSIONS, CHORD_ENGINE_VERSION, BEAT_ENGINE_VERSION,
                    analyze_file as _analyze_file, analyze_samples as _analyze_samples)

__all__ = ["analyze", "Analysis", "AnalysisError", "AnalysisWarning", "Chord", "AUDIO_EXTENSIONS",
           "CHORD_ENGINE_VERSION", "BEAT_ENGINE_VERSION"]


class AnalysisWarning(UserWarning):
    """A problem that did not stop the analysis (no beats at a low sample rate, say)."""


def analyze(source, sample_rate=None, *, dictionary="extended", beats=True, beat_engine="v5", bass_weight=0.35,
            key=None, key_weight=0.5, merge=False, context=None):
    """Analyses an audio file (a path) or samples (a numpy array and its sample rate).

    samples: float32 or float64, shape (n,) for mono or (channels, n), values about -1..1.
    dictionary: "extended" (triads, sixth and seventh chords), "majmin", or "inversions" (extended,
        and chords over their third, fifth or seventh, named like "C:maj/3").
    beats: track the beats and let chords change on beats only.
    beat_engine: "v5" (beats that follow a drifting or changing tempo), "v4" (the tempo a listener
        taps on steady songs) or the earlier "v3".
    bass_weight, key_weight: 0..1. key: "A:min", "Bb:maj", ... to favour that key's chords;
        "auto" for the key estimated from the song.
    merge: join neighbouring chords of the same triad.
    context: decode the chords in context: changes into chords outside the estimated local
        key cost more, sixths and sevenths only where the added note sounds through,
        inversions only where the bass leads, reverberation taken off the chroma. None or
        "auto": in context with the "inversions" dictionary (where it measured better), plain
        otherwise; True or "on", False or "off" force it. The result's settings["context"] says
        which decoding was used, and a stored analysis (data_chunk) keeps it.

    Raises FileNotFoundError, IsADirectoryError, ValueError (bad settings or samples) or
    AnalysisError (not audio, unsupported sample rate, engine failure) with the command
    line's message.
    """
    settings = dict(dictionary=dictionary, bass_weight=bass_weight, key=key, key_weight=key_weight, merge=merge,
                    context=context)
    if isinstance(source, (str, bytes, os.PathLike)):
        if sample_rate is not None:
            raise TypeError("sample_rate is only for samples; a file has its own")
        path = os.fsdecode(source)
        result = _analyze_file(path, os.path.abspath(path), bool(beats), str(beat_engine), **settings)
        where = path + ": "
    else:
        if sample_rate is None:
            raise TypeError("samples need their sample_rate: lumo.analyze(samples, 44100)")
        result = _analyze_samples(_planar(source), _rate(sample_rate), bool(beats), str(beat_engine), **settings)
        where = ""
    if result.warnings:
        _warnings.warn(where + result.warnings, AnalysisWarning, stacklevel=2)
    return result


def _rate(sample_rate):
    if isinstance(sample_rate, bool) or not isinstance(sample_rate, (int, float, _np.integer, _np.floating)):
        raise TypeError("sample_rate must be a number of Hz, not %s" % type(sample_rate).__name__)
    return float(sample_rate)


def _planar(samples):
    if not isinstance(samples, _np.ndarray):
        raise ValueError("samples must be a numpy array (float32 or float64), not %s" % type(samples).__name__)
    if samples.dtype not in (_np.float32, _np.float64):
        raise ValueError("samples must be float32 or float64, not %s" % samples.dtype)
    if samples.ndim == 1:
        samples = samples[_np.newaxis, :]
    elif samples.ndim != 2:
        raise ValueError("samples must have shape (n,) or (channels, n), not %s" % (samples.shape,))
    elif samples.shape[0] > samples.shape[1]:
        raise ValueError("samples of shape %s have more channels than frames: the layout is (channels, n); "
                         "pass samples.T for (n, channels)" % (samples.shape,))
    if samples.shape[1] == 0:
        raise ValueError("samples are empty")
    return _np.ascontiguousarray(samples)
