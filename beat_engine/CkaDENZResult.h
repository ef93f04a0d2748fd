/*
 * Holds one beat-engine result: the overall tempo, a beats-per-bar value, the first downbeat's
 * mark index, an optional beat phase and an owned array of per-mark triples. The mark getters read
 * that array directly, and the beat getters read it as every second mark.
 */
#pragma once
#include "beat_engine/CScopedPtr.h"
#include "beat_engine/CkaDENZResultIf.h"

#include <cstdint>

class CkaDENZResult : public CkaDENZResultIf
{
public:
    // The beats: numBeats triples in the order of BeatParam_t, from the aligned allocator.
    struct BeatArray
    {
        // Allocates numBeats * kParamsPerBeat floats, one triple per mark.
        explicit BeatArray(int numBeats); // throws std::bad_alloc
        ~BeatArray();
        // Copying is deleted because the object owns pfBeats and a copy would free it twice.
        BeatArray(const BeatArray&) = delete;
        BeatArray& operator=(const BeatArray&) = delete;

        int32_t iNumBeats = 0;
        float* pfBeats = nullptr;
    };

    CkaDENZResult() = default;

    void ResetInstance() override;
    int GetNumBeatMarks() const override;
    float GetBeatParam(int i, BeatParam_t param) const override;
    float GetOverallTempo() const override;
    int GetTimeSignatureIdx() const override;
    int GetFirstDownBeatIdx() const override;
    bool SetOverallTempo(float bpm) override;
    bool SetTimeSignatureIdx(int beatsPerBar) override;
    bool SetFirstDownbeatIdx(int index) override;
    bool SetNumBeats(int n) override;
    bool SetBeat(int i, float timeSec, float tempoBpm, float confidence) override;
    bool SetBeatPhase(int phase) override;
    int GetBeatPhase() const override;
    int GetNumBeats() const override;
    float GetBeatSeconds(int i) const override;
    int GetBeatPositionInBar(int i) const override;
    int GetBeatsPerBar() const override;
    int GetFirstDownbeatBeatIdx() const override;

private:
    static constexpr int kParamsPerBeat = 3;
    // While no phase has been set, this falls back to the parity of the first downbeat's mark; a
    // first downbeat at mark 5 gives phase 1.
    int beatPhase() const { return m_iBeatPhase >= 0 ? m_iBeatPhase : m_iFirstDownbeatIdx % 2; }

    float m_fOverallTempo = 0.0f;
    int32_t m_iFirstDownbeatIdx = 0;
    int32_t m_iTimeSignature = 0;
    int32_t m_iBeatPhase = -1;
    CScopedPtr<BeatArray> m_pBeats;
};
