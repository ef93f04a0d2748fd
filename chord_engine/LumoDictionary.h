#pragma once

#include "chord_engine/LumoDictionaryIf.h"

#include <vector>

// An ordered list of unique chords (chord equality) with likelihoods, in insertion order.
class LumoDictionary : public LumoDictionaryIf
{
public:
    class Item
    {
    public:
        Item(const LumoGlobals::Chord& chord, float likelihood) : m_Chord(chord), m_fLikelihood(likelihood) {}
        const LumoGlobals::Chord& getChord() const { return m_Chord; }
        float getLikelihood() const { return m_fLikelihood; }

    private:
        friend class LumoDictionary;
        LumoGlobals::Chord m_Chord;
        float m_fLikelihood;
    };

    LumoDictionary() = default;
    // Copies every chord and likelihood of other in order, without the checks of AddChord.
    explicit LumoDictionary(const LumoDictionaryIf& other);

    int AddChord(const LumoGlobals::Chord& chord, float likelihood) override;
    int GetNumChords() const override;
    LumoGlobals::Chord GetChord(int index) const override;
    float GetLikelihood(int index) const override;

    bool contains(const LumoGlobals::Chord& chord) const;
    // Index of the first equal chord, or -1.
    int find(const LumoGlobals::Chord& chord) const;
    // Removes the chord; 0, or 4 when it is not listed.
    int DeleteChord(const LumoGlobals::Chord& chord);

private:
    std::vector<Item> m_Items;
};
