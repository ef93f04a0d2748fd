#pragma once
#include "beat_engine/BeatRecords.h"

// A growable list of marks (onsets or beats), kept in position order by its users.
// Functions answer an error code of kaDENZ::Error_t unless stated otherwise.
class CBeatMarksIf
{
public:
    virtual ~CBeatMarksIf() = default;

    // Zeroes the whole buffer and empties the list.
    virtual int Reset() = 0;
    // Keeps only the last n marks.
    virtual int FlushMarks(int n) = 0;
    // Allocates room for `capacity` marks; kNotReadyError when a buffer exists.
    virtual int GenerateInitialBuffers(int capacity) = 0;
    // Hands out the buffer; answers the capacity (not the count).
    virtual int GetMarkBuffer(stBeatInfoEntry*& out) = 0;
    virtual int GetNumOfMarks() const = 0;
    // fEnergy of mark i, -1 outside the list.
    virtual float GetTransitionEnergy(int i) = 0;
    // Position of the last mark, -1 when empty.
    virtual int GetLastMark() = 0;
    virtual int RemoveLastMark() = 0;
    // Appends a mark; a full buffer grows by one entry.
    virtual int AddMark(int pos, float energy) = 0;
    virtual int AddMark(int pos, float energy, float tempo, float confidence) = 0;
    // Position of mark i, -1 outside the list.
    virtual int GetMark(int i) = 0;
    virtual int SetTransitionEnergy(int i, float energy) = 0;
    virtual int SetTransitionThreshold(float threshold) = 0;
    // Replaces the list by n copied entries.
    virtual int PutBuffers(const stBeatInfoEntry* src, int n) = 0;
    // Inserts before index i (i = count appends).
    virtual int InsertMark(int i, int pos, float energy, float tempo, float confidence) = 0;

    // Position of mark i+1 minus that of mark i; -1 unless 0 <= i < count-1.
    int GetDist(int i);
    // Walks forward from `from` while the distance to `pos` does not grow (the later of
    // two equally close marks wins); -1 when from >= count-1, or when the walk reaches
    // the last mark and pos does not lie before it.
    int GetClosestMarkIdx(int from, int pos);
    // From mark i, the first later mark more than minDist samples away: stores its index
    // in i and answers the distance; -1 when there is none.
    int GetNextDist(int& i, int minDist);
};
