#pragma once

// The beat engine's result: beats (time, tempo, confidence), the overall tempo, a
// beats-per-bar value and the index of the first downbeat. Filled by
// CkaDENZ_If::GetResult; the chord engine reads the number of beats and their times.
// Not shared between threads.
class CkaDENZResultIf
{
public:
    // Per-beat values, in the order they are stored.
    enum BeatParam_t : int
    {
        kBeatTimeSec = 0,
        kBeatTempoBpm = 1,
        kBeatConfidence = 2
    };

    // New empty result; answers 0 or kMemError (handle null then).
    static int CreateInstance(CkaDENZResultIf*& out);
    // Deletes and nulls the handle; nothing for null.
    static int DestroyInstance(CkaDENZResultIf*& result);

    // Tempo, first downbeat index and time signature to 0; beats freed.
    virtual void ResetInstance() = 0;
    virtual int GetNumBeatMarks() const = 0;
    // 0 for an index outside the beats or an unknown parameter.
    virtual float GetBeatParam(int i, BeatParam_t param) const = 0;
    virtual float GetOverallTempo() const = 0;
    virtual int GetTimeSignatureIdx() const = 0;
    virtual int GetFirstDownBeatIdx() const = 0;
    // Stored only when above 0.
    virtual bool SetOverallTempo(float bpm) = 0;
    // Stored only when not negative.
    virtual bool SetTimeSignatureIdx(int beatsPerBar) = 0;
    virtual bool SetFirstDownbeatIdx(int index) = 0;
    // n < 1 is refused and keeps the old beats; otherwise n uninitialised beats replace them.
    virtual bool SetNumBeats(int n) = 0;
    // False without beats or for an index outside them.
    virtual bool SetBeat(int i, float timeSec, float tempoBpm, float confidence) = 0;

    // Which half of the marks are beats (0: marks 0, 2, 4, ...; 1: marks 1, 3, ...); refused
    // for other values. Without it the beats are in the phase of the first downbeat's mark.
    virtual bool SetBeatPhase(int phase) = 0;
    // -1 when not set.
    virtual int GetBeatPhase() const = 0;
    // Beats, read from the marks above: every second mark in the beat phase, and a bar of
    // half the marks per bar (unknown for an odd count).
    virtual int GetNumBeats() const = 0;
    // 0 for an index outside the beats.
    virtual float GetBeatSeconds(int i) const = 0;
    // 1 on a downbeat .. GetBeatsPerBar(); 0 when the meter is unknown or i is outside.
    virtual int GetBeatPositionInBar(int i) const = 0;
    // 0 when unknown.
    virtual int GetBeatsPerBar() const = 0;
    // Index among the beats of the first downbeat (the next beat when the downbeat's mark is
    // not a beat), below GetBeatsPerBar() (0 when unknown).
    virtual int GetFirstDownbeatBeatIdx() const = 0;

    virtual ~CkaDENZResultIf() = default;
};
