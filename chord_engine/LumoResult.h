#pragma once

#include "chord_engine/LumoResultIf.h"

#include <vector>

// The fields of a ChordSequenceElement, in order: start time, chord, probability, valid.
class LumoResultIf::ChordSequenceElement::Impl
{
public:
    // A valid element.
    Impl(float startTimeInS, const LumoGlobals::Chord& chord, float probability);
    Impl(const Impl& other) = default;

    // A new invalid element: start time -1, no-chord, probability -1.
    static Impl* InvalidObject();

    float m_fStartTimeInS;
    LumoGlobals::Chord m_Chord;
    float m_fProbability;
    bool m_bIsValid;
};

// The chord engine's result: entries and, per entry, its list of alternative chords.
class LumoResult : public LumoResultIf
{
public:
    LumoResult() = default;

    int GetNumEntries() const override;
    ChordSequenceElement GetEntry(int index) const override;
    std::vector<ChordSequenceElement> GetAlternativeChords(int index) const override;

    // Appends a copy.
    void AddEntry(const ChordSequenceElement& entry);
    // Appends a copy of the list.
    void AddAlternativeChords(std::vector<ChordSequenceElement>& alternatives);
    // The same, taking over what is given instead of copying it.
    void AddEntry(ChordSequenceElement&& entry);
    void AddAlternativeChords(std::vector<ChordSequenceElement>&& alternatives);

private:
    std::vector<ChordSequenceElement> m_Entries;
    std::vector<std::vector<ChordSequenceElement>> m_Alternatives;
};
