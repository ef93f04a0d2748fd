#pragma once
#include "beat_engine/CFIRFilter.h"
#include "beat_engine/COnsetTracking.h"
#include "dsp/Vector.h"
#include "dsp/tezHandle.h"
#include "dsp/tezVecLib.h"

class CtezfFFT_If;

// Spectral-difference onset detector: energy rises confirmed in two consecutive frames,
// smoothed, compared with a running mean and picked with an adaptive acceptance rule;
// each onset sits at the steepest rise of the waveform's peak amplitude. At the end the
// onsets are thinned by non-maximum suppression in 50 ms neighbourhoods and normalised.
class COnsetTrackingIntern : public COnsetTracking
{
public:
    // mode 0 keeps every onset until FinishProcessing thins them; mode 1 merges onsets
    // closer than 50 ms while streaming. bands 1..10 with bands-1 edges in Hz; periodMs
    // 0 means 6000. kSampleRateError below 11025 Hz, kChannelCountError below one
    // channel, kInvalidParamError for other bad arguments, kMemError when out of memory.
    static int CreateInstance(COnsetTracking*& out, int sampleRate, int numChannels, int mode, int numBands,
                              const int* edgesHz, int periodMs);

    ~COnsetTrackingIntern() override;

    // Blocks longer than the input buffer's free room are analysed in parts.
    int Process(const float* const* channels, int numFrames) override;
    int FinishProcessing() override;
    int Reset() override;

    int GetFrameLength() const { return m_iFrameLength; }
    int GetHopSize() const { return m_iHopSize; }

private:
    static constexpr int kMaxBlock = 32768;

    struct Band
    {
        int firstBin = 0;
        int endBin = 0; // one past the last bin
        tezHandle<tezOnsetTracking::CFIRFilter> pSmoother;
        Vector<float> afHistory; // detection values, oldest first
        float fMean = 0.0f;
        float fValley = 0.0f;
        float fLastStrength = 0.0f;
        int iLastFrame = 0;
        float fLastDetection = 0.0f;
        float fAcceptedSum = 0.0f;
        float fAcceptedCount = 0.0f;
        float fRejectedSum = 0.0f;
        float fRejectedCount = 0.0f;
    };

    COnsetTrackingIntern(int sampleRate, int numChannels, int mode, int numBands);
    void create(const int* edgesHz, int periodMs); // throws std::bad_alloc
    void appendMono(const float* const* channels, int offset, int numFrames);
    // Moves the buffered samples to the front when numSamples more would not fit.
    void makeRoom(int numSamples);
    // The strongest band's onset of one frame, with what all bands found together.
    struct FrameOnset
    {
        float totalStrength = 0.0f;
        float totalRate = 0.0f; // acceptance rate summed over the bands that found one
        int position = 0;       // steepest rise of the peak amplitude
        float peak = 0.0f;
    };

    void runFrameLoop();
    // One hop: takeFrame, its spectrum, renormaliseBandStatistics, detectInBands, addOnset.
    void analyseFrame();
    // Copies the next frame, records its peak amplitude and removes its mean.
    void takeFrame();
    // Once per period (periodMs) the accepted and rejected sums become their means (count 1).
    void renormaliseBandStatistics();
    FrameOnset detectInBands();
    void addOnset(const FrameOnset& onset);
    float getGotoDistance(int firstBin, int lastBin) const;
    // Answers the onset strength (0: none) with its position and peak amplitude.
    float pickPeak(Band& band, int& onsetPosition, float& peakAmplitude);
    void suppressNonMaxima();
    void clearState();

    int m_iSampleRate;
    int m_iNumChannels;
    int m_iMode;
    int m_iNumBands;
    int m_iFrameLength;
    int m_iHopSize;
    int m_iAmplitudeWindow;   // A, frames (50 ms)
    int m_iMergeDistance;     // 50 ms in samples
    int m_iMeanLength;        // O, frames (about 384 ms)
    int m_iSmoothingTaps;     // S (about 96 ms)
    int m_iSuppressionWindow; // W, frames (about 120 ms)
    int m_iRenormalisationSamples = 0;

    Vector<float> m_afInput;     // mono, N + 32768
    int m_iFill = 0;             // samples buffered from m_iReadPos on
    int m_iReadPos = 0;          // start of the next frame in m_afInput
    float m_afBlockSums[8] = {}; // sums of the current frame's hop-sized blocks
    int m_iKnownBlocks = 0;
    int m_iFrameCount = 0;
    int m_iSamplesSinceRenormalisation = 0;
    Vector<float> m_afFrame;
    Vector<float> m_afSpectrumTwoAgo, m_afSpectrumPrevious, m_afSpectrumCurrent;
    mutable Vector<float> m_afRises; // scratch of getGotoDistance
    Vector<float> m_afAmplitudes;    // peak amplitude per frame, oldest first
    Vector<int> m_aiAmplitudePositions;
    Vector<float> m_afSuppression;
    Band m_aBands[10];
    float m_fLastOnsetPeak = 0.0f;
    tezfFFTHandle m_pFFT;
};
