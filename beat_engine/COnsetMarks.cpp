/*
 * Gives the inherited mark list a filtered view: once a threshold is set, the count and GetMark
 * read through a list of the indices of the stronger marks.
 */
#include "beat_engine/COnsetMarks.h"

#include "beat_engine/kaDENZErrors.h"

#include <cstddef>
#include <new>

int COnsetMarks::GetNumOfMarks() const
{
    return m_bFiltered ? (int) m_aiListed.size() : CBeatMarks::GetNumOfMarks();
}

int COnsetMarks::GetMark(int i)
{
    if (! m_bFiltered)
        return CBeatMarks::GetMark(i);
    if (i < 0 || i >= (int) m_aiListed.size())
        return -1;
    return CBeatMarks::GetMark(m_aiListed[(std::size_t) i]);
}

int COnsetMarks::SetTransitionThreshold(float threshold)
{
    try
    {
        m_aiListed.clear();
        // Only marks strictly above the threshold are listed, and the filter turns on only after
        // the list is complete.
        for (int i = 0; i < m_iCount; ++i)
            if (m_pEntries[i].fEnergy > threshold)
                m_aiListed.push_back(i);
    }
    catch (const std::bad_alloc&)
    {
        return kaDENZ::kMemError;
    }
    m_bFiltered = true;
    return kaDENZ::kNoError;
}
