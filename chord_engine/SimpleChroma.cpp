/*
 * Folds a pitch-salience vector into 12 chroma classes. init maps each input bin's frequency,
 * relative to the tuning, to a class index once. process then sums each bin into its class, and
 * getResult copies out the 12 sums.
 */
#include "chord_engine/SimpleChroma.h"

#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kLn2 = 0.6931472f;
}

SimpleChroma::SimpleChroma(const Vector<float>& binFrequencies, float tuningHz)
{
    init(binFrequencies, tuningHz);
}

float SimpleChroma::freq2MidiPitch(float hz, float tuningHz)
{
    // This is 69 + 12·log2(hz / tuningHz), so 220 Hz at a 440 Hz tuning gives 57.
    return std::log(hz / tuningHz) * 12.0f / kLn2 + 69.0f;
}

float SimpleChroma::midiPitch2ChromaIndex(float midiPitch)
{
    // Shifting by half a semitone centres each class, giving -0.5 .. 11.5: MIDI 71.8 becomes
    // fmod(72.3, 12) - 0.5 = -0.2, near C.
    return std::fmod(midiPitch + 0.5f, 12.0f) - 0.5f;
}

float SimpleChroma::freq2ChromaIndex(float hz, float tuningHz)
{
    return std::fmod(std::log(hz / tuningHz) * 12.0f / kLn2 + 69.0f + 0.5f, 12.0f) - 0.5f;
}

void SimpleChroma::init(const Vector<float>& binFrequencies, float tuningHz)
{
    numInputBins = binFrequencies.size();
    chromaIndex.allocate(numInputBins, true);
    chroma.allocate(numChromaClasses, true);
    for (int i = 0; i < numInputBins; ++i)
    {
        // Adding 0.5 and truncating rounds to the nearest class: 440 Hz gives 9.5 - 0.5 + 0.5 =
        // 9.5, so index 9.
        const float position = freq2ChromaIndex(binFrequencies[i], tuningHz) + 0.5f;
        // Frequencies far below the pitch range (or not finite) would fold to an
        // index outside 0..11; keep every write inside the accumulator.
        int index = std::isfinite(position) ? int(position) : 0;
        if (index < 0 || index >= numChromaClasses)
            index = ((index % numChromaClasses) + numChromaClasses) % numChromaClasses;
        chromaIndex[i] = index;
    }
}

int SimpleChroma::process(const Vector<float>& x)
{
    tezfSetZero(chroma.data(), numChromaClasses);
    const int count = std::min(numInputBins, x.size());
    for (int i = 0; i < count; ++i)
        chroma[chromaIndex[i]] += x[i];
    return 0;
}

int SimpleChroma::getResult(Vector<float>& out) const
{
    if (out.size() != numChromaClasses)
        out.allocate(numChromaClasses, true);
    std::copy(chroma.data(), chroma.data() + numChromaClasses, out.data());
    return 0;
}
