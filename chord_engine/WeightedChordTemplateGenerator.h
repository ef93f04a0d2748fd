#pragma once

#include "chord_engine/ChordTemplateGenerator.h"

namespace Lumo
{
// Treble: 1 at root, third and fifth, 1.5 at the other tones; bass: 1 at the root, 0.5 at the other tones. A type without
// intervals (the no-chord) gets uniform templates. Stateless.
class WeightedChordTemplateGenerator : public ChordTemplateGenerator
{
public:
    void generateTrebleChroma(const mireo::MusicTheory::ChordType& type, Vector<float>& out) const override;
    void generateBassChroma(const mireo::MusicTheory::ChordType& type, Vector<float>& out) const override;
};
} // namespace Lumo
