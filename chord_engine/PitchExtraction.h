#pragma once

#include "chord_engine/IterativeHSS.h"
#include "chord_engine/LogFreqSpectrum.h"
#include "chord_engine/SpectralWhitening.h"
#include "dsp/Vector.h"

namespace Lumo
{

// One frame of 4096 mono samples at 11025 Hz -> treble pitch salience (256
// pitches, 25.96 Hz .. 3520 Hz, three per semitone) and bass pitch salience
// (the lowest 112 pitches, up to 220 Hz): log-frequency spectrum, whitening and
// two harmonic sieves, one for the whole texture and one for bass fundamentals.
class PitchExtraction
{
public:
    PitchExtraction();

    // Throws std::bad_alloc.
    void initialize();
    // frame: 4096 samples; treble receives up to 256 values, bass 112.
    // False (nothing written) before initialize.
    bool process(const Vector<float>& frame, Vector<float>& treble, Vector<float>& bass);
    void reset() { isInitialised = false; }

    float getRequiredSampleRate() const { return requiredSampleRate; }
    int getRequiredBlockSize() const { return requiredBlockSize; }
    int getNumTreblePitches() const { return kNumTreblePitches; }
    float getTreblePitchFreq(int pitchIndex) const { return trebleBinFreqs[pitchIndex]; }
    void getTreblePitchFreqs(Vector<float>& out) const;
    int getNumBinsPerSemitone() const { return numBinsPerSemitone; }
    int getNumBassPitches() const { return numBassPitches; }
    // Copies as many values as out holds.
    void getBassPitchFreqs(Vector<float>& out) const;

    // Fixed counts, not computed, so that no rounding can turn them into 257 or 113.
    static constexpr int kNumTreblePitches = 256;
    static constexpr int kNumBassPitches = 112;
    // Exact float bit patterns: 0x41CFA6FE, 0x40E38E39 and 0x4482D333.
    static constexpr float kMinFreq = 0x1.9f4dfcp+4f;                 // 27.5 x 2^(-1/12) Hz, a semitone below A0
    static constexpr float kNumOctaves = 0x1.c71c72p+2f;              // 64/9: 256 bins of a third of a semitone
    static constexpr float kHighestBassFundamental = 0x1.05a666p+10f; // 1046.6 Hz, bin 192

private:
    bool isInitialised = false;
    float requiredSampleRate = 11025.0f;
    int requiredBlockSize = 4096;
    LogFreqSpectrum logFreqSpectrum;
    Vector<float> spectrum;
    int numBinsPerSemitone = -1;
    SpectralWhitening whitening;
    IterativeHSS trebleSieve, bassSieve;
    Vector<float> trebleBinFreqs, bassBinFreqs;
    Vector<float> harmonicResult, residual;
    Vector<float> trebleWeighting;
    int numBassPitches = -1;
};

} // namespace Lumo
