/*
 * Builds and runs the per-frame pitch pipeline. initialize sets up a log-frequency spectrum with
 * three bins per semitone, the whitening stage and two harmonic sieves. It also precomputes each
 * sieve's bin frequencies and a treble weighting. process turns one frame into treble salience and
 * bass salience. Treble salience is the treble sieve's harmonic result plus its residual,
 * weighted; bass salience is the bass sieve's result cut to the bass pitch count.
 */
#include "chord_engine/PitchExtraction.h"

#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kTwoPi = 6.2831855f;
}

namespace Lumo
{

PitchExtraction::PitchExtraction()
{
    tezVecLibDispatcher(-1);
}

void PitchExtraction::initialize()
{
    // Cleared first and set only at the end, so an initialize that throws partway leaves process
    // refusing to run.
    isInitialised = false;
    const int numBins = kNumTreblePitches;

    LogFreqSpectrum::Config spectrumConfig;
    spectrumConfig.sampleRate = requiredSampleRate;
    spectrumConfig.minFreq = kMinFreq;
    spectrumConfig.numOctaves = kNumOctaves;
    spectrumConfig.binsPerSemitone = 3;
    spectrumConfig.fftLength = requiredBlockSize;
    logFreqSpectrum.initialize(spectrumConfig);
    spectrum.allocate(numBins, true);
    numBinsPerSemitone = 3;

    whitening.init(numBins, 0.5f, numBinsPerSemitone);

    IterativeHSS::Config treble(kMinFreq, numBinsPerSemitone, numBins);
    treble.numPartials = 20;
    treble.partialWeight = &IterativeHSS::Config::oneOverSquaredPartialIndex;
    treble.reduction = &IterativeHSS::Config::oneOverSquaredPartialIndexReduction;
    trebleSieve.init(treble);

    // The bass sieve uses twice the partials and its own weighting and reduction, and it only
    // considers fundamentals from kMinFreq up to kHighestBassFundamental.
    IterativeHSS::Config bass(kMinFreq, numBinsPerSemitone, numBins);
    bass.lowestFundamentalHz = kMinFreq;
    bass.highestFundamentalHz = kHighestBassFundamental;
    bass.numPartials = 40;
    bass.partialWeight = &IterativeHSS::Config::oneOverPartialIndex;
    bass.reduction = &IterativeHSS::Config::uniformReductionByHalf;
    bassSieve.init(bass);

    trebleBinFreqs.allocate(numBins, true);
    bassBinFreqs.allocate(numBins, true);
    for (int k = 0; k < numBins; ++k)
    {
        trebleBinFreqs[k] = treble.computeBinFreq(k);
        bassBinFreqs[k] = bass.computeBinFreq(k);
    }

    harmonicResult.allocate(numBins, true);
    residual.allocate(numBins, true);

    // Hann shape over the pitch range: near 0 at both ends, 1 in the middle.
    trebleWeighting.allocate(numBins, true);
    for (int i = 0; i < numBins; ++i)
        trebleWeighting[i] = 0.5f * (1.0f - std::cos(kTwoPi * float(i + 1) / float(numBins + 1)));

    numBassPitches = kNumBassPitches;
    isInitialised = true;
}

bool PitchExtraction::process(const Vector<float>& frame, Vector<float>& treble, Vector<float>& bass)
{
    if (! isInitialised)
        return false;

    const int numBins = kNumTreblePitches;
    logFreqSpectrum.process(spectrum, frame);

    float sum = 0.0f;
    for (int i = 0; i < numBins; ++i)
        sum += spectrum[i];
    // Only a frame with positive total energy is whitened; a silent spectrum goes to the sieves as
    // it is.
    if (sum > 0.0f)
        whitening.process(spectrum, spectrum);

    trebleSieve.process(spectrum);
    trebleSieve.getResult(harmonicResult);
    trebleSieve.getResidualSpectrum(residual);
    // The residual is added back, so energy the sieve did not assign to harmonics still counts in
    // the treble salience.
    tezfRealAdd_I(harmonicResult.data(), residual.data(), numBins);
    tezfRealMul_I(harmonicResult.data(), trebleWeighting.data(), numBins);
    // At most min(treble.size(), 256) values are written; a longer output keeps its tail
    // untouched.
    std::copy(harmonicResult.data(), harmonicResult.data() + std::min(treble.size(), numBins), treble.data());

    bassSieve.process(spectrum);
    bassSieve.getResult(harmonicResult);
    // Only the first numBassPitches bins, the lowest pitches, are copied, and never more than bass
    // holds.
    std::copy(harmonicResult.data(), harmonicResult.data() + std::min(bass.size(), numBassPitches), bass.data());
    return true;
}

void PitchExtraction::getTreblePitchFreqs(Vector<float>& out) const
{
    if (out.size() != kNumTreblePitches)
        out.allocate(kNumTreblePitches, true);
    std::copy(trebleBinFreqs.data(), trebleBinFreqs.data() + kNumTreblePitches, out.data());
}

void PitchExtraction::getBassPitchFreqs(Vector<float>& out) const
{
    // Unlike the treble variant this never resizes; an out of 112 values receives the frequencies
    // of the bass pitches.
    std::copy(bassBinFreqs.data(), bassBinFreqs.data() + std::min(out.size(), kNumTreblePitches), out.data());
}

} // namespace Lumo
