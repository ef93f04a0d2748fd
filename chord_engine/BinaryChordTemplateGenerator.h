#pragma once

#include "chord_engine/ChordTemplateGenerator.h"

namespace Lumo
{
// Treble: 1 at every chord tone; bass: 1 at the root, 0.5 at the other tones. A type without
// intervals (the no-chord) gets uniform templates. Stateless.
class BinaryChordTemplateGenerator : public ChordTemplateGenerator
{
public:
    void generateTrebleChroma(const mireo::MusicTheory::ChordType& type, Vector<float>& out) const override;
    void generateBassChroma(const mireo::MusicTheory::ChordType& type, Vector<float>& out) const override;
};
} // namespace Lumo
