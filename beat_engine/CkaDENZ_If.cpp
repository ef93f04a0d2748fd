/*
 * Holds the static helpers and shared code of the engine interface. CreateInstance checks the
 * variant and window length and then hands off to one of four engine classes. fillResult copies an
 * engine's virtual getters into a result object, and LocalTempi and histogramTempo turn beat times
 * or marks into tempi. fillResult calls only the interface's virtual getters, so every variant's
 * GetResult can use it unchanged.
 */
#include "beat_engine/CkaDENZ_If.h"

#include "beat_engine/CDaLoopa.h"
#include "beat_engine/CkaDENZ.h"
#include "beat_engine/CkaDENZ3.h"
#include "beat_engine/CkaDENZ4.h"
#include "beat_engine/CkaDENZ5.h"
#include "beat_engine/kaDENZErrors.h"

#include <algorithm>
#include <cmath>
#include <vector>

int CkaDENZ_If::GetVersion(Version_t component)
{
    switch (component)
    {
        case kMajor: return 3;
        case kMinor: return 2;
        case kPatch: return 9;
        case kBuild: return 27026;
    }
    // Reached only for a value outside the enum; it answers the same as kMajor.
    return 3;
}

std::vector<float> CkaDENZ_If::LocalTempi(const std::vector<double>& beatSeconds)
{
    std::vector<float> tempi;
    const int n = (int) beatSeconds.size();
    if (n < 2)
        return tempi;
    std::vector<double> around;
    for (int i = 0; i < n; ++i)
    {
        // Intervals i-2..i+1; interval k lies between beats k and k+1.
        around.clear();
        // The window is clipped at both ends: the first beat uses intervals 0..1 and the last uses
        // n-3..n-2. Beats at 0, 0.5, 1.0, 1.6 and 2.0 s give intervals 0.5, 0.5, 0.6 and 0.4. Beat
        // 2 sorts all four to 0.4, 0.5, 0.5, 0.6, so its median is 0.5 s, or 120 BPM.
        for (int k = std::max(0, i - 2); k <= std::min(n - 2, i + 1); ++k)
            around.push_back(beatSeconds[(size_t) k + 1] - beatSeconds[(size_t) k]);
        std::sort(around.begin(), around.end());
        const size_t m = around.size();
        const double median = m % 2 == 1 ? around[m / 2] : 0.5 * (around[m / 2 - 1] + around[m / 2]);
        // A median that is not positive, as with repeated times, gives 0 instead of a division by
        // zero or a negative tempo.
        tempi.push_back(median > 0.0 ? (float) (60.0 / median) : 0.0f);
    }
    return tempi;
}

const char* CkaDENZ_If::GetBuildDate()
{
    return "Dec 16 2021";
}

int CkaDENZ_If::CreateInstance(CkaDENZ_If*& out, int sampleRate, int numChannels, ekaDENZVersion_t variant,
                               float windowLengthSeconds)
{
    out = nullptr;
    // The window length is checked for every variant, even the classic one that ignores it.
    if (variant != kEngineClassic && variant != kEngineV3 && variant != kEngineV4 && variant != kEngineV5)
        return kaDENZ::kInvalidParamError;
    if (! isValidWindowLength(windowLengthSeconds))
        return kaDENZ::kInvalidParamError;
    // Any failure of the variant's own creation, a bad rate or channel count included.
    int status = kaDENZ::kNoError;
    if (variant == kEngineClassic)
        status = CkaDENZ::CreateInstance(out, sampleRate, numChannels);
    else if (variant == kEngineV3)
        status = CkaDENZ3::CreateInstance(out, sampleRate, numChannels, windowLengthSeconds);
    else if (variant == kEngineV4)
        status = CkaDENZ4::CreateInstance(out, sampleRate, numChannels, windowLengthSeconds);
    else
        status = CkaDENZ5::CreateInstance(out, sampleRate, numChannels);
    return status == kaDENZ::kNoError ? kaDENZ::kNoError : kaDENZ::kMemError;
}

