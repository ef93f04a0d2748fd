#pragma once

#include "dsp/Vector.h"
#include "music_theory/ChordType.h"

namespace Lumo
{
// Makes the two 12-value chroma templates of a chord type: one compared with a frame's
// treble chroma, one with its bass chroma. Index s is s semitones above the root.
class ChordTemplateGenerator
{
public:
    virtual ~ChordTemplateGenerator() = default;
    virtual void generateTrebleChroma(const mireo::MusicTheory::ChordType& type, Vector<float>& out) const = 0;
    virtual void generateBassChroma(const mireo::MusicTheory::ChordType& type, Vector<float>& out) const = 0;

    // Shapes shared by the generators. Each writes 12 values (out is made 12 long if it
    // is not) and 0 where the shape says nothing.
    // 1 everywhere.
    static void uniformChroma(Vector<float>& out);
    // 1 at every interval of the type.
    static void binaryTrebleChroma(const mireo::MusicTheory::ChordType& type, Vector<float>& out);
    // 1 at unison, thirds and fifths; 1.5 at the other intervals (sixths, sevenths, ninths).
    static void weightedTrebleChroma(const mireo::MusicTheory::ChordType& type, Vector<float>& out);
    // 1 at the root, 0.5 at the other intervals.
    static void rootEmphBassChroma(const mireo::MusicTheory::ChordType& type, Vector<float>& out);
    // 1 at the root only.
    static void rootOnlyBassChroma(const mireo::MusicTheory::ChordType& type, Vector<float>& out);
};
} // namespace Lumo
