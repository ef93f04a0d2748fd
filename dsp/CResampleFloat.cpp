/*
 * Implements the float format of the resampler: it builds the windowed-sinc table and the
 * differences between neighbouring entries, leaves stream bookkeeping to the base class, and turns
 * each channel's output times into dot products over interleaved input. filterChannel splits a
 * channel's outputs into chunks of up to 128. A mono chunk whose outputs lie a whole number of
 * frames apart (at most 8) goes to filterEvenlySpaced; every other chunk goes to filterByPhase and
 * filterOne. All three paths take their interpolated taps from tapsFor, which caches up to 256
 * phases per table step. InitTables and DeInit empty that cache, and Init must build the tables
 * before any filtering.
 */
#include "dsp/CResampleFloat.h"

#include "dsp/tezAllocator.h"
#include "dsp/tezErrors.h"
#include "dsp/tezVecLib.h"

#include <algorithm>

#include <cmath>
#include <cstdint>

CResampleFloat::CResampleFloat(int halfLength, int maxInputFrames, int numChannels)
    : CResampleBase(halfLength, maxInputFrames, numChannels, 0, static_cast<int>(sizeof(float)))
{
}

CResampleFloat::~CResampleFloat()
{
    DeInit();
}

int CResampleFloat::Init()
{
    return initialise(m_pfImp, m_pfImpD);
}

void CResampleFloat::DeInit()
{
    release(m_pfImp, m_pfImpD);
    forgetTaps();
}

void CResampleFloat::InitTables(int tableLength)
{
    const double rolloff = m_fRolloff;
    // The formula would divide by zero at entry 0; sin(rolloff x) / x tends to rolloff as x goes
    // to 0.
    m_pfImp[0] = m_fRolloff;
    for (int i = 1; i < tableLength; ++i)
    {
        const double x = M_PI * i / m_iNpc;
        m_pfImp[i] = static_cast<float>(window(i, tableLength) * std::sin(rolloff * x) / x);
        // Each difference lets tapsFor interpolate linearly from entry i - 1 towards entry i.
        m_pfImpD[i - 1] = m_pfImp[i] - m_pfImp[i - 1];
    }
    // The last entry has nothing after it; a difference of 0 makes interpolation there return the
    // entry itself.
    m_pfImpD[tableLength - 1] = 0.0f;
    // Cached taps were interpolated from the old table, so every slot must be rebuilt.
    forgetTaps();
}

void CResampleFloat::forgetTaps()
{
    // -1 matches no real step, so the next tapsFor rebuilds every slot.
    m_tapDhb = -1;
}

