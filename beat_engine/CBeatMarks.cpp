/*
 * Keeps stBeatInfoEntry marks in one malloc'd array with a capacity and a used count. The array
 * comes from GenerateInitialBuffers, from PutBuffers, or from the first add, which grows it one
 * entry at a time. Reset and FlushMarks change only contents and count, never the allocation,
 * which the destructor frees. Functions answer kaDENZ error codes, except the getters, which
 * answer -1 for an index outside the list.
 */
#include "beat_engine/CBeatMarks.h"

#include "beat_engine/kaDENZErrors.h"

#include <cstdlib>
#include <cstring>

CBeatMarks::~CBeatMarks()
{
    std::free(m_pEntries);
}

int CBeatMarks::Reset()
{
    // Zeroes every allocated entry, not only the used ones. The allocation is kept.
    if (m_pEntries != nullptr && m_iCapacity > 0)
        std::memset(m_pEntries, 0, sizeof(stBeatInfoEntry) * (size_t) m_iCapacity);
    m_iCount = 0;
    return kaDENZ::kNoError;
}

int CBeatMarks::FlushMarks(int n)
{
    if (n < 0)
        return kaDENZ::kInvalidParamError;
    // An n at or above the count keeps everything. Otherwise the last n entries move to the front:
    // with count 10 and n 3, entries 7..9 become 0..2.
    if (n >= m_iCount)
        return kaDENZ::kNoError;
    if (n > 0)
        std::memmove(m_pEntries, m_pEntries + (m_iCount - n), sizeof(stBeatInfoEntry) * (size_t) n);
    m_iCount = n;
    return kaDENZ::kNoError;
}

int CBeatMarks::GenerateInitialBuffers(int capacity)
{
    // A buffer already present is never replaced here.
    if (m_bHasBuffer)
        return kaDENZ::kNotReadyError;
    if (capacity < 1)
        return kaDENZ::kInvalidParamError;
    auto* entries = static_cast<stBeatInfoEntry*>(std::calloc((size_t) capacity, sizeof(stBeatInfoEntry)));
    if (entries == nullptr)
        return kaDENZ::kMemError;
    m_pEntries = entries;
    m_iCapacity = capacity;
    m_iCount = 0;
    m_bHasBuffer = true;
    return kaDENZ::kNoError;
}

int CBeatMarks::GetMarkBuffer(stBeatInfoEntry*& out)
{
    out = m_pEntries;
    // Entries past GetNumOfMarks() can hold zeros or earlier marks.
    return m_iCapacity;
}

int CBeatMarks::GetNumOfMarks() const
{
    return m_iCount;
}

float CBeatMarks::GetTransitionEnergy(int i)
{
    if (i < 0 || i >= m_iCount)
        return -1.0f;
    return m_pEntries[i].fEnergy;
}

int CBeatMarks::GetLastMark()
{
    return m_iCount > 0 ? m_pEntries[m_iCount - 1].iPosition : -1;
}

int CBeatMarks::RemoveLastMark()
{
    if (m_iCount > 0)
        --m_iCount;
    return kaDENZ::kNoError;
}

bool CBeatMarks::growByOne()
{
    if (m_iCount < m_iCapacity)
        return true;
    // Exactly one entry more: lists are created large enough for the usual case.
    auto* grown =
        static_cast<stBeatInfoEntry*>(std::realloc(m_pEntries, sizeof(stBeatInfoEntry) * ((size_t) m_iCount + 1)));
    if (grown == nullptr)
        return false;
    m_pEntries = grown;
    m_iCapacity = m_iCount + 1;
    m_bHasBuffer = true;
    return true;
}

int CBeatMarks::AddMark(int pos, float energy)
{
    return AddMark(pos, energy, 0.0f, 0.0f);
}

int CBeatMarks::AddMark(int pos, float energy, float tempo, float confidence)
{
    if (! growByOne())
        return kaDENZ::kMemError;
    m_pEntries[m_iCount++] = { pos, energy, tempo, confidence };
    return kaDENZ::kNoError;
}

int CBeatMarks::GetMark(int i)
{
    if (i < 0 || i >= m_iCount)
        return -1;
    return m_pEntries[i].iPosition;
}

int CBeatMarks::SetTransitionEnergy(int i, float energy)
{
    if (i < 0 || i >= m_iCount)
        return kaDENZ::kInvalidParamError;
    m_pEntries[i].fEnergy = energy;
    return kaDENZ::kNoError;
}

// The threshold is ignored and success answered.
int CBeatMarks::SetTransitionThreshold(float)
{
    return kaDENZ::kNoError;
}

int CBeatMarks::PutBuffers(const stBeatInfoEntry* src, int n)
{
    if (n < 0 || (src == nullptr && n > 0))
        return kaDENZ::kInvalidParamError;
    if (m_bHasBuffer)
    {
        if (m_iCapacity < n)
        {
            auto* grown = static_cast<stBeatInfoEntry*>(std::realloc(m_pEntries, sizeof(stBeatInfoEntry) * (size_t) n));
            if (grown == nullptr)
                return kaDENZ::kMemError;
            m_pEntries = grown;
            m_iCapacity = n;
        }
    }
    else
    {
        // Without a buffer, n becomes the capacity, and a different recorded capacity is refused.
        // At least one entry is allocated even for n 0.
        if (m_iCapacity == 0)
            m_iCapacity = n;
        else if (m_iCapacity != n)
            return kaDENZ::kInvalidParamError;
        auto* entries = static_cast<stBeatInfoEntry*>(std::malloc(sizeof(stBeatInfoEntry) * (size_t) (n > 0 ? n : 1)));
        if (entries == nullptr)
        {
            m_iCapacity = 0;
            return kaDENZ::kMemError;
        }
        m_pEntries = entries;
        m_bHasBuffer = true;
    }
    if (n > 0)
        std::memmove(m_pEntries, src, sizeof(stBeatInfoEntry) * (size_t) n);
    m_iCount = n;
    return kaDENZ::kNoError;
}

int CBeatMarks::InsertMark(int i, int pos, float energy, float tempo, float confidence)
{
    if (i < 0 || i > m_iCount)
        return kaDENZ::kInvalidParamError;
    if (! growByOne())
        return kaDENZ::kMemError;
    // Entries i..count-1 shift up by one. When i equals count nothing moves, and the call appends.
    std::memmove(m_pEntries + i + 1, m_pEntries + i, sizeof(stBeatInfoEntry) * (size_t) (m_iCount - i));
    m_pEntries[i] = { pos, energy, tempo, confidence };
    ++m_iCount;
    return kaDENZ::kNoError;
}
