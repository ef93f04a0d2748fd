/*
 * Picks the template for each chord type: a type with no intervals takes the uniform chroma, and
 * every other type takes its weighted treble or bass one.
 */
#include "chord_engine/WeightedChordTemplateGenerator.h"

namespace Lumo
{
void WeightedChordTemplateGenerator::generateTrebleChroma(const mireo::MusicTheory::ChordType& type,
                                                          Vector<float>& out) const
{
    // Testing this first means the interval-based makers are only reached with a type that has
    // intervals.
    if (type.getNumIntervals() == 0)
        uniformChroma(out);
    else
        weightedTrebleChroma(type, out);
}

void WeightedChordTemplateGenerator::generateBassChroma(const mireo::MusicTheory::ChordType& type,
                                                        Vector<float>& out) const
{
    if (type.getNumIntervals() == 0)
        uniformChroma(out);
    else
        rootEmphBassChroma(type, out);
}
} // namespace Lumo