const float* CResampleFloat::tapsFor(int frac, int dhb, int& numLeft, int& numRight)
{
    // Table positions here are in 1/128 of an entry: h >> 7 is the entry and h & 127 the fraction
    // between it and the next.
    const int endLeft = m_iTableLength * 128;
    const int endRight = m_iTableLength * 128 - 128;
    if (dhb != m_tapDhb)
    {
        // The step sets how many taps a wing has at most; a new step starts empty slots.
        m_tapsPerSlot = (endLeft + dhb - 1) / dhb + (endRight + dhb - 1) / dhb + 1;
        // Each wing has at most ceil(end / dhb) taps, since h starts at 0 or above and grows by
        // dhb; e.g. Nw 2560 and dhb 32768 give 10 + 10 + 1 = 21.
        m_taps.assign(static_cast<size_t>(kKeptPhases) * static_cast<size_t>(m_tapsPerSlot), 0.0f);
        m_tapPhase.assign(kKeptPhases, -1);
        m_tapCounts.assign(2 * kKeptPhases, 0);
        m_rows.assign(static_cast<size_t>(kMaxStep * (kChunk + 1) + m_tapsPerSlot), 0.0f);
        m_rowOffsets.assign(static_cast<size_t>(m_tapsPerSlot), 0);
        m_rowEnds.assign(static_cast<size_t>(m_tapsPerSlot), 0);
        m_wingSums.assign(2 * kChunk, 0.0f);
        m_tapDhb = dhb;
    }
    // The top 8 bits of frac times 2654435761 (mod 2^32) pick one of the 256 slots and spread
    // neighbouring phases apart; two phases in one slot evict each other, which costs only a
    // rebuild.
    const int slot = static_cast<int>((static_cast<uint32_t>(frac) * 2654435761u) >> 24);
    float* taps = m_taps.data() + static_cast<size_t>(slot) * static_cast<size_t>(m_tapsPerSlot);
    if (m_tapPhase[static_cast<size_t>(slot)] != frac)
    {
        const float* imp = m_pfImp;
        const float* impD = m_pfImpD;
        int count = 0;
        // Left tap j sits at table position (dhb * frac >> 15) + j * dhb; 0.0078125 is 1/128. With
        // dhb 32768 and frac 8192 the wing starts at position 8192, entry 64.
        for (int h = (dhb * frac) >> 15; h < endLeft; h += dhb)
            taps[count++] = imp[h >> 7] + impD[h >> 7] * static_cast<float>(h & 127) * 0.0078125f;
        const int left = count;
        // The right wing starts (32768 - frac) / 32768 of a step from the centre, 24576 (entry
        // 192) in that example; at frac 0 this is the centre tap, already the left wing's first,
        // so it moves on one step.
        int h = (dhb * ((32768 - frac) & 32767)) >> 15;
        if (frac == 0)
            h += dhb;
        for (; h < endRight; h += dhb)
            taps[count++] = imp[h >> 7] + impD[h >> 7] * static_cast<float>(h & 127) * 0.0078125f;
        m_tapPhase[static_cast<size_t>(slot)] = frac;
        m_tapCounts[static_cast<size_t>(2 * slot)] = left;
        m_tapCounts[static_cast<size_t>(2 * slot + 1)] = count - left;
    }
    numLeft = m_tapCounts[static_cast<size_t>(2 * slot)];
    numRight = m_tapCounts[static_cast<size_t>(2 * slot + 1)];
    return taps;
}

void CResampleFloat::Reset()
{
    resetStream();
}

int CResampleFloat::Process(const char* in, char* out, float inRate, float outRate, unsigned numChannels,
                            unsigned numFrames)
{
    if (! fitsCall(numChannels, numFrames, inRate, outRate))
        return -1;
    return processStream(in, out, inRate, outRate, numChannels, numFrames);
}

void CResampleFloat::FillPreBuffer(const char* in, unsigned numChannels, unsigned numFrames)
{
    fillPreBufferFrames(in, numChannels, numFrames);
}

int CResampleFloat::GetNumOfOutputSamples(int numInFrames, float inRate, float outRate)
{
    return countNextOutputs(numInFrames, inRate, outRate);
}

void CResampleFloat::filterChannel(const char* bufferStart, char* out, int channel, int numChannels, int numOut,
                                   long long firstOutput, double ratio)
{
    const float* x = reinterpret_cast<const float*>(bufferStart) + channel;
    float* y = reinterpret_cast<float*>(out) + channel;
    const int dhb = m_iDhb;
    // Downsampling stretches the filter by 1/ratio, so about 1/ratio times as many taps are
    // summed; scaling by ratio keeps the level.
    const float gain = ratio < 1.0 ? static_cast<float>(ratio) * m_fGain : m_fGain;

    for (int m = 0; m < numOut; m += kChunk)
    {
        // The last chunk may be shorter than kChunk.
        const int count = std::min(kChunk, numOut - m);
        int64_t positions[kChunk];
        for (int k = 0; k < count; ++k)
            positions[k] = positionOf(firstOutput + m + k);
        // One phase throughout, a whole number of input frames apart (44.1 kHz to 11025 Hz).
        const int64_t spacing = count > 1 ? positions[1] - positions[0] : 0;
        // Only mono takes the even path, because filterEvenlySpaced reads x and writes y without a
        // channel stride; the loop below checks that every later gap equals the first.
        bool even =
            numChannels == 1 && count >= 8 && spacing > 0 && (spacing & 32767) == 0 && (spacing >> 15) <= kMaxStep;
        for (int k = 2; even && k < count; ++k)
            even = positions[k] - positions[k - 1] == spacing;
        // Because spacing has no fractional part, every output in the chunk shares the phase
        // positions[0] & 32767.
        if (even)
            filterEvenlySpaced(x, y + m, static_cast<int>(positions[0] >> 15), static_cast<int>(positions[0] & 32767),
                               static_cast<int>(spacing >> 15), count, dhb, gain);
        else
            filterByPhase(x, y, numChannels, m, count, firstOutput, dhb, gain);
    }
}

