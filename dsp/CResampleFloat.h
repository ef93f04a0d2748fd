#pragma once

#include "dsp/CResampleBase.h"

#include <vector>

// 32-bit float samples.
class CResampleFloat : public CResampleBase
{
public:
    CResampleFloat(int halfLength, int maxInputFrames, int numChannels);
    ~CResampleFloat() override;

    int Process(const char* in, char* out, float inRate, float outRate, unsigned numChannels,
                unsigned numFrames) override;
    void FillPreBuffer(const char* in, unsigned numChannels, unsigned numFrames) override;
    int GetNumOfOutputSamples(int numInFrames, float inRate, float outRate) override;
    void Reset() override;
    int Init() override;
    void DeInit() override;
    void InitTables(int tableLength) override;

private:
    void filterChannel(const char* bufferStart, char* out, int channel, int numChannels, int numOut,
                       long long firstOutput, double ratio) override;

    // The interpolated filter taps of one output phase (fraction of an input frame), left
    // wing then right wing; made on first use and kept, so outputs of a phase seen before
    // cost a plain dot product of the same products added in the same order.
    const float* tapsFor(int frac, int dhb, int& numLeft, int& numRight);
    void forgetTaps();
    // One output at input frame n and phase frac: the left wing from n back, the right from n + 1.
    float filterOne(const float* x, int n, int frac, int dhb, int numChannels, float gain);
    // Outputs first .. first + count - 1 four at a time, each phase as it comes.
    void filterByPhase(const float* x, float* y, int numChannels, int first, int count, long long firstOutput, int dhb,
                       float gain);
    // Mono outputs of one phase, each step input frames after the one before, side by side
    // through the vector routine; the same products added in the same order as filterOne.
    void filterEvenlySpaced(const float* x, float* y, int n, int frac, int step, int count, int dhb, float gain);

    // Filter table and the differences between neighbouring entries.
    float* m_pfImp = nullptr;
    float* m_pfImpD = nullptr;

    // Phases kept at once: a rate ratio of small integers has few (44.1 kHz to 11025 Hz one),
    // others keep most of theirs.
    static constexpr int kKeptPhases = 256;
    std::vector<float> m_taps;    // kKeptPhases slots of m_tapsPerSlot taps
    std::vector<int> m_tapPhase;  // phase held by each slot, -1 for none
    std::vector<int> m_tapCounts; // left and right tap count of each slot
    int m_tapsPerSlot = 0;
    int m_tapDhb = -1;

    // Outputs filtered together when evenly spaced, and the largest spacing that takes
    // that way (a ratio of 1/8).
    static constexpr int kChunk = 128;
    static constexpr int kMaxStep = 8;
    // The input split into step rows (row r: every step-th frame from r), so each tap reads
    // a contiguous run; each tap's start in it; the wings' sums; sized with the taps.
    std::vector<float> m_rows;
    std::vector<int> m_rowOffsets;
    std::vector<int> m_rowEnds;
    std::vector<float> m_wingSums;
};
