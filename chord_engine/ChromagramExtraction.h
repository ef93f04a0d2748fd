#pragma once

#include "chord_engine/CTimeSeries.h"
#include "chord_engine/CompactPitchSeries.h"
#include "chord_engine/PitchExtraction.h"
#include "chord_engine/TuningFrequencyEstimation.h"
#include "dsp/CBuffSrc.h"
#include "dsp/Resample.h"
#include "dsp/Vector.h"
#include "dsp/tezHandle.h"

#include <memory>

class CResampleBase;

// Audio front end of the chord engine: mixes each block to mono, resamples it to
// 11025 Hz, cuts the stream into frames of 4096 samples every 512 samples and
// stores each frame's treble (256) and bass (112) pitch salience, without its zeros
// (CompactPitchSeries). Frame i is
// centred on sample i x 512 of the resampled stream (half a frame of zeros is
// put in front), and its time stamp is that centre in seconds. Used by one
// thread at a time.
class ChromagramExtraction
{
public:
    // Throws std::invalid_argument ("fSampleRate", "iFileSizeInFrames",
    // "iNumOfChannels") and std::bad_alloc. fileSizeInFrames is only a size hint.
    ChromagramExtraction(float sampleRate, int fileSizeInFrames, int numChannels);
    ~ChromagramExtraction();
    ChromagramExtraction(const ChromagramExtraction&) = delete;
    ChromagramExtraction& operator=(const ChromagramExtraction&) = delete;

    // data: numChannels pointers of numFrames samples each. False (nothing
    // consumed) when numFrames exceeds getMaxBlockLength(). Throws std::bad_alloc.
    bool process(const float* const* data, int numFrames);
    // Processes the buffered tail (at least one frame) and estimates the tuning,
    // replacing any tuning set before.
    void finishProcess();

    // New series of 24 values per frame (treble chroma 0-11, bass chroma 12-23,
    // each L1-normalised), owned by the caller.
    CTimeSeries<float>* getStackedTrebleAndBassChroma() const;

    // How the pitch salience is shaped before it is folded (decoding in context); the
    // defaults fold it as it is.
    struct Shaping
    {
        // Above 0: each pitch's late reverberation estimated as this share of its own
        // recent peak, which falls by half every tailHalfLifeInS, and taken off (spectral
        // subtraction of late reverberation, after Lebart et al. 2001): the chord before
        // rings on less into the next. A held note keeps a fixed share of itself.
        float tailSuppression = 0.0f;
        float tailHalfLifeInS = 0.2f;
    };
    // As above, from the salience shaped so. Throws std::bad_alloc.
    CTimeSeries<float>* getStackedTrebleAndBassChroma(const Shaping& shaping) const;

    // Accepts 440 Hz +- 50 cents; false and unchanged otherwise.
    bool setTuningFrequency(float hz);
    float getTuningFrequency() const { return tuningFrequency; }
    static bool isAcceptedTuningFrequency(float hz);

    int getNumObservations() const { return trebleSeries->getNumFrames(); }
    // 256 and 112, unless a data chunk brought other pitch axes.
    int getNumTreblePitches() const { return trebleSeries->getDimension(); }
    int getNumBassPitches() const { return bassSeries->getDimension(); }
    int getMaxBlockLength() const { return maxBlockLength; }
    int getNumChannels() const { return numChannels; }

    // Copy all frames and the pitch frequencies into a series prepared empty for
    // exactly getNumObservations() frames of the matching dimension; false (and
    // nothing copied) otherwise.
    bool getTreblePitches(CTimeSeries<float>& out) const;
    bool getBassPitches(CTimeSeries<float>& out) const;
    // Replace the stored series by copies (with their pitch frequencies).
    void setTreblePitches(const CTimeSeries<float>& series);
    void setBassPitches(const CTimeSeries<float>& series);
    // Takes both series (each with a PitchResultInfo) at once; never throws, so a
    // loaded analysis never ends half replaced.
    void adoptPitchSeries(std::unique_ptr<CompactPitchSeries> treble,
                          std::unique_ptr<CompactPitchSeries> bass) noexcept;

    const CompactPitchSeries& getTrebleSeries() const { return *trebleSeries; }
    const CompactPitchSeries& getBassSeries() const { return *bassSeries; }

    void setHopsizeInS(float seconds);
    float getCurrentTimeStamp() const;

    static constexpr float kAnalysisSampleRate = 11025.0f;

private:
    void processFrame(const Vector<float>& frame);
    static bool copySeries(const CompactPitchSeries& from, CTimeSeries<float>& to);
    static void replaceSeries(CompactPitchSeries& stored, const CTimeSeries<float>& series);

    int maxBlockLength = 16384;
    float inputSampleRate = 0.0f;
    int numChannels = 0;
    Vector<float> monoBuffer;
    int resamplerHalfLength = 6;
    tezHandle<CResampleBase, &ResampleDestroyInstance> resampler;
    Vector<float> resampledBuffer;
    int resampledLength = 0;
    CBuffSrc blockSource;
    Vector<float> frameBuffer;
    int frameLength = 4096;
    int hopLength = 512;
    Lumo::PitchExtraction pitchExtraction;
    std::unique_ptr<CompactPitchSeries> trebleSeries, bassSeries;
    int chromaGrowthStep = 1;
    Vector<float> trebleFrame, bassFrame;
    int frameCounter = 0;
    TuningFrequencyEstimation tuningEstimation;
    float tuningFrequency = 0.0f;
};
