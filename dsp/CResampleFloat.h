#pragma once

#include "dsp/CResampleBase.h"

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

    // Filter table and the differences between neighbouring entries.
    float* m_pfImp = nullptr;
    float* m_pfImpD = nullptr;
};
