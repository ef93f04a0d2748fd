/*
 * Builds the binary generator's chord templates: a chord type without intervals gets a uniform
 * chroma, and any other type gets the register's binary shape from the base generator's helpers.
 */
#include "chord_engine/BinaryChordTemplateGenerator.h"

namespace Lumo
{
void BinaryChordTemplateGenerator::generateTrebleChroma(const mireo::MusicTheory::ChordType& type,
                                                        Vector<float>& out) const
{
    if (type.getNumIntervals() == 0)
        uniformChroma(out);
    else
        binaryTrebleChroma(type, out);
}

void BinaryChordTemplateGenerator::generateBassChroma(const mireo::MusicTheory::ChordType& type,
                                                      Vector<float>& out) const
{
    if (type.getNumIntervals() == 0)
        uniformChroma(out);
    else
        rootEmphBassChroma(type, out);
}
} // namespace Lumo
