#pragma once

#include "chord_engine/LumoGlobals.h"

#include <vector>

// The chord sequence the engine produces: one entry per chord segment in time order, and
// for each entry the other chords of the dictionary ranked by how well they fit it.
// Created and destroyed only through CreateInstance / DestroyInstance.
class LumoResultIf
{
public:
    // One chord segment: start time, chord and probability. A default element holds
    // nothing and reads as invalid (start time -1, no-chord, probability -1).
    class ChordSequenceElement
    {
    public:
        class Impl;

        ChordSequenceElement();
        // Takes ownership of impl.
        explicit ChordSequenceElement(Impl* impl);
        ChordSequenceElement(const ChordSequenceElement& other);
        ChordSequenceElement& operator=(const ChordSequenceElement& other);
        // Moving leaves the source empty (invalid).
        ChordSequenceElement(ChordSequenceElement&& other) noexcept;
        ChordSequenceElement& operator=(ChordSequenceElement&& other) noexcept;
        ~ChordSequenceElement();

        bool IsValid() const;
        float GetStartTimeInS() const;
        LumoGlobals::Chord GetChord() const;
        // For detected chords the average emission of the chord over its segment; not
        // bounded by 1.
        float GetProbability() const;

    private:
        Impl* m_pImpl;
    };

    virtual int GetNumEntries() const = 0;
    // A copy of entry index; outside 0 .. GetNumEntries() - 1 an invalid element.
    virtual ChordSequenceElement GetEntry(int index) const = 0;
    // A copy of the alternatives of entry index; outside the stored lists an empty list.
    virtual std::vector<ChordSequenceElement> GetAlternativeChords(int index) const = 0;
    virtual ~LumoResultIf() = default;

    // A new empty result; false (out null) when memory runs out.
    static bool CreateInstance(LumoResultIf*& out);
    // Deletes the instance (if any) and nulls the handle.
    static void DestroyInstance(LumoResultIf*& result);
};
