/*
 * Provides the shared machinery of a windowed-sinc rate converter that works in one flat buffer
 * holding a history reserve and then a working region. Positions are fixed point with 15 fraction
 * bits relative to m_lBufferOrigin, and a time base plus an output index let the ratio change
 * mid-stream. processStream raises the look-ahead (Xoff) when a ratio needs more, appends the
 * input, counts the ready outputs, runs filterChannel per channel and drops old frames.
 * countOutputs and getNumOfSamplesNeeded predict the same counts without changing state.
 * ProcessFixedOutput adds a FIFO that delivers exact output counts.
 */
#include "dsp/CResampleBase.h"

#include "dsp/tezAllocator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// The slowest supported conversion: Xoff may grow up to (a + 1) * 1000 + 1 frames.
constexpr double kMaxRatio = 1000.0;

// Spare frames at the end of the buffer for the fraction of a frame between outputs.
constexpr int kDriftFrames = 4;
}

// Example with halfLength 8: m_iHalfLength is 9, Xoff and Xread are 18, the table length is 2048,
// the reserve is 9001 frames per channel and the rolloff is 0.90625. An origin of -Xoff puts time
// 0 at buffer frame Xoff, after Xoff frames of history.
CResampleBase::CResampleBase(int halfLength, int maxInputFrames, int numChannels, int format, int sampleBytes)
    : m_iTableLength(256 * halfLength), m_iXoff(2 * halfLength + 2), m_iXread(2 * halfLength + 2),
      m_iHalfLength(halfLength + 1),
      // Xoff can grow from 2a + 2 up to 1000 (a + 1) + 1 frames for ratios down to 1/1000.
      m_iHistoryReserve(numChannels * (1000 * halfLength + 1001)),
      // Up to 2 Xoff + 1 frames stay buffered between calls, then a full call is appended.
      m_iBufferSize(numChannels * (maxInputFrames + 2 * (1000 * halfLength + 1001) + kDriftFrames)),
      m_fRolloff(static_cast<float>(halfLength) * 0.025f * 0.03125f + 0.9f), m_dTime(2 * halfLength + 2),
      m_iFormat(format), m_lBufferOrigin(-(2 * halfLength + 2)), m_iHalfLengthZeroCrossings(halfLength),
      m_iMaxInputFrames(maxInputFrames), m_iMaxChannels(numChannels), m_iSampleBytes(sampleBytes)
{
}

CResampleBase::~CResampleBase()
{
    freeBuffers();
}

// The base Reset changes nothing; resetStream is what clears the stream.
void CResampleBase::Reset() {}

bool CResampleBase::SetScalingFactor(float gain)
{
    // NaN, zero and negative gains are refused and the old gain is kept.
    if (! (gain > 0.0f))
        return false;
    m_fGain = gain;
    return true;
}

int CResampleBase::GetNumOfFillPreBufferSamples() const
{
    // This is the current Xoff, which processStream raises whenever a ratio needs more look-ahead.
    return m_iXoff;
}

bool CResampleBase::IsRatioSupported(float inRate, float outRate)
{
    if (! (inRate > 0.0f) || ! (outRate > 0.0f) || ! std::isfinite(inRate) || ! std::isfinite(outRate))
        return false;
    // The ratio is out/in: 44100 to 48000 gives about 1.088 and is accepted, while 1 to 2000 gives
    // 2000 and is refused.
    const double ratio = static_cast<double>(outRate / inRate);
    return ratio >= 1.0 / kMaxRatio && ratio <= kMaxRatio;
}

int CResampleBase::lookAheadFor(double ratio) const
{
    return static_cast<int>(std::max(1.0, 1.0 / ratio) * m_iHalfLength + 1);
}

long long CResampleBase::positionOf(long long outputIndex) const
{
    // Scaling by 32768 is exact, so the fraction does not depend on where the buffer starts.
    const double absoluteTime = m_dTimeBase + static_cast<double>(outputIndex) / m_dRatio;
    // The frame index is position >> 15 and the fraction is the low 15 bits. Example: time 3.5
    // with origin -18 gives 21.5 × 32768 = 704512, which is frame 21.
    return static_cast<long long>(absoluteTime * 32768.0) - m_lBufferOrigin * 32768;
}

