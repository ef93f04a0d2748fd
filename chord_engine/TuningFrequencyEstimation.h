#pragma once

#include "dsp/ComplexVector.h"
#include "dsp/Vector.h"

// Estimates the concert pitch (A4) of a recording from an average pitch vector
// with binsPerSemitone bins per semitone: the position of the energy inside the
// semitones is the phase of the DFT coefficient at the period of one semitone
// across the pitch axis. Results lie within half a semitone of 440 Hz.
class TuningFrequencyEstimation
{
public:
    TuningFrequencyEstimation() = default;
    // The chromagram extraction passes (25.956539, 3, 256). Throws std::bad_alloc.
    TuningFrequencyEstimation(float minFreq, int binsPerSemitone, int numBins);

    void initialize(float minFreq, int binsPerSemitone, int numBins);

    // x holds numBins non-negative values; returns Hz.
    float estimateTuningFrequency(const Vector<float>& x) const;

    float computeReferencePhase() const;
    void allocateAndComputeDftBasisFunction();
    std::complex<float> computeDFTCoefficient(const Vector<float>& x) const;
    float phase2TuningFreq(float phase) const;
    float frequency2BinIndex(float hz) const;
    static float wrap(float x);

    float getReferencePhase() const { return referencePhase; }

    static const float ln2;

private:
    float minFreq = 0.0f;
    int binsPerSemitone = 0;
    int numBins = 0;
    float referencePhase = 0.0f;
    ComplexVector dftBasis;
};
