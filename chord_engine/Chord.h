#pragma once

#include "chord_engine/ChordTemplateGenerator.h"
#include "dsp/Vector.h"
#include "music_theory/Chord.h"

namespace Lumo
{
// A dictionary chord: the music-theory chord plus its treble and bass templates (12
// values each, index = chroma, C = 0) and its prior likelihood. Templates are scaled by
// the treble template's L2 norm, then rotated to the root (the no-chord is not rotated).
// An inverted chord (bass above the root) keeps the treble template of its root position;
// its bass template trades the root's weight with the sounding bass note's.
class Chord : public mireo::MusicTheory::Chord
{
public:
    // bassSemitones: distance from the root up to the bass note, 0 (root position) .. 11.
    Chord(mireo::MusicTheory::PitchClass rootPitchClass, const mireo::MusicTheory::ChordType& chordType,
          const ChordTemplateGenerator& generator, float likelihood, int bassSemitones = 0);
    ~Chord() override = default;

    int getBassSemitones() const { return m_iBassSemitones; }
    const Vector<float>& getTrebleTemplate() const { return m_TrebleTemplate; }
    const Vector<float>& getBassTemplate() const { return m_BassTemplate; }
    float getLikelihood() const { return m_fLikelihood; }

    // Scales both templates by 1 / the treble template's L2 norm.
    void normalizeTemplates();

private:
    Vector<float> m_TrebleTemplate;
    Vector<float> m_BassTemplate;
    float m_fLikelihood;
    int m_iBassSemitones;
};
} // namespace Lumo