// Counts the outputs that a call with extraFrames more input at this ratio and look-ahead would
// produce, changing nothing. Like processStream, a new ratio restarts the index at 0 from a time
// base advanced past the old outputs, and a larger xoff moves the origin back by the growth.
int CResampleBase::countOutputs(int extraFrames, double ratio, int xoff) const
{
    // Output k is ready once its right wing is buffered: time < data end - Xoff.
    const long long growth = xoff - m_iXoff;
    // Example: Xread 100, Xoff 18, with no growth and no extra input, gives a limit of frame 82,
    // so outputs positioned before frame 82 are ready.
    const long long limit = (static_cast<long long>(m_iXread) + growth + extraFrames - xoff) * 32768;
    const double timeBase = ratio == m_dRatio || m_dRatio == 0.0
                                ? m_dTimeBase
                                : m_dTimeBase + static_cast<double>(m_lOutputIndex) / m_dRatio;
    const long long firstIndex = ratio == m_dRatio ? m_lOutputIndex : 0;
    const long long origin = m_lBufferOrigin - growth;
    auto position = [&](long long k) {
        return static_cast<long long>((timeBase + static_cast<double>(firstIndex + k) / ratio) * 32768.0)
               - origin * 32768;
    };
    // Start just below the answer, then step: positions rise monotonically with k.
    const double estimate = (static_cast<double>(limit - position(0)) / 32768.0) * ratio;
    // The double estimate may be off through rounding; the two loops make the count exactly the
    // number of k with position(k) < limit.
    long long count = std::max(0LL, static_cast<long long>(estimate) - 2);
    while (count > 0 && position(count - 1) >= limit)
        --count;
    while (position(count) < limit)
        ++count;
    return static_cast<int>(count);
}

bool CResampleBase::fitsCall(unsigned numChannels, unsigned numFrames, float inRate, float outRate) const
{
    // Fails before allocateBuffers (null buffer) and for calls larger than maxInputFrames, the
    // most the working region is sized to append.
    return m_pSampleBuffer != nullptr && numChannels >= 1 && numChannels <= static_cast<unsigned>(m_iMaxChannels)
           && numFrames <= static_cast<unsigned>(m_iMaxInputFrames) && IsRatioSupported(inRate, outRate);
}

char* CResampleBase::bufferStart() const
{
    // The offset is in samples: the reserve, moved back by m_iHistoryShift frames at the current
    // channel count, so look-ahead growth extends the buffer backwards without moving data.
    const long long offset =
        static_cast<long long>(m_iHistoryReserve) - static_cast<long long>(m_iHistoryShift) * m_iNumChannels;
    return m_pSampleBuffer + offset * m_iSampleBytes;
}

// One buffer holds both the reserve and the working region; zeroing it makes all history before
// the first input silence. Sizes above INT_MAX throw, since tezAllocator takes an int size.
void CResampleBase::allocateBuffers()
{
    const long long samples = static_cast<long long>(m_iHistoryReserve) + m_iBufferSize;
    const long long bytes = samples * m_iSampleBytes;
    const long long fifoBytes = static_cast<long long>(m_iFifoCapacity) * m_iSampleBytes;
    if (bytes > INT_MAX || fifoBytes > INT_MAX)
        throw std::bad_alloc();
    m_pSampleBuffer = static_cast<char*>(tezAllocator::malloc(static_cast<int>(bytes), 8));
    std::memset(m_pSampleBuffer, 0, static_cast<size_t>(bytes));
    m_pFifo = static_cast<char*>(tezAllocator::malloc(static_cast<int>(fifoBytes), 8));
}

