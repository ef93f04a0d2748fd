#pragma once
#include "dsp/tezHandle.h"
#include "dsp/tezVecLib.h"
#include "dsp/Resample.h"

#include <cmath>
#include <vector>

// A streaming onset feature whose frames do not depend on the sample rate: the audio is
// mixed to mono and resampled to 22.05 kHz (so every rate meets the same FFT grid), then
// 100 frames a second, a 46 ms Hann window, magnitudes averaged into semitone bands from
// 30 Hz to 8 kHz, log-compressed, and the positive band-wise change against the maximum of the neighbouring
// bands two frames earlier (which keeps vibrato and reverb tails from counting as onsets).
// Beside the flux it keeps the change of the bands below 150 Hz (bass onsets) and a
// 12-bin chroma of the bands from 65 Hz to 2 kHz, averaged over four frames.
// One object is used by one thread at a time.
class COnsetFlux
{
public:
    static constexpr int kFramesPerSecond = 100;
    static constexpr int kFramesPerChroma = 4;
    static constexpr int kNumBands = 96; // semitones from MIDI note 24 (32.7 Hz)
    static constexpr int kInternalRate = 22050;
    // The flux peaks once an onset fills the first half of the window, a quarter of the
    // window before the onset reaches the frame's centre: add this to a peak's frame time.
    static constexpr double kOnsetDelaySeconds = 0.0464 / 4.0;

    // Throws std::bad_alloc; sampleRate above 0, numChannels at least 1.
    COnsetFlux(int sampleRate, int numChannels);

    void Reset();
    // One block: numFrames samples per channel, one pointer per channel.
    void Process(const float* const* channels, int numFrames);
    // Frames up to the end of the audio given so far (the window running past it is zero).
    void Finish();

    const std::vector<float>& Flux() const { return m_afFlux; }
    const std::vector<float>& BassFlux() const { return m_afBassFlux; }
    // Frame k / kFramesPerChroma, 12 values each (C first).
    const std::vector<float>& Chroma() const { return m_afChroma; }
    int NumFrames() const { return (int) m_afFlux.size(); }
    // After Finish: the frames whose window lies wholly within the audio (the last few see
    // the zeros past its end, so one sample more or less may add or drop an onset there).
    int NumWholeFrames() const { return m_iWholeFrames; }
    // Centre of frame k, samples of the input.
    double FrameCentre(int k) const { return (double) k * m_iSampleRate / kFramesPerSecond; }

private:
    void analyseFrame();
    // Every frame whose window the audio so far covers.
    void analyseWholeFrames();
    // Mono input samples, resampled to the internal rate and appended.
    void append(const float* mono, int numFrames);
    // Centre of frame k, samples at the internal rate.
    static long long internalCentre(int k)
    {
        return (long long) std::llround((double) k * kInternalRate / kFramesPerSecond);
    }

    int m_iSampleRate;
    int m_iNumChannels;
    int m_iWindowLength;
    int m_iFFTLength;
    std::vector<float> m_afWindow;
    std::vector<float> m_afFrame;
    std::vector<float> m_afMagnitude;
    // Band b: FFT bins [m_aiBandFirst[b], m_aiBandEnd[b]), or interpolated at m_afBandBin[b] when empty.
    std::vector<int> m_aiBandFirst, m_aiBandEnd;
    std::vector<float> m_afBandBin;
    int m_iBassBands = 0;
    std::vector<float> m_afBands; // kLag + 1 frames of log band values, a ring
    int m_iBandRow = 0;
    std::vector<float> m_afChromaSum;
    int m_iChromaCount = 0;
    tezHandle<CResampleBase, &ResampleDestroyInstance> m_pResampler; // none at the internal rate
    std::vector<float> m_afMono, m_afResampled;
    long long m_llInputFrames = 0;
    std::vector<float> m_afAudio; // mono samples at the internal rate from m_llAudioStart on
    long long m_llAudioStart = 0;
    long long m_llAudioEnd = 0;
    int m_iWholeFrames = 0;
    tezfFFTHandle m_pFFT;
    std::vector<float> m_afFlux, m_afBassFlux, m_afChroma;
};
