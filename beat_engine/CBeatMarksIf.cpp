/*
 * Navigation over any mark list, built only on GetNumOfMarks and GetMark so every implementation
 * shares it. It covers distances between neighbours, the mark nearest a position, and the next
 * mark beyond a minimum spacing.
 */
#include "beat_engine/CBeatMarksIf.h"

#include <cstdlib>

int CBeatMarksIf::GetDist(int i)
{
    if (i < 0 || i >= GetNumOfMarks() - 1)
        return -1;
    return GetMark(i + 1) - GetMark(i);
}

int CBeatMarksIf::GetClosestMarkIdx(int from, int pos)
{
    const int count = GetNumOfMarks();
    if (from >= count - 1)
        return -1;
    if (from < 0)
        from = 0;

    // 64-bit distances: predicted positions may lie far outside the marks.
    auto distanceTo = [&](int i) { return std::llabs((long long) GetMark(i) - (long long) pos); };
    long long distance = distanceTo(from);
    for (int i = from; i + 1 < count; ++i)
    {
        const long long next = distanceTo(i + 1);
        // Stops at the first growth. For marks 100, 200, 300 and pos 150, the distances are 50,
        // 50, 150, so index 1 is answered.
        if (next > distance)
            return i;
        distance = next;
    }
    return pos < GetMark(count - 1) ? count - 1 : -1;
}

int CBeatMarksIf::GetNextDist(int& i, int minDist)
{
    const int count = GetNumOfMarks();
    if (i < 0 || i >= count)
        return -1;
    // A negative minDist answers 0 and leaves i unchanged.
    if (minDist < 0)
        return 0;
    const int origin = GetMark(i);
    for (int next = i + 1; next < count; ++next)
    {
        const int distance = GetMark(next) - origin;
        if (distance > minDist)
        {
            i = next;
            return distance;
        }
    }
    return -1;
}
