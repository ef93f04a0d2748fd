#pragma once
#include "beat_engine/COnsetMarks.h"

// Turns an audio stream into note onsets: sample positions with a strength in 0..1.
// Feed blocks with Process, then call FinishProcessing once; the marks are final then.
// One object is used by one thread at a time.
class COnsetTracking
{
public:
    enum Version_t : int
    {
        kMajor = 0,
        kMinor = 1,
        kPatch = 2,
        kBuild = 3
    };

    static int GetVersion(Version_t component);
    static const char* GetBuildDate();
    // kInvalidParamError for a rate below 11025 or fewer than one channel; kMemError
    // when the tracker could not be made.
    static int CreateInstance(COnsetTracking*& out, float sampleRate, int numChannels);
    static int DestroyInstance(COnsetTracking*& tracker);

    virtual ~COnsetTracking() = default;

    // One block, one pointer per channel. Null channels or no frames only run the
    // analysis of what is buffered.
    virtual int Process(const float* const* channels, int numFrames) = 0;
    // End of stream: flushes the analysis and thins and normalises the marks.
    virtual int FinishProcessing() = 0;
    virtual int Reset() { return 0; }

    stBeatInfoEntry* GetMarkBuffer();
    int GetNumOfOnsetMarks() const;
    int GetOnsetTime(int i);
    float GetOnsetEnergy(int i);
    void AddOnset(int pos, float energy);
    void ResetOnsets();
    COnsetMarks& GetMarks() { return m_Marks; }

protected:
    COnsetTracking() = default;

    COnsetMarks m_Marks;

private:
    COnsetTracking(const COnsetTracking&) = delete;
    COnsetTracking& operator=(const COnsetTracking&) = delete;
};
