#include "chord_engine/Chord.h"

#include <cmath>
#include <utility>

namespace mt = mireo::MusicTheory;

namespace Lumo
{
namespace
{
const int kNumChroma = 12;

void rotateRight(Vector<float>& values, int steps)
{
    float rotated[kNumChroma];
    for (int s = 0; s < kNumChroma; ++s)
        rotated[(s + steps) % kNumChroma] = values[s];
    for (int s = 0; s < kNumChroma; ++s)
        values[s] = rotated[s];
}
} // namespace

Chord::Chord(mt::PitchClass rootPitchClass, const mt::ChordType& chordType, const ChordTemplateGenerator& generator,
             float likelihood, int bassSemitones)
    : mt::Chord(rootPitchClass, chordType), m_TrebleTemplate(kNumChroma), m_BassTemplate(kNumChroma),
      m_fLikelihood(likelihood),
      m_iBassSemitones(chordType.getNumIntervals() > 0 ? ((bassSemitones % kNumChroma) + kNumChroma) % kNumChroma : 0)
{
    generator.generateTrebleChroma(chordType, m_TrebleTemplate);
    generator.generateBassChroma(chordType, m_BassTemplate);
    // The sounding bass note takes the weight the template gives the root, and the root
    // the bass note's: with the root's emphasis a C major over E would be scored as E minor.
    if (m_iBassSemitones != 0)
        std::swap(m_BassTemplate[0], m_BassTemplate[m_iBassSemitones]);
    normalizeTemplates();

    const int rootChroma = rootPitchClass.getChromaIndex();
    if (chordType != mt::ChordType::none && rootChroma > 0)
    {
        rotateRight(m_TrebleTemplate, rootChroma);
        rotateRight(m_BassTemplate, rootChroma);
    }
}

void Chord::normalizeTemplates()
{
    double sumOfSquares = 0.0;
    for (int s = 0; s < m_TrebleTemplate.size(); ++s)
        sumOfSquares += static_cast<double>(m_TrebleTemplate[s] * m_TrebleTemplate[s]);
    const float norm = static_cast<float>(std::sqrt(sumOfSquares));
    if (norm == 0.0f)
        return; // an all-zero template stays zero instead of turning into NaN
    const float scale = 1.0f / norm;
    for (int s = 0; s < m_TrebleTemplate.size(); ++s)
        m_TrebleTemplate[s] *= scale;
    for (int s = 0; s < m_BassTemplate.size(); ++s)
        m_BassTemplate[s] *= scale;
}
} // namespace Lumo
