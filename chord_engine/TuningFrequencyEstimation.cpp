/*
 * Builds a complex basis with one semitone's period across the pitch bins, takes its dot product
 * with the pitch vector, and turns that coefficient's phase into a tuning frequency. The result is
 * relative to the phase a 440 Hz tuning would give. initialize() must run before estimating,
 * because it sets that reference phase and fills the basis.
 */
#include "chord_engine/TuningFrequencyEstimation.h"

#include <cmath>

namespace
{
const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;
const float kTwentyFourPi = 75.398224f; // a full phase turn is one semitone: 2pi x 12 per octave
}

const float TuningFrequencyEstimation::ln2 = 0.6931472f;

TuningFrequencyEstimation::TuningFrequencyEstimation(float f0, int bins, int count)
{
    initialize(f0, bins, count);
}

void TuningFrequencyEstimation::initialize(float f0, int bins, int count)
{
    minFreq = f0;
    binsPerSemitone = bins;
    numBins = count;
    // Called after the fields are stored, since the reference phase depends on minFreq and
    // binsPerSemitone.
    referencePhase = computeReferencePhase();
    allocateAndComputeDftBasisFunction();
}

float TuningFrequencyEstimation::frequency2BinIndex(float hz) const
{
    // For example, 440 Hz with minFreq 25.956539 and 3 bins per semitone is 49 semitones up, which
    // is bin 147.
    return std::log(hz / minFreq) / ln2 * 12.0f * float(binsPerSemitone);
}

float TuningFrequencyEstimation::wrap(float x)
{
    return std::fmod(x + kPi, -kTwoPi);
}

float TuningFrequencyEstimation::computeReferencePhase() const
{
    return wrap(frequency2BinIndex(440.0f) * (-kTwoPi / float(binsPerSemitone)));
}

void TuningFrequencyEstimation::allocateAndComputeDftBasisFunction()
{
    dftBasis.allocate(numBins);
    const float step = -(kTwoPi / float(binsPerSemitone));
    for (int i = 0; i < numBins; ++i)
    {
        // Element i is exp(-j 2pi i / binsPerSemitone), so the pattern repeats every semitone;
        // with 3 bins the angle steps by -120 degrees.
        const std::complex<float> e = std::exp(std::complex<float>(0.0f, step * float(i)));
        dftBasis.getRealPointer()[i] = e.real();
        dftBasis.getImagPointer()[i] = e.imag();
    }
}

std::complex<float> TuningFrequencyEstimation::computeDFTCoefficient(const Vector<float>& x) const
{
    return dftBasis.dotProduct(x);
}

float TuningFrequencyEstimation::phase2TuningFreq(float phase) const
{
    // Dividing by 24pi makes a phase difference of 2pi one semitone; a wrapped difference of pi
    // gives 440 x 2^(1/24), about 452.9 Hz.
    return 440.0f * std::pow(2.0f, wrap(referencePhase - phase) / kTwentyFourPi);
}

float TuningFrequencyEstimation::estimateTuningFrequency(const Vector<float>& x) const
{
    const std::complex<float> c = computeDFTCoefficient(x);
    // atan2 returns the phase in [-pi, pi]; an all-zero coefficient gives 0.
    return phase2TuningFreq(std::atan2(c.imag(), c.real()));
}
