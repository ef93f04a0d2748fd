#pragma once

#include "dsp/CRingBuffer.h"

// Cuts caller-supplied audio buffers of any length into overlapping blocks of a fixed
// length, copying the caller's data at most once. The caller lends channel pointers
// (SetDataPtr), takes full blocks (GetBlock) and advances by its hop (IncrementIndex);
// when no full block is left, ReleaseDataPtr copies the unconsumed samples into one ring
// per channel, from which the next blocks start. Not thread-safe.
class CBuffSrc
{
public:
    CBuffSrc() = default;
    virtual ~CBuffSrc();

    // Allocates for numChannels channels and blocks of up to maxBlockLength samples (only
    // when either changed) and leaves preFill samples in every ring (zeros when clear, or
    // when the rings are new). False, with nothing changed, for numChannels < 1,
    // maxBlockLength < 1 or preFill outside 0..maxBlockLength. Throws std::bad_alloc.
    bool Init(int numChannels, int maxBlockLength, int preFill, bool clear);
    // Drops any loan and frees everything.
    void DeInit();
    // Drops any loan and empties the rings; with deinit also frees everything.
    bool Reset(bool deinit);

    // Lends numChannels pointers to length samples each; they must stay valid until
    // ReleaseDataPtr. Releases an earlier loan first. False for null data, a negative
    // length, before Init, or when the earlier loan could not be released (it stays lent).
    bool SetDataPtr(const float* const* data, int length);
    // Copies the unconsumed lent samples into the rings and ends the loan. False, keeping
    // the loan, when the rings would then hold more than the maximum block length.
    bool ReleaseDataPtr();

    // n samples per channel: the oldest ring samples, then lent samples. False, copying
    // nothing, when fewer than n are buffered. Consumes nothing.
    bool GetBlock(float* const* out, int n);
    // Consumes k samples: ring samples first, then lent ones.
    bool IncrementIndex(int k);
    bool GetBlockPostIncrement(float* const* out, int n);
    // As GetBlock, but out receives the mean of the channels.
    bool GetDownmixedBlock(float* out, int n);
    bool GetDownmixedBlockPostIncrement(float* out, int n);
    // Delivers and consumes what the rings hold (not the lent samples); returns the count.
    int FlushBuffer(float** out);
    int FlushDownmixedBuffer(float* out);

    // Ring samples plus unconsumed lent samples.
    int GetSamplesBuffered() const;
    int GetMaxOutLength() const { return m_iMaxBlockLength; }
    int GetNumOfChannels() const { return m_iNumChannels; }

private:
    CBuffSrc(const CBuffSrc&) = delete;
    CBuffSrc& operator=(const CBuffSrc&) = delete;

    int ringFill() const;
    // Samples m from the ring and e from the loan that make up a block of n, or false.
    bool splitBlock(int n, int& fromRing, int& fromLoan) const;
    void consume(int k);
    void allocate(int numChannels, int maxBlockLength);

    int m_iNumChannels = 0;
    int m_iMaxBlockLength = 0;
    int m_iReadOffset = 0;
    int m_iLentLength = 0;
    const float** m_ppfLent = nullptr;
    CRingBuffer<float>** m_ppRings = nullptr;
    float* m_pfScratch = nullptr;
};
