/*
 * Hands out audio in blocks of a caller-chosen size from input that arrives in blocks of another
 * size, keeping at most maxBlockLength samples per channel of its own. The caller lends each input
 * block with SetDataPtr. Reads take the oldest samples first from the per-channel rings and then
 * straight from the lent block, and consume() advances the rings before the offset into the loan.
 * On release, either explicit or through the next SetDataPtr, the loan's unread tail is copied
 * into the rings, so a loan must stay valid until then. Init must come first; preFill puts that
 * many samples in each ring ahead of the input, delaying it by preFill samples.
 */
#include "dsp/CBuffSrc.h"

#include "dsp/tezAllocator.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cstring>

CBuffSrc::~CBuffSrc()
{
    DeInit();
}

void CBuffSrc::allocate(int numChannels, int maxBlockLength)
{
    m_pfScratch = tezfMalloc(maxBlockLength);
    m_ppfLent = static_cast<const float**>(tezAllocator::malloc(numChannels * static_cast<int>(sizeof(float*)), 8));
    m_ppRings = static_cast<CRingBuffer<float>**>(
        tezAllocator::malloc(numChannels * static_cast<int>(sizeof(CRingBuffer<float>*)), 8));
    // Set before the rings are created, so a DeInit after a failed creation knows how many slots
    // to visit.
    m_iNumChannels = numChannels;
    m_iMaxBlockLength = maxBlockLength;
    // Nulling every slot first lets DeInit skip rings that were never created.
    for (int c = 0; c < numChannels; ++c)
    {
        m_ppfLent[c] = nullptr;
        m_ppRings[c] = nullptr;
    }
    // One more than the largest block: a ring holding exactly its capacity reads as empty.
    for (int c = 0; c < numChannels; ++c)
        CRingBuffer<float>::CreateInstance(m_ppRings[c], static_cast<unsigned>(maxBlockLength) + 1);
}

bool CBuffSrc::Init(int numChannels, int maxBlockLength, int preFill, bool clear)
{
    // preFill may not exceed maxBlockLength, the most a ring holds.
    if (numChannels < 1 || maxBlockLength < 1 || maxBlockLength >= (1 << 30) || preFill < 0 || preFill > maxBlockLength)
        return false;
    // Memory is reused when the shape is unchanged; otherwise everything is freed and built again.
    if (numChannels != m_iNumChannels || maxBlockLength != m_iMaxBlockLength || m_ppRings == nullptr)
    {
        DeInit();
        try
        {
            allocate(numChannels, maxBlockLength);
        }
        catch (...)
        {
            // A failed allocation frees whatever was built and leaves the object empty before the
            // exception goes on.
            DeInit();
            throw;
        }
    }
    m_iReadOffset = 0;
    m_iLentLength = 0;
    for (int c = 0; c < m_iNumChannels; ++c)
    {
        // Any loan is dropped without copying its tail.
        m_ppfLent[c] = nullptr;
        CRingBuffer<float>* ring = m_ppRings[c];
        // Without clear the ring keeps its old samples, and the prefilled span reads whatever is
        // stored there.
        if (clear)
            ring->Reset();
        ring->SetReadIdx(0);
        // With read at 0 and write at preFill, each ring now holds preFill samples, for example
        // 256, which are read before any lent input.
        ring->SetWriteIdx(preFill);
    }
    return true;
}

void CBuffSrc::DeInit()
{
    if (m_ppRings != nullptr)
    {
        for (int c = 0; c < m_iNumChannels; ++c)
            if (m_ppRings[c] != nullptr)
                CRingBuffer<float>::DestroyInstance(m_ppRings[c]);
        tezAllocator::free(m_ppRings);
    }
    if (m_ppfLent != nullptr)
        tezAllocator::free(m_ppfLent);
    if (m_pfScratch != nullptr)
        tezfFree(m_pfScratch);
    // Zeroed so a second DeInit does nothing and the next Init allocates afresh.
    m_ppRings = nullptr;
    m_ppfLent = nullptr;
    m_pfScratch = nullptr;
    m_iNumChannels = 0;
    m_iMaxBlockLength = 0;
    m_iReadOffset = 0;
    m_iLentLength = 0;
}

bool CBuffSrc::Reset(bool deinit)
{
    m_iReadOffset = 0;
    m_iLentLength = 0;
    for (int c = 0; c < m_iNumChannels; ++c)
    {
        m_ppfLent[c] = nullptr;
        m_ppRings[c]->Reset();
    }
    // deinit also frees the memory, so Init must run again before further use.
    if (deinit)
        DeInit();
    return true;
}

int CBuffSrc::ringFill() const
{
    // Channel 0 stands for all the rings, since every ring is filled and read by the same counts.
    return m_iNumChannels > 0 ? m_ppRings[0]->GetSamplesInBuffer() : 0;
}