void CResampleBase::freeBuffers()
{
    if (m_pSampleBuffer != nullptr)
        tezAllocator::free(m_pSampleBuffer);
    if (m_pFifo != nullptr)
        tezAllocator::free(m_pFifo);
    // Nulling the pointers makes a repeated call, such as the destructor after an earlier free, do
    // nothing.
    m_pSampleBuffer = nullptr;
    m_pFifo = nullptr;
}

// The steps must run in this order: rebase on a ratio change, grow the look-ahead, append the
// input at Xread, count and filter the outputs, then drop the history no longer needed. Returns
// the number of frames produced per channel.
int CResampleBase::processStream(const char* in, char* out, float inRate, float outRate, unsigned numChannels,
                                 unsigned numFrames)
{
    const double ratio = static_cast<double>(outRate / inRate);
    const int channels = static_cast<int>(numChannels);
    m_iNumChannels = channels;
    const int frameBytes = channels * m_iSampleBytes;

    // The comparison is exact, so any ratio change, however small, rebases the time.
    if (ratio != m_dRatio)
    {
        // Later outputs step by the new ratio from where the old one left off.
        if (m_dRatio > 0.0)
            m_dTimeBase += static_cast<double>(m_lOutputIndex) / m_dRatio;
        m_lOutputIndex = 0;
        m_dRatio = ratio;
        // Any ratio ≥ 1 gives 32768; a ratio of 0.5 gives 16384.
        m_iDhb = static_cast<int>(std::min(256.0, ratio * 256.0) * 128.0 + 0.5);
    }

    // More look-ahead for this ratio: the buffer start moves back into the reserve, so
    // nothing buffered moves. The reserve holds silence or the history of FillPreBuffer.
    const int lookAhead = lookAheadFor(ratio);
    // Xoff only grows. With m_iHalfLength 9, Xoff starts at 18 and ratio 0.5 needs 19, so Xoff,
    // Xread and the shift rise by 1 and the origin moves back by 1, keeping every absolute
    // position.
    if (lookAhead > m_iXoff)
    {
        const int growth = lookAhead - m_iXoff;
        m_iXoff = lookAhead;
        m_iXread += growth;
        m_iHistoryShift += growth;
        m_lBufferOrigin -= growth;
    }

    char* x = bufferStart();
    const int frames = static_cast<int>(numFrames);
    if (frames > 0)
        std::memcpy(x + static_cast<long long>(m_iXread) * frameBytes, in,
                    static_cast<size_t>(frames) * static_cast<size_t>(frameBytes));
    m_iXread += frames;

    // Zero extra frames are passed because the input has already been appended.
    const int numOut = countOutputs(0, ratio, m_iXoff);
    // Every channel starts at the same output index, which advances only once, after all channels.
    for (int channel = 0; channel < channels; ++channel)
        filterChannel(x, out, channel, channels, numOut, m_lOutputIndex, ratio);
    m_lOutputIndex += numOut;

    // Keep Xoff frames of history before the next output and everything after it.
    const long long nextPosition = positionOf(m_lOutputIndex);
    // Example: the next output at frame 60 with Xoff 18 gives keepFrom 42. Frames 0..41 are
    // dropped, Xread falls by 42 and the origin rises by 42, so absolute positions are unchanged.
    const int keepFrom = static_cast<int>(nextPosition >> 15) - m_iXoff;
    if (keepFrom > 0)
    {
        std::memmove(x, x + static_cast<long long>(keepFrom) * frameBytes,
                     static_cast<size_t>(m_iXread - keepFrom) * static_cast<size_t>(frameBytes));
        m_iXread -= keepFrom;
        m_lBufferOrigin += keepFrom;
    }
    // This is the buffer-relative time of the next output, in frames.
    m_dTime = static_cast<double>(positionOf(m_lOutputIndex)) / 32768.0;
    m_iNumOutLast = numOut;
    return numOut;
}

