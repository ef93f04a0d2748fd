/*
 * Declares the 16-bit integer format of the resampler: the same slots as the float format, over
 * int16_t samples, with a coefficient table and difference table that Init allocates and DeInit
 * frees.
 */
#pragma once

#include "dsp/CResampleBase.h"

#include <cstdint>

// 16-bit integer samples, filtered in integer arithmetic; outputs saturate at the 16-bit range.
class CResampleInt : public CResampleBase
{
public:
    CResampleInt(int halfLength, int maxInputFrames, int numChannels);
    ~CResampleInt() override;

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

    // Filter table scaled so that 32767 is 1.0, and the differences between neighbouring entries
    // for interpolation in 1/128 steps.
    int16_t* m_psImp = nullptr;
    int16_t* m_psImpD = nullptr;
};