bool CBuffSrc::SetDataPtr(const float* const* data, int length)
{
    if (data == nullptr || length < 0 || m_iNumChannels < 1)
        return false;
    // The previous loan's unread tail moves into the rings first; if it would overflow them, the
    // new loan is refused and the old one stays.
    if (! ReleaseDataPtr())
        return false;
    for (int c = 0; c < m_iNumChannels; ++c)
        m_ppfLent[c] = data[c];
    m_iLentLength = length;
    m_iReadOffset = 0;
    return true;
}

bool CBuffSrc::ReleaseDataPtr()
{
    if (m_iLentLength == 0)
    {
        m_iReadOffset = 0;
        return true;
    }
    const int remaining = std::max(0, m_iLentLength - m_iReadOffset);
    // The rings hold at most maxBlockLength samples: with 512, a ring holding 100 plus a
    // 450-sample tail fails, and the loan stays in place.
    if (ringFill() + remaining > m_iMaxBlockLength)
        return false;
    for (int c = 0; c < m_iNumChannels; ++c)
    {
        // Only the unread part, from the read offset on, is kept.
        m_ppRings[c]->PutPostInc(m_ppfLent[c] + m_iReadOffset, remaining);
        m_ppfLent[c] = nullptr;
    }
    m_iReadOffset = 0;
    m_iLentLength = 0;
    return true;
}

bool CBuffSrc::splitBlock(int n, int& fromRing, int& fromLoan) const
{
    if (n < 0 || m_iNumChannels < 1)
        return false;
    fromRing = std::min(ringFill(), n);
    // For example, with 100 samples in the ring and a 1000-sample loan read up to 200, n = 512
    // takes 100 plus 412; the result is false when both together hold fewer than n.
    fromLoan = std::min(n - fromRing, std::max(0, m_iLentLength - m_iReadOffset));
    return fromRing + fromLoan == n;
}

bool CBuffSrc::GetBlock(float* const* out, int n)
{
    int fromRing = 0, fromLoan = 0;
    if (out == nullptr || ! splitBlock(n, fromRing, fromLoan))
        return false;
    for (int c = 0; c < m_iNumChannels; ++c)
    {
        // Reads without moving on; consume() does the advancing.
        m_ppRings[c]->Get(out[c], fromRing);
        if (fromLoan > 0)
            std::memcpy(out[c] + fromRing, m_ppfLent[c] + m_iReadOffset, sizeof(float) * static_cast<size_t>(fromLoan));
    }
    return true;
}

void CBuffSrc::consume(int k)
{
    const int fill = ringFill();
    const int fromRing = std::min(fill, k);
    for (int c = 0; c < m_iNumChannels; ++c)
        m_ppRings[c]->IncReadIdx(fromRing);
    // The rest comes off the loan; a k beyond both runs the offset past the loan's end, which
    // later counts treat as nothing left.
    m_iReadOffset += k - fromRing;
}

bool CBuffSrc::IncrementIndex(int k)
{
    if (k < 0)
        return false;
    // Skips k samples without reading them.
    consume(k);
    return true;
}

bool CBuffSrc::GetBlockPostIncrement(float* const* out, int n)
{
    if (! GetBlock(out, n))
        return false;
    consume(n);
    return true;
}

bool CBuffSrc::GetDownmixedBlock(float* out, int n)
{
    int fromRing = 0, fromLoan = 0;
    if (out == nullptr || ! splitBlock(n, fromRing, fromLoan))
        return false;
    const float channels = static_cast<float>(m_iNumChannels);
    // Zeroed first because each channel adds its share.
    std::fill(out, out + n, 0.0f);
    for (int c = 0; c < m_iNumChannels; ++c)
    {
        const CRingBuffer<float>* ring = m_ppRings[c];
        for (int i = 0; i < fromRing; ++i)
            out[i] += ring->GetAt(i) / channels;
        const float* lent = m_ppfLent[c] + m_iReadOffset;
        for (int i = 0; i < fromLoan; ++i)
            out[fromRing + i] += lent[i] / channels;
    }
    return true;
}

bool CBuffSrc::GetDownmixedBlockPostIncrement(float* out, int n)
{
    if (! GetDownmixedBlock(out, n))
        return false;
    consume(n);
    return true;
}

int CBuffSrc::FlushBuffer(float** out)
{
    // Drains only what the rings hold and leaves the loan untouched; out needs room for up to
    // maxBlockLength samples.
    const int n = ringFill();
    GetBlockPostIncrement(out, n);
    return n;
}

int CBuffSrc::FlushDownmixedBuffer(float* out)
{
    const int n = ringFill();
    GetDownmixedBlockPostIncrement(out, n);
    return n;
}

int CBuffSrc::GetSamplesBuffered() const
{
    // Ring contents plus the unread part of the loan.
    return ringFill() + std::max(0, m_iLentLength - m_iReadOffset);
}