namespace
{
// Frames lowest .. highest into Step rows of length values, row r from frame lowest + r on: a
// stride the compiler knows, so the copy runs in vector shuffles.
template <int Step>
void splitIntoRows(float* __restrict rows, const float* __restrict x, int lowest, int highest, int length)
{
    // whole counts complete groups of Step frames. The frames left over (fewer than Step) fill
    // column whole of the first rows; e.g. frames 91 .. 617 with Step 4 give 131 groups and frames
    // 615 .. 617 in rows 0 .. 2.
    const int whole = (highest - lowest + 1) / Step;
    const float* from = x + lowest;
    for (int i = 0; i < whole; ++i)
        for (int r = 0; r < Step; ++r)
            rows[r * length + i] = from[Step * i + r];
    for (int frame = lowest + Step * whole; frame <= highest; ++frame)
        rows[(frame - lowest) % Step * length + whole] = x[frame];
}
} // namespace

void CResampleFloat::filterEvenlySpaced(const float* x, float* y, int n, int frac, int step, int count, int dhb,
                                        float gain)
{
    int numLeft = 0, numRight = 0;
    const float* taps = tapsFor(frac, dhb, numLeft, numRight);
    // Input frames lowest .. highest hold every tap of every output.
    const int lowest = n - std::max(numLeft - 1, 0);
    const int highest = n + step * (count - 1) + numRight;
    // Length is that of the longest row; e.g. n 100, numLeft 10, numRight 9, step 4 and count 128
    // give lowest 91, highest 617 and length 132.
    const int length = (highest - lowest) / step + 1;
    float* rows = m_rows.data();
    // Other steps up to kMaxStep produce the same layout with a stride known only at run time.
    if (step == 4)
        splitIntoRows<4>(rows, x, lowest, highest, length);
    else
        for (int r = 0; r < step; ++r)
            for (int i = 0, frame = lowest + r; frame <= highest; ++i, frame += step)
                rows[r * length + i] = x[frame];
    // Tap j of output k reads frame n - j + step * k on the left, n + 1 + j + step * k on the
    // right: row (frame - lowest) % step, from (frame - lowest) / step on.
    int* offsets = m_rowOffsets.data();
    // In the example, frame 100 lands in row 1, column 2. Each earlier frame is one row back,
    // wrapping to the last row one column earlier. Output k adds step * k frames, which keeps the
    // row and adds k to the column, so tap j of output k is rows[offsets[j] + k].
    int row = (n - lowest) % step, at = (n - lowest) / step;
    for (int j = 0; j < numLeft; ++j)
    {
        offsets[j] = row * length + at;
        if (--row < 0)
            row = step - 1, --at;
    }
    // Frame n + 1 (101, row 2, column 2 in the example) starts the right wing; each later frame is
    // one row on, wrapping to row 0 one column later.
    row = (n + 1 - lowest) % step, at = (n + 1 - lowest) / step;
    for (int j = 0; j < numRight; ++j)
    {
        offsets[numLeft + j] = row * length + at;
        if (++row == step)
            row = 0, ++at;
    }
    // Every tap contributes to all count outputs of the chunk.
    std::fill(m_rowEnds.begin(), m_rowEnds.end(), count);

    float* left = m_wingSums.data();
    float* right = left + kChunk;
    // The wings are summed separately and then added, as (left + right) * gain is in filterOne.
    tezfRealSumOfShifted(left, rows, offsets, taps, m_rowEnds.data(), numLeft, count);
    tezfRealSumOfShifted(right, rows, offsets + numLeft, taps + numLeft, m_rowEnds.data(), numRight, count);
    for (int k = 0; k < count; ++k)
        y[k] = (left[k] + right[k]) * gain;
}