// Delivers numOutFrames frames when the FIFO holds enough, otherwise everything it has. New
// Process output is queued after any leftover frames, and undelivered frames wait for the next
// call. Returns -1 for refused arguments or a failed Process.
int CResampleBase::ProcessFixedOutput(const char* in, char* out, unsigned numChannels, int numInFrames,
                                      int numOutFrames, float inRate, float outRate)
{
    if (numInFrames < 0 || numOutFrames < 0
        || ! fitsCall(numChannels, static_cast<unsigned>(numInFrames), inRate, outRate))
        return -1;
    const int channels = static_cast<int>(numChannels);
    const int produced = GetNumOfOutputSamples(numInFrames, inRate, outRate);
    // The capacity is in samples: room for the queued and the new outputs, and never less than
    // numOutFrames + 256 frames.
    const long long needed = static_cast<long long>(channels)
                             * std::max<long long>(static_cast<long long>(numOutFrames) + 256,
                                                   static_cast<long long>(m_iFifoFrames) + produced);
    if (needed > m_iFifoCapacity)
    {
        if (needed * m_iSampleBytes > INT_MAX)
            return -1;
        m_pFifo = static_cast<char*>(tezAllocator::realloc(m_pFifo, static_cast<int>(needed * m_iSampleBytes), 8));
        m_iFifoCapacity = static_cast<int>(needed);
    }
    const int frameBytes = channels * m_iSampleBytes;
    const int written = Process(in, m_pFifo + static_cast<long long>(m_iFifoFrames) * frameBytes, inRate, outRate,
                                numChannels, static_cast<unsigned>(numInFrames));
    // On failure m_iFifoFrames is unchanged, so the queue keeps its contents.
    if (written < 0)
        return -1;
    m_iFifoFrames += written;

    // Delivered frames are removed by sliding the remaining frames to the front.
    const int delivered = std::min(numOutFrames, m_iFifoFrames);
    if (delivered > 0)
    {
        std::memcpy(out, m_pFifo, static_cast<size_t>(delivered) * static_cast<size_t>(frameBytes));
        std::memmove(m_pFifo, m_pFifo + static_cast<long long>(delivered) * frameBytes,
                     static_cast<size_t>(m_iFifoFrames - delivered) * static_cast<size_t>(frameBytes));
    }
    m_iFifoFrames -= delivered;
    return delivered;
}

// The inverse of countOutputs: the input frames still needed before the numOutFrames-th next
// output (with the same rebase on a new ratio) has its right wing buffered. Non-positive counts
// and unsupported ratios give 0.
int CResampleBase::getNumOfSamplesNeeded(int numOutFrames, float inRate, float outRate) const
{
    if (numOutFrames <= 0 || ! IsRatioSupported(inRate, outRate))
        return 0;
    const double ratio = static_cast<double>(outRate / inRate);
    const int xoff = std::max(m_iXoff, lookAheadFor(ratio));
    // The last wanted output needs its right wing: data end > its time + Xoff.
    const double timeBase = ratio == m_dRatio || m_dRatio == 0.0
                                ? m_dTimeBase
                                : m_dTimeBase + static_cast<double>(m_lOutputIndex) / m_dRatio;
    const long long firstIndex = ratio == m_dRatio ? m_lOutputIndex : 0;
    const long long origin = m_lBufferOrigin - (xoff - m_iXoff);
    const double lastTime = timeBase + static_cast<double>(firstIndex + numOutFrames - 1) / ratio;
    const long long lastPosition = (static_cast<long long>(lastTime * 32768.0) >> 15) - origin;
    const long long dataEnd = static_cast<long long>(m_iXread) + (xoff - m_iXoff);
    // Example: the last output at frame 90, xoff 18 and data ending at 100 give 90 + 18 + 1 - 100
    // = 9 frames. When enough data is already buffered the answer is 0.
    return static_cast<int>(std::max(0LL, lastPosition + xoff + 1 - dataEnd));
}

int CResampleBase::GetNumFramesNeededFixedOutput(int numOutFrames, float inRate, float outRate) const
{
    // Frames already queued in the FIFO need no input; when they cover the whole request the count
    // is non-positive and the answer is 0.
    return getNumOfSamplesNeeded(numOutFrames - m_iFifoFrames, inRate, outRate);
}

