#pragma once
#include "beat_engine/CBeatMarks.h"

#include <vector>

// The onset tracker's mark list, with an optional energy filter: after
// SetTransitionThreshold(t) the count and GetMark see only marks stronger than t.
// Every other operation sees all marks. The engine never switches the filter on.
class COnsetMarks : public CBeatMarks
{
public:
    int GetNumOfMarks() const override;
    int GetMark(int i) override;
    int SetTransitionThreshold(float threshold) override;

private:
    bool m_bFiltered = false;
    std::vector<int> m_aiListed;
};
