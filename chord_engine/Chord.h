#pragma once

#include "chord_engine/ChordTemplateGenerator.h"
#include "dsp/Vector.h"
#include "music_theory/Chord.h"

namespace Lumo
{
// A dictionary chord: the music-theory chord plus its treble and bass templates (12
// values each, index = chroma, C = 0) and its prior likelihood. Templates are scaled by
// the treble template's L2 norm, then rotated to the root (the no-chord is not rotated).
class Chord : public mireo::MusicTheory::Chord
{
public:
    Chord(mireo::MusicTheory::PitchClass rootPitchClass, const mireo::MusicTheory::ChordType& chordType,
          const ChordTemplateGenerator& generator, float likelihood);
    ~Chord() override = default;

    const Vector<float>& getTrebleTemplate() const { return m_TrebleTemplate; }
    const Vector<float>& getBassTemplate() const { return m_BassTemplate; }
    float getLikelihood() const { return m_fLikelihood; }

    // Scales both templates by 1 / the treble template's L2 norm.
    void normalizeTemplates();

private:
    Vector<float> m_TrebleTemplate;
    Vector<float> m_BassTemplate;
    float m_fLikelihood;
};
} // namespace Lumo
