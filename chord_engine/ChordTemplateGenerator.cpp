/*
 * Fills 12-value chroma templates for a chord type, indexed by semitones above the root. Each
 * shape first makes the output 12 long and zeroes it, then writes a weight at each of the type's
 * intervals.
 */
#include "chord_engine/ChordTemplateGenerator.h"

namespace mt = mireo::MusicTheory;

namespace Lumo
{
namespace
{
const int kNumChroma = 12;

void prepare(Vector<float>& out)
{
    // Memory is reallocated only when the size differs, but the buffer is always zeroed, so a
    // reused vector keeps no weights from an earlier type.
    if (out.size() != kNumChroma)
        out.allocate(kNumChroma);
    out.fill(0.0f);
}

int positionOf(const mt::Interval& interval)
{
    // Folds intervals into one octave: a ninth of 14 semitones lands at 2.
    return ((interval.getNumSemitones() % kNumChroma) + kNumChroma) % kNumChroma;
}
} // namespace

void ChordTemplateGenerator::uniformChroma(Vector<float>& out)
{
    prepare(out);
    out.fill(1.0f);
}

void ChordTemplateGenerator::binaryTrebleChroma(const mt::ChordType& type, Vector<float>& out)
{
    prepare(out);
    for (const mt::Interval& interval : type.getIntervals())
        out[positionOf(interval)] = 1.0f;
}

void ChordTemplateGenerator::weightedTrebleChroma(const mt::ChordType& type, Vector<float>& out)
{
    prepare(out);
    for (const mt::Interval& interval : type.getIntervals())
    {
        const auto number = interval.getNumber();
        const bool isCoreTone = number == mt::Interval::Number::unison || number == mt::Interval::Number::third
                                || number == mt::Interval::Number::fifth;
        // If two intervals fold to the same position, the one written later sets its weight.
        out[positionOf(interval)] = isCoreTone ? 1.0f : 1.5f;
    }
}

void ChordTemplateGenerator::rootEmphBassChroma(const mt::ChordType& type, Vector<float>& out)
{
    prepare(out);
    for (const mt::Interval& interval : type.getIntervals())
        out[positionOf(interval)] = interval == mt::Interval::unison ? 1.0f : 0.5f;
}

void ChordTemplateGenerator::rootOnlyBassChroma(const mt::ChordType& type, Vector<float>& out)
{
    prepare(out);
    for (const mt::Interval& interval : type.getIntervals())
        if (interval == mt::Interval::unison)
            out[positionOf(interval)] = 1.0f;
}
} // namespace Lumo
