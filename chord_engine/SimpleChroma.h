#pragma once

#include "chord_engine/CtezFeatureBase.h"
#include "dsp/Vector.h"

// Folds a pitch vector into 12 pitch classes (0 = C .. 11 = B): every input bin
// goes to the semitone nearest to its centre frequency at the given tuning.
class SimpleChroma : public CtezFeatureBase
{
public:
    SimpleChroma() = default;
    // binFrequencies: centre frequency in Hz of each input bin. Throws std::bad_alloc.
    SimpleChroma(const Vector<float>& binFrequencies, float tuningHz);

    void init(const Vector<float>& binFrequencies, float tuningHz);

    // Folds the first getNumInputBins() values of x.
    int process(const Vector<float>& x) override;
    using CtezFeatureBase::process;
    // Reallocates out to 12 values if its length differs.
    int getResult(Vector<float>& out) const override;
    using CtezFeatureBase::getResult;
    int getResultLength() const override { return numChromaClasses; }

    int getNumInputBins() const { return numInputBins; }
    int getChromaIndex(int bin) const { return chromaIndex[bin]; }

    static float freq2MidiPitch(float hz, float tuningHz);
    static float midiPitch2ChromaIndex(float midiPitch);
    static float freq2ChromaIndex(float hz, float tuningHz);

private:
    Vector<int> chromaIndex;
    Vector<float> chroma;
    int numChromaClasses = 12;
    int numInputBins = 0;
};
