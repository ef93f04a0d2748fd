#pragma once

#include "chord_engine/Chord.h"
#include "chord_engine/ChordTemplateGenerator.h"
#include "chord_engine/LumoDictionary.h"
#include "music_theory/Chord.h"
#include "music_theory/ChordType.h"

#include <memory>
#include <vector>

namespace Lumo
{
// The chords the decoder scores every frame against: either chosen catalogue chord types
// on all twelve roots (type-major order: chord i has root i mod 12 and the (i div 12)-th
// type) followed by the no-chord, or the chords of a user's LumoDictionary in its order.
class ChordDictionary
{
public:
    typedef bool (*SelectFunction)(const mireo::MusicTheory::ChordType&);

    // Which catalogue chord types to take; other values select nothing.
    enum DictionaryType : int
    {
        kMajorMinor = 0, // major, minor
        kTriads = 1,     // maj, min, dim, aug
        kTriadsOrSevenths = 2,
        kTriadsSixthsOrSevenths = 3,
        kTriadsSeventhsOrNinths = 4,
        kAnyType = 5
    };

    // Which template generator to use; other values give none.
    enum ChromaType : int
    {
        kBinary = 0,
        kWeighted = 1
    };

    ChordDictionary() = default;
    ChordDictionary(const ChordDictionary&) = delete;
    ChordDictionary& operator=(const ChordDictionary&) = delete;

    // Each init replaces the whole content. Without a generator the dictionary is left empty.
    void init(DictionaryType dictionaryType, ChromaType chromaType);
    void init(SelectFunction select, const ChordTemplateGenerator& generator);
    // As init(select, generator), then every chord of the types invertible selects over
    // each of its other tones (type-major, then bass tone, then root), with the given
    // likelihood; before the no-chord. Inversions that sound as another root's chord in
    // root position (augmented triads, diminished sevenths) are left out.
    void initWithInversions(SelectFunction select, SelectFunction invertible, const ChordTemplateGenerator& generator,
                            float inversionLikelihood);
    // The no-chord index is the position of the no-chord in dictionary, -1 if absent.
    // Throws std::invalid_argument for chords without a library counterpart. Chords with
    // a bass other than the root get the inverted bass template.
    void init(const LumoDictionary& dictionary, ChromaType chromaType);

    int getNumChords() const { return static_cast<int>(m_Chords.size()); }
    int getIndexOfEmptyChord() const { return m_iIndexOfEmptyChord; }
    // The caller passes 0 <= index < getNumChords().
    const Chord& getChord(int index) const { return *m_Chords[static_cast<size_t>(index)]; }
    const Chord& operator[](int index) const { return getChord(index); }
    bool contains(const mireo::MusicTheory::Chord& chord) const;

    static SelectFunction getSelectFunctionPtr(DictionaryType dictionaryType);
    // A new generator owned by the caller, or null.
    static std::unique_ptr<ChordTemplateGenerator> getTemplateGenerator(ChromaType chromaType);

private:
    void addRootPositions(SelectFunction select, const ChordTemplateGenerator& generator);
    void addNoChord(const ChordTemplateGenerator& generator);

    int m_iIndexOfEmptyChord = -1;
    std::vector<std::unique_ptr<Chord>> m_Chords;
};
} // namespace Lumo
