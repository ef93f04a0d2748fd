#pragma once

#include "dsp/tezAllocator.h"
#include "dsp/tezErrors.h"

// Streaming sample-rate converter for interleaved audio after Smith's band-limited
// interpolation ("Digital Audio Resampling", J. O. Smith): a Kaiser-windowed sinc stored
// with 256 entries per zero crossing and linearly interpolated, stretched when
// downsampling so it is also the anti-aliasing low-pass. The ratio comes with every call.
//
// The output lags the input by Xoff frames; a stream cut into calls of any size up to the
// maximum given at creation converts like one call. Keep the channel count constant
// within a stream. Use through the free functions of Resample.h. One thread at a time.
class CResampleBase
{
public:
    // Converts numFrames interleaved frames; returns the number of output frames written
    // to out, which must hold GetNumOfOutputSamples(numFrames, ...) frames. Returns -1 and
    // writes nothing when the call does not fit the instance (see Resample.h).
    virtual int Process(const char* in, char* out, float inRate, float outRate, unsigned numChannels,
                        unsigned numFrames) = 0;
    // Before the first Process only: the last numFrames frames become the history that
    // precedes the first input frame (Xoff frames matter; up to 1000 (a + 1) are kept).
    virtual void FillPreBuffer(const char* in, unsigned numChannels, unsigned numFrames) = 0;
    // Output frames the next Process of numInFrames frames will write.
    virtual int GetNumOfOutputSamples(int numInFrames, float inRate, float outRate) = 0;
    virtual void Reset();
    virtual int Init() = 0;
    virtual void DeInit() = 0;
    virtual ~CResampleBase();
    virtual void InitTables(int tableLength) = 0;

    // Output gain (default 0.99): false for gain <= 0 (nothing changes).
    bool SetScalingFactor(float gain);
    // History frames in front of the first input: the current Xoff.
    int GetNumOfFillPreBufferSamples() const;
    // Input frames needed for numOutFrames more output frames, the fixed-output FIFO's
    // held frames taken into account.
    int GetNumFramesNeededFixedOutput(int numOutFrames, float inRate, float outRate) const;
    int getNumOfSamplesNeeded(int numOutFrames, float inRate, float outRate) const;

    int GetMaxInputFrames() const { return m_iMaxInputFrames; }
    int GetMaxChannels() const { return m_iMaxChannels; }
    // 0 float, 1 16-bit integer.
    int GetSampleFormat() const { return m_iFormat; }

    // Kaiser window and sinc helpers of the filter design.
    static double Bessel(double x);
    static double sinc(double x);
    double window(int i, int tableLength) const;

    // The ratio outRate / inRate must lie in [1/1000, 1000] and both rates be positive.
    static bool IsRatioSupported(float inRate, float outRate);

    // The fixed-output mode (see ResampleFixedOutput): converts numInFrames frames into the
    // FIFO and delivers up to numOutFrames frames. Returns -1 when the call does not fit.
    int ProcessFixedOutput(const char* in, char* out, unsigned numChannels, int numInFrames, int numOutFrames,
                           float inRate, float outRate);

protected:
    CResampleBase(int halfLength, int maxInputFrames, int numChannels, int format, int sampleBytes);

    // Bookkeeping shared by both sample formats; filterChannel produces the outputs.
    int processStream(const char* in, char* out, float inRate, float outRate, unsigned numChannels, unsigned numFrames);
    // Shared parts of the slots that both formats implement the same way.
    int countNextOutputs(int numInFrames, float inRate, float outRate) const;
    void fillPreBufferFrames(const char* in, unsigned numChannels, unsigned numFrames);
    void resetStream();

    // Writes numOut outputs of one channel for the outputs firstOutput, firstOutput + 1, ...
    // (see positionOf).
    virtual void filterChannel(const char* bufferStart, char* out, int channel, int numChannels, int numOut,
                               long long firstOutput, double ratio) = 0;

    // Time of output k (since the last ratio change) as a buffer position in 1/32768 frames.
    // Computed from the absolute stream time, so it does not depend on how the stream was
    // cut into calls.
    long long positionOf(long long outputIndex) const;
    // Outputs the buffered data allows from the next one on, with extraFrames more input.
    int countOutputs(int extraFrames, double ratio, int xoff) const;
    int lookAheadFor(double ratio) const;
    bool fitsCall(unsigned numChannels, unsigned numFrames, float inRate, float outRate) const;

    void allocateBuffers();
    void freeBuffers();
    char* bufferStart() const;

    // Init() of both formats: DeInit, then the filter tables (Nw entries of Sample each) and
    // the buffers; what was allocated is freed again when an allocation throws.
    template <typename Sample>
    int initialise(Sample*& imp, Sample*& impD)
    {
        DeInit();
        try
        {
            imp = static_cast<Sample*>(tezAllocator::malloc(m_iTableLength * static_cast<int>(sizeof(Sample)), 8));
            impD = static_cast<Sample*>(tezAllocator::malloc(m_iTableLength * static_cast<int>(sizeof(Sample)), 8));
            allocateBuffers();
        }
        catch (...)
        {
            DeInit();
            throw;
        }
        InitTables(m_iTableLength);
        return tezDspError::kNoError;
    }

    // DeInit() of both formats.
    template <typename Sample>
    void release(Sample*& imp, Sample*& impD)
    {
        if (imp != nullptr)
            tezAllocator::free(imp);
        if (impD != nullptr)
            tezAllocator::free(impD);
        imp = impD = nullptr;
        freeBuffers();
    }

    // Table length Nw = 256 x half-length a.
    int m_iTableLength;
    // Look-ahead and history in frames on each side of an output: int(max(1, 1/r) (a + 1) + 1).
    int m_iXoff;
    // Buffer position where the next input frame is appended (the end of the data).
    int m_iXread;
    int m_iNumOutLast = 0;
    // Step through the filter table per input frame, in 1/128 of an entry.
    int m_iDhb = 0;
    // Table entries per zero crossing.
    int m_iNpc = 256;
    // Half-length in input frames: a + 1.
    int m_iHalfLength;
    // Frames the buffer start moved back into the history reserve as Xoff grew.
    int m_iHistoryShift = 0;
    int m_iHistoryReserve;
    int m_iNumChannels = 0;
    int m_iBufferSize;
    float m_fRolloff;
    float m_fBeta = 9.0f;
    float m_fGain = 0.99f;
    // Buffer position of the next output after the last call.
    double m_dTime;
    int m_iFormat;

    // Output times: m_dTimeBase + k / ratio absolute input frames for output k since the last
    // ratio change; buffer position 0 holds absolute frame m_lBufferOrigin.
    double m_dTimeBase = 0.0;
    long long m_lOutputIndex = 0;
    long long m_lBufferOrigin;
    double m_dRatio = 0.0;

    int m_iFifoFrames = 0;
    int m_iFifoCapacity = 512;
    char* m_pFifo = nullptr;

    int m_iHalfLengthZeroCrossings;
    int m_iMaxInputFrames;
    int m_iMaxChannels;
    int m_iSampleBytes;
    char* m_pSampleBuffer = nullptr;

private:
    CResampleBase(const CResampleBase&) = delete;
    CResampleBase& operator=(const CResampleBase&) = delete;
};