// Computes the modified Bessel function I0, so Bessel(0) is 1. The loop stops once a term adds
// less than 1e-21 of the sum, or after 999 terms.
double CResampleBase::Bessel(double x)
{
    // I0 by its power series: sum over k of ((x/2)^k / k!)^2.
    double sum = 1.0;
    double term = 1.0;
    const double halfX = x / 2.0;
    for (int k = 1; k < 1000; ++k)
    {
        term *= halfX / k;
        const double square = term * term;
        sum += square;
        if (square < 1e-21 * sum)
            break;
    }
    return sum;
}

// Unnormalised sin(x)/x; x = 0 is defined as 1 to avoid 0/0.
double CResampleBase::sinc(double x)
{
    return x == 0.0 ? 1.0 : std::sin(x) / x;
}

double CResampleBase::window(int i, int tableLength) const
{
    // Kaiser window over one half: i = 0 gives 1 and i = tableLength - 1 gives 1/I0(beta). The max
    // with 0 keeps rounding from taking the root of a negative number.
    const double position = static_cast<double>(i) / (tableLength - 1);
    const double beta = m_fBeta;
    return Bessel(beta * std::sqrt(std::max(0.0, 1.0 - position * position))) / Bessel(beta);
}

int CResampleBase::countNextOutputs(int numInFrames, float inRate, float outRate) const
{
    if (numInFrames < 0 || ! IsRatioSupported(inRate, outRate))
        return 0;
    const double ratio = static_cast<double>(outRate / inRate);
    // Uses the larger of the current Xoff and this ratio's look-ahead, as processStream would.
    return countOutputs(numInFrames, ratio, std::max(m_iXoff, lookAheadFor(ratio)));
}

void CResampleBase::fillPreBufferFrames(const char* in, unsigned numChannels, unsigned numFrames)
{
    // Loads history before time 0, but only on a fresh stream: no outputs yet, no ratio and Xread
    // at its initial 2·m_iHalfLength. Otherwise it returns silently. Only the newest frames that
    // fit are kept, ending just before Xread, so they may reach back into the reserve: with Xread
    // 18, 100 frames land in frames -82..17.
    const bool isFresh = m_lOutputIndex == 0 && m_dRatio == 0.0 && m_iXread == 2 * m_iHalfLength;
    if (! isFresh || m_pSampleBuffer == nullptr || numChannels < 1
        || numChannels > static_cast<unsigned>(m_iMaxChannels))
        return;
    m_iNumChannels = static_cast<int>(numChannels);
    // History may reach back into the reserve, as far as the slowest ratio looks.
    const int maxFrames = m_iXread + m_iHistoryReserve / m_iMaxChannels;
    const int frames = static_cast<int>(std::min(numFrames, static_cast<unsigned>(maxFrames)));
    const int frameBytes = m_iNumChannels * m_iSampleBytes;
    const char* newest = in + static_cast<long long>(numFrames - static_cast<unsigned>(frames)) * frameBytes;
    std::memcpy(bufferStart() + static_cast<long long>(m_iXread - frames) * frameBytes, newest,
                static_cast<size_t>(frames) * static_cast<size_t>(frameBytes));
}

// Returns the stream to its constructed state, zeroing the whole buffer and emptying the FIFO; the
// memory stays allocated.
void CResampleBase::resetStream()
{
    if (m_pSampleBuffer != nullptr)
        std::memset(m_pSampleBuffer, 0,
                    static_cast<size_t>(m_iHistoryReserve + m_iBufferSize) * static_cast<size_t>(m_iSampleBytes));
    m_iXoff = m_iXread = 2 * m_iHalfLength;
    m_iHistoryShift = 0;
    m_iFifoFrames = 0;
    m_iNumOutLast = 0;
    m_dTime = m_iXoff;
    m_dTimeBase = 0.0;
    m_lOutputIndex = 0;
    m_lBufferOrigin = -m_iXoff;
    m_dRatio = 0.0;
}
