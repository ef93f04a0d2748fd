/*
 * Stores an engine's result for the caller: overall tempo, marks per bar, the first downbeat's
 * mark index and an aligned array of kParamsPerBeat floats per mark. It also maps these marks to
 * beats. Marks are read as alternating between beats and half-beat marks, and the beat phase (0 or
 * 1) picks which parity holds the beats. The beat accessors therefore halve mark indices and the
 * time-signature value. SetNumBeats must come before SetBeat, since SetBeat rejects any index past
 * the array.
 */
#include "beat_engine/CkaDENZResult.h"

#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezAllocator.h"

#include <climits>
#include <cstddef>
#include <new>

namespace
{
constexpr tezAlloc::MemoryAlignment_t kAlignment = 8;

// Throws std::bad_alloc, also for sizes the allocator cannot express.
void* allocateAligned(std::size_t bytes)
{
    // The allocator takes an int size, so a larger request fails here as bad_alloc instead of
    // being truncated.
    if (bytes > (std::size_t) INT_MAX)
        throw std::bad_alloc();
    return tezAllocator::malloc((int) bytes, kAlignment);
}

void freeAligned(void* memory)
{
    tezAllocator::free(memory);
}

bool isKnownParam(CkaDENZResultIf::BeatParam_t param)
{
    // param becomes an offset within a mark's row in GetBeatParam, so an unknown value would read
    // another mark's slot or past the array.
    return param == CkaDENZResultIf::kBeatTimeSec || param == CkaDENZResultIf::kBeatTempoBpm
           || param == CkaDENZResultIf::kBeatConfidence;
}
}

int CkaDENZResultIf::CreateInstance(CkaDENZResultIf*& out)
{
    out = nullptr;
    // Placement new into aligned memory: such an instance must be released through
    // DestroyInstance, which runs the destructor and frees that memory, never through delete.
    return tezCreateInstance(out, kTezCreationCodes,
                             [] { return new (allocateAligned(sizeof(CkaDENZResult))) CkaDENZResult(); });
}

int CkaDENZResultIf::DestroyInstance(CkaDENZResultIf*& result)
{
    if (result == nullptr)
        return kaDENZ::kNoError;
    result->~CkaDENZResultIf();
    freeAligned(result);
    result = nullptr;
    return kaDENZ::kNoError;
}

CkaDENZResult::BeatArray::BeatArray(int numBeats)
    : iNumBeats(numBeats),
      pfBeats(static_cast<float*>(allocateAligned(sizeof(float) * (std::size_t) numBeats * kParamsPerBeat)))
{
}

CkaDENZResult::BeatArray::~BeatArray()
{
    freeAligned(pfBeats);
}

void CkaDENZResult::ResetInstance()
{
    m_fOverallTempo = 0.0f;
    m_iFirstDownbeatIdx = 0;
    m_iTimeSignature = 0;
    // -1 marks the phase as unset; SetBeatPhase accepts only 0 or 1.
    m_iBeatPhase = -1;
    m_pBeats.reset();
}

int CkaDENZResult::GetNumBeatMarks() const
{
    return m_pBeats ? m_pBeats->iNumBeats : 0;
}

float CkaDENZResult::GetBeatParam(int i, BeatParam_t param) const
{
    if (i < 0 || i >= GetNumBeatMarks() || ! isKnownParam(param))
        return 0.0f;
    return m_pBeats->pfBeats[i * kParamsPerBeat + param];
}

float CkaDENZResult::GetOverallTempo() const
{
    return m_fOverallTempo;
}

int CkaDENZResult::GetTimeSignatureIdx() const
{
    return m_iTimeSignature;
}

int CkaDENZResult::GetFirstDownBeatIdx() const
{
    return m_iFirstDownbeatIdx;
}

bool CkaDENZResult::SetOverallTempo(float bpm)
{
    if (! (bpm > 0.0f))
        return false;
    m_fOverallTempo = bpm;
    return true;
}

bool CkaDENZResult::SetTimeSignatureIdx(int beatsPerBar)
{
    if (beatsPerBar < 0)
        return false;
    m_iTimeSignature = beatsPerBar;
    return true;
}

bool CkaDENZResult::SetFirstDownbeatIdx(int index)
{
    if (index < 0)
        return false;
    m_iFirstDownbeatIdx = index;
    return true;
}

bool CkaDENZResult::SetNumBeats(int n)
{
    if (n < 1)
        return false;
    try
    {
        // If the allocation throws, reset is never reached and the previous array stays.
        m_pBeats.reset(new BeatArray(n));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

bool CkaDENZResult::SetBeat(int i, float timeSec, float tempoBpm, float confidence)
{
    if (i < 0 || i >= GetNumBeatMarks())
        return false;
    float* beat = m_pBeats->pfBeats + i * kParamsPerBeat;
    beat[kBeatTimeSec] = timeSec;
    beat[kBeatTempoBpm] = tempoBpm;
    beat[kBeatConfidence] = confidence;
    return true;
}

bool CkaDENZResult::SetBeatPhase(int phase)
{
    if (phase != 0 && phase != 1)
        return false;
    m_iBeatPhase = phase;
    return true;
}

int CkaDENZResult::GetBeatPhase() const
{
    return m_iBeatPhase;
}

int CkaDENZResult::GetNumBeats() const
{
    const int numMarks = GetNumBeatMarks();
    // With 7 marks, phase 0 gives (7+1)/2 = 4 beats (marks 0, 2, 4, 6) and phase 1 gives 3 beats
    // (marks 1, 3, 5).
    return numMarks > beatPhase() ? (numMarks - beatPhase() + 1) / 2 : 0;
}

float CkaDENZResult::GetBeatSeconds(int i) const
{
    if (i < 0 || i >= GetNumBeats())
        return 0.0f;
    return GetBeatParam(beatPhase() + 2 * i, kBeatTimeSec);
}

int CkaDENZResult::GetBeatsPerBar() const
{
    // The stored value counts marks per bar, two per beat: 8 gives 4, and an odd count has no beat
    // reading and gives 0.
    return m_iTimeSignature % 2 == 0 ? m_iTimeSignature / 2 : 0;
}

int CkaDENZResult::GetFirstDownbeatBeatIdx() const
{
    const int perBar = GetBeatsPerBar();
    // Converts a mark index to a beat index, rounding a half mark up to the next beat: mark 4 with
    // phase 1 gives (4-1+1)/2 = 2, the beat at mark 5.
    return perBar > 0 ? ((m_iFirstDownbeatIdx - beatPhase() + 1) / 2) % perBar : 0;
}

int CkaDENZResult::GetBeatPositionInBar(int i) const
{
    const int perBar = GetBeatsPerBar();
    if (perBar <= 0 || i < 0 || i >= GetNumBeats())
        return 0;
    // Adding perBar keeps beats before the downbeat positive: with 4 per bar and the downbeat at
    // beat 2, beat 0 gives (-2 % 4 + 4) % 4 + 1 = 3.
    return ((i - GetFirstDownbeatBeatIdx()) % perBar + perBar) % perBar + 1;
}
