/*
 * Creates an engine, feeds it audio in blocks, reads its result into plain entries, builds an
 * evenly spaced beat grid and finds the chord sounding at a given time.
 */
#pragma once

// Drives a chord engine instance over synthetic audio for the engine tests.

#include "beat_engine/CkaDENZResultIf.h"
#include "chord_engine/LumoIf.h"
#include "chord_engine/LumoResultIf.h"
#include "dsp/tezHandle.h"
#include "support/ChordTestSignals.h"

#include <memory>
#include <string>
#include <vector>

namespace LumoTestHelpers
{
using LumoPtr = tezHandle<LumoIf>;
using ResultPtr = tezHandle<LumoResultIf>;
using BeatResultPtr = tezHandle<CkaDENZResultIf>;

inline LumoPtr createEngine(float sampleRate, int numChannels, int fileSizeInFrames = 0)
{
    LumoIf* raw = nullptr;
    // Without a file size the engine is told 30 seconds of frames, 1,323,000 at 44100 Hz; a failed
    // creation returns an empty handle instead of asserting.
    const int size = fileSizeInFrames > 0 ? fileSizeInFrames : int(30 * sampleRate);
    if (LumoIf::CreateInstance(raw, sampleRate, size, numChannels) != 0)
        return nullptr;
    return LumoPtr(raw);
}

// Feeds every channel (same length) in blocks of blockSize frames; returns the
// first non-zero PreProcess code, or 0.
inline int stream(LumoIf& engine, const std::vector<std::vector<float>>& channels, int blockSize)
{
    // channels[0] must exist; a zero length makes no PreProcess call and returns 0.
    const int length = int(channels[0].size());
    std::vector<const float*> pointers(channels.size());
    for (int start = 0; start < length; start += blockSize)
    {
        for (size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + start;
        // The last block is cut to what remains: 1000 frames in blocks of 512 go as 512, then 488.
        if (const int code = engine.PreProcess(pointers.data(), std::min(blockSize, length - start)))
            return code;
    }
    return 0;
}

struct Entry
{
    float startSeconds;
    std::string name;
    float probability;
    int numAlternatives;
};

inline std::vector<Entry> readResult(const LumoIf& engine, bool merge = false)
{
    LumoResultIf* raw = nullptr;
    LumoResultIf::CreateInstance(raw);
    ResultPtr result(raw);
    std::vector<Entry> entries;
    // A failing GetResult gives an empty list, the same as a result with no entries.
    if (engine.GetResult(result.get(), merge) != 0)
        return entries;
    for (int i = 0; i < result->GetNumEntries(); ++i)
    {
        const auto element = result->GetEntry(i);
        entries.push_back({ element.GetStartTimeInS(), element.GetChord().GetName(), element.GetProbability(),
                            int(result->GetAlternativeChords(i).size()) });
    }
    return entries;
}

// A beat every periodSeconds from 0 to lengthSeconds.
inline BeatResultPtr makeBeats(double periodSeconds, double lengthSeconds)
{
    CkaDENZResultIf* raw = nullptr;
    CkaDENZResultIf::CreateInstance(raw);
    BeatResultPtr beats(raw);
    // Beats fall at 0, period, 2 × period and so on: period 0.5 and length 8 give int(16) + 1 = 17
    // beats, each marked 60 / 0.5 = 120 per minute.
    const int count = int(lengthSeconds / periodSeconds) + 1;
    beats->SetNumBeats(count);
    for (int i = 0; i < count; ++i)
        beats->SetBeat(i, float(i * periodSeconds), float(60.0 / periodSeconds), 1.0f);
    return beats;
}

// The entry that holds the chord at timeSeconds (entries are in time order).
inline std::string chordAt(const std::vector<Entry>& entries, double timeSeconds)
{
    std::string name;
    // Keeps overwriting, so the last entry starting at or before the time wins; an empty string
    // means no entry starts that early.
    for (const auto& e : entries)
        if (e.startSeconds <= timeSeconds)
            name = e.name;
    return name;
}
} // namespace LumoTestHelpers
