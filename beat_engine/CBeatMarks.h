/*
 * Declares the heap-backed mark list behind CBeatMarksIf. Copying is deleted because the object
 * owns its raw array, which its destructor frees.
 */
#pragma once
#include "beat_engine/CBeatMarksIf.h"

// Mark list on the system heap (malloc/realloc/free).
class CBeatMarks : public CBeatMarksIf
{
public:
    CBeatMarks() = default;
    ~CBeatMarks() override;
    CBeatMarks(const CBeatMarks&) = delete;
    CBeatMarks& operator=(const CBeatMarks&) = delete;

    int Reset() override;
    int FlushMarks(int n) override;
    int GenerateInitialBuffers(int capacity) override;
    int GetMarkBuffer(stBeatInfoEntry*& out) override;
    int GetNumOfMarks() const override;
    float GetTransitionEnergy(int i) override;
    int GetLastMark() override;
    int RemoveLastMark() override;
    int AddMark(int pos, float energy) override;
    int AddMark(int pos, float energy, float tempo, float confidence) override;
    int GetMark(int i) override;
    int SetTransitionEnergy(int i, float energy) override;
    int SetTransitionThreshold(float threshold) override;
    int PutBuffers(const stBeatInfoEntry* src, int n) override;
    int InsertMark(int i, int pos, float energy, float tempo, float confidence) override;

protected:
    // Makes room for one more entry; false when the heap refused.
    bool growByOne();

    // Capacity counts allocated entries and count the used prefix. Count never exceeds capacity.
    int32_t m_iCapacity = 0;
    int32_t m_iCount = 0;
    stBeatInfoEntry* m_pEntries = nullptr;
    // Set once any allocation has succeeded. While it is set, GenerateInitialBuffers refuses and
    // PutBuffers reallocates instead of allocating anew.
    bool m_bHasBuffer = false;
};