void CResampleFloat::filterByPhase(const float* x, float* y, int numChannels, int first, int count,
                                   long long firstOutput, int dhb, float gain)
{
    const int end = first + count;
    int m = first;
    // Four outputs of one phase side by side: eight independent sums instead of two chains of
    // dependent additions, each sum still adding its products in order.
    for (; m + 4 <= end; m += 4)
    {
        int n[4], frac[4];
        for (int k = 0; k < 4; ++k)
        {
            const int64_t position = positionOf(firstOutput + m + k);
            n[k] = static_cast<int>(position >> 15);
            frac[k] = static_cast<int>(position & 32767);
        }
        // Different phases need different taps, so these four outputs go through filterOne one at
        // a time.
        if (frac[1] != frac[0] || frac[2] != frac[0] || frac[3] != frac[0])
        {
            for (int k = 0; k < 4; ++k)
                y[static_cast<long long>(m + k) * numChannels] = filterOne(x, n[k], frac[k], dhb, numChannels, gain);
            continue;
        }
        int numLeft = 0, numRight = 0;
        const float* taps = tapsFor(frac[0], dhb, numLeft, numRight);
        const long long stride = numChannels;
        // Left taps read backwards from frame n and right taps forwards from n + 1; stride skips
        // the other channels of the interleaved input.
        const float* p0 = x + n[0] * stride;
        const float* p1 = x + n[1] * stride;
        const float* p2 = x + n[2] * stride;
        const float* p3 = x + n[3] * stride;
        float l0 = 0.0f, l1 = 0.0f, l2 = 0.0f, l3 = 0.0f;
        for (int j = 0; j < numLeft; ++j)
        {
            const long long at = -static_cast<long long>(j) * stride;
            l0 += taps[j] * p0[at];
            l1 += taps[j] * p1[at];
            l2 += taps[j] * p2[at];
            l3 += taps[j] * p3[at];
        }
        const float* rightTaps = taps + numLeft;
        float r0 = 0.0f, r1 = 0.0f, r2 = 0.0f, r3 = 0.0f;
        for (int j = 0; j < numRight; ++j)
        {
            const long long at = static_cast<long long>(j + 1) * stride;
            r0 += rightTaps[j] * p0[at];
            r1 += rightTaps[j] * p1[at];
            r2 += rightTaps[j] * p2[at];
            r3 += rightTaps[j] * p3[at];
        }
        // y is already offset to this channel, so output m lands at m * numChannels.
        y[static_cast<long long>(m) * numChannels] = (l0 + r0) * gain;
        y[static_cast<long long>(m + 1) * numChannels] = (l1 + r1) * gain;
        y[static_cast<long long>(m + 2) * numChannels] = (l2 + r2) * gain;
        y[static_cast<long long>(m + 3) * numChannels] = (l3 + r3) * gain;
    }
    // This loop handles the up to three outputs left after the groups of four.
    for (; m < end; ++m)
    {
        // Time in 1/32768 of an input frame: integer part n, fraction frac.
        const int64_t position = positionOf(firstOutput + m);
        y[static_cast<long long>(m) * numChannels] =
            filterOne(x, static_cast<int>(position >> 15), static_cast<int>(position & 32767), dhb, numChannels, gain);
    }
}

float CResampleFloat::filterOne(const float* x, int n, int frac, int dhb, int numChannels, float gain)
{
    int numLeft = 0, numRight = 0;
    const float* taps = tapsFor(frac, dhb, numLeft, numRight);

    float left = 0.0f;
    // past[-j * numChannels] is frame n - j of this channel, and future[j * numChannels] is frame
    // n + 1 + j.
    const float* past = x + static_cast<long long>(n) * numChannels;
    for (int j = 0; j < numLeft; ++j)
        left += taps[j] * past[-static_cast<long long>(j) * numChannels];

    float right = 0.0f;
    const float* future = x + static_cast<long long>(n + 1) * numChannels;
    const float* rightTaps = taps + numLeft;
    for (int j = 0; j < numRight; ++j)
        right += rightTaps[j] * future[static_cast<long long>(j) * numChannels];

    return (left + right) * gain;
}
