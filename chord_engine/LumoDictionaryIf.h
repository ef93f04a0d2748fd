#pragma once

#include "chord_engine/LumoGlobals.h"

// A user-built list of chords with a prior likelihood each, which can replace the
// engine's built-in dictionaries. Created and destroyed only through CreateInstance /
// DestroyInstance.
class LumoDictionaryIf
{
public:
    // Adds the chord or, if an equal chord is listed, replaces its likelihood in place.
    // Returns 0, 2 for a likelihood outside 0..1, 3 when exactly one of root and type is
    // none.
    virtual int AddChord(const LumoGlobals::Chord& chord, float likelihood) = 0;
    virtual int GetNumChords() const = 0;
    // A copy; outside 0 .. GetNumChords() - 1 the no-chord.
    virtual LumoGlobals::Chord GetChord(int index) const = 0;
    // Outside 0 .. GetNumChords() - 1: 0.
    virtual float GetLikelihood(int index) const = 0;
    virtual ~LumoDictionaryIf() = default;

    // A new empty dictionary: 0, or 1 (out null) when memory runs out.
    static int CreateInstance(LumoDictionaryIf*& out);
    // Deletes the instance if dictionary is not null, and nulls the handle.
    static void DestroyInstance(LumoDictionaryIf*& dictionary);
};
