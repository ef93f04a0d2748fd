/*
 * Implements the chord dictionary as a vector of Items kept in insertion order. AddChord validates
 * its input and then uses find either to update an equal chord's likelihood in place or to append,
 * so each chord is listed once. Index lookups outside the range return the no-chord or 0.
 * Instances are made and freed through the tez factory helpers.
 */
#include "chord_engine/LumoDictionary.h"

#include "dsp/tezFactory.h"

#include <memory>

namespace
{
// The codes callers receive as plain ints.
enum DictionaryError_t
{
    kNoError = 0,
    kOutOfMemory = 1, // creation only
    kLikelihoodOutOfRange = 2,
    kInconsistentNoChord = 3,
    kChordNotFound = 4
};
} // namespace

LumoDictionary::LumoDictionary(const LumoDictionaryIf& other)
{
    for (int i = 0; i < other.GetNumChords(); ++i)
        m_Items.emplace_back(other.GetChord(i), other.GetLikelihood(i));
}

int LumoDictionary::AddChord(const LumoGlobals::Chord& chord, float likelihood)
{
    // The negated test also rejects NaN, which fails both comparisons.
    if (! (likelihood >= 0.0f && likelihood <= 1.0f))
        return kLikelihoodOutOfRange;
    const bool rootIsNone = chord.GetRootPitch() == LumoGlobals::kPitchClassNone;
    const bool typeIsNone = chord.GetChordType() == LumoGlobals::kChordTypeNone;
    // Either both root and type are none (the no-chord) or neither is.
    if (rootIsNone != typeIsNone)
        return kInconsistentNoChord;

    const int index = find(chord);
    // A duplicate keeps its position and only its likelihood changes.
    if (index >= 0)
        m_Items[static_cast<size_t>(index)].m_fLikelihood = likelihood;
    else
        m_Items.emplace_back(chord, likelihood);
    return kNoError;
}

int LumoDictionary::GetNumChords() const
{
    return static_cast<int>(m_Items.size());
}

LumoGlobals::Chord LumoDictionary::GetChord(int index) const
{
    if (index < 0 || index >= GetNumChords())
        return LumoGlobals::Chord();
    return m_Items[static_cast<size_t>(index)].getChord();
}

float LumoDictionary::GetLikelihood(int index) const
{
    if (index < 0 || index >= GetNumChords())
        return 0.0f;
    return m_Items[static_cast<size_t>(index)].getLikelihood();
}

bool LumoDictionary::contains(const LumoGlobals::Chord& chord) const
{
    return find(chord) >= 0;
}

int LumoDictionary::find(const LumoGlobals::Chord& chord) const
{
    // Linear search, so lookups grow with the dictionary size.
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i].getChord() == chord)
            return static_cast<int>(i);
    return -1;
}

int LumoDictionary::DeleteChord(const LumoGlobals::Chord& chord)
{
    const int index = find(chord);
    if (index < 0)
        return kChordNotFound;
    // Erasing shifts every later chord's index down by one.
    m_Items.erase(m_Items.begin() + index);
    return kNoError;
}

int LumoDictionaryIf::CreateInstance(LumoDictionaryIf*& out)
{
    out = nullptr;
    // Each of the three failure codes given to the factory is kOutOfMemory.
    return tezCreateInstance(out, { kOutOfMemory, kOutOfMemory, kOutOfMemory },
                             [] { return std::make_unique<LumoDictionary>(); });
}

void LumoDictionaryIf::DestroyInstance(LumoDictionaryIf*& dictionary)
{
    tezDestroyInstance(dictionary, kNoError);
}