int CkaDENZ_If::DestroyInstance(CkaDENZ_If*& engine)
{
    return tezDestroyInstance(engine, kaDENZ::kInvalidParamError);
}

bool CkaDENZ_If::isValidWindowLength(float seconds)
{
    return std::isfinite(seconds) && seconds >= kMinWindowSeconds && seconds <= kMaxWindowSeconds;
}

float CkaDENZ_If::foldInitialTempo(float tempo)
{
    return CDaLoopa::FoldTempo(tempo, kInitialTempoLowest, kInitialTempoHighest);
}

int CkaDENZ_If::fillResult(CkaDENZResultIf* result, eTempoModes_t mode, int sampleRate) const
{
    if (result == nullptr)
        return kaDENZ::kInvalidParamError;
    // Start empty, so an analysis without beats never shows the previous one's beats.
    result->ResetInstance();
    const int numBeats = GetNumBeatMarks(mode);
    // Return values are ignored: a value the result refuses, such as a tempo of 0, keeps the 0
    // that ResetInstance left.
    result->SetFirstDownbeatIdx(GetFirstDownBeatEstimate(0, mode));
    result->SetOverallTempo(GetOverallTempo(mode));
    result->SetTimeSignatureIdx(GetTimeSignatureIdx(mode));
    result->SetBeatPhase(GetBeatPhase(mode));
    if (! result->SetNumBeats(numBeats))
        return numBeats > 0 ? kaDENZ::kMemError : kaDENZ::kNoError;
    for (int i = 0; i < numBeats; ++i)
    {
        stBeatInfo beat {};
        // In double: a float sample position is already 32 samples coarse past 2^29 (3 hours at 44.1 kHz).
        if (GetBeatMark(&beat, i, mode) == kaDENZ::kNoError)
            result->SetBeat(i, (float) ((double) beat.iPosition / sampleRate), beat.fTempo, beat.fConfidence);
    }
    return kaDENZ::kNoError;
}

float CkaDENZ_If::histogramTempo(const stBeatInfoEntry* marks, int count)
{
    if (marks == nullptr || count <= 0)
        return 0.0f;
    float lowest = 500.0f, highest = 0.0f;
    for (int m = 0; m < count; ++m)
    {
        lowest = std::min(lowest, marks[m].fTempo);
        highest = std::max(highest, marks[m].fTempo);
    }
    // 10 BPM bins; the mean of the marks around the fullest one.
    const int numBins = std::max(1, (int) ((highest - lowest) / 10.0f + 1.5f));
    std::vector<int> histogram((size_t) numBins, 0);
    for (int m = 0; m < count; ++m)
    {
        // Bins are centred on lowest + 10 b, so bin b covers lowest + 10 b - 5 up to just below
        // lowest + 10 b + 5.
        const int bin = (int) ((marks[m].fTempo - lowest) / 10.0f + 0.5f);
        if (bin >= 0 && bin < numBins)
            ++histogram[(size_t) bin];
    }
    int fullest = 0;
    // The strict comparison keeps the lower bin on a tie.
    for (int b = 1; b < numBins; ++b)
        if (histogram[(size_t) b] > histogram[(size_t) fullest])
            fullest = b;
    // The averaging range spans the fullest bin and the one above it. Tempi 118, 120, 121 and 240
    // give lowest 118 and 13 bins, with the first three in bin 0 and 240 in bin 12. The range is
    // then 113..133, and the result is about 119.67.
    const float from = lowest + 10.0f * (float) fullest - 5.0f;
    const float to = lowest + 10.0f * (float) fullest + 15.0f;
    float sum = 0.0f;
    int inRange = 0;
    for (int m = 0; m < count; ++m)
        if (marks[m].fTempo >= from && marks[m].fTempo <= to)
        {
            sum += marks[m].fTempo;
            ++inRange;
        }
    return inRange > 0 ? sum / (float) inRange : 0.0f;
}
