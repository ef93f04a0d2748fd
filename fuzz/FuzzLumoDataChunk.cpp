// The chord engine's data chunk read from arbitrary bytes, as a caller would load it from
// a file: SetDataChunk answers 0 or an error code and never reads outside the block; an
// accepted chunk writes back the same bytes and decodes with and without beats; a refused
// one leaves the engine with no analysis.
#include "beat_engine/CkaDENZResultIf.h"
#include "chord_engine/LumoIf.h"
#include "chord_engine/LumoResultIf.h"
#include "dsp/tezHandle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// A beat every half second for a minute: the grid the beat engine would give at 120 BPM.
tezHandle<CkaDENZResultIf> makeBeatGrid()
{
    CkaDENZResultIf* beats = nullptr;
    if (CkaDENZResultIf::CreateInstance(beats) != 0)
        std::abort();
    const int numBeats = 120;
    beats->SetNumBeats(numBeats);
    for (int i = 0; i < numBeats; ++i)
        beats->SetBeat(i, 0.5f * float(i), 120.0f, 1.0f);
    return tezHandle<CkaDENZResultIf>(beats);
}

void decodeAndCheck(LumoIf& engine, const CkaDENZResultIf* beats)
{
    const int code = engine.Process(beats);
    if (code == LumoIf::kMemError)
        return;
    if (code != LumoIf::kNoError)
        std::abort();

    LumoResultIf* raw = nullptr;
    LumoResultIf::CreateInstance(raw);
    tezHandle<LumoResultIf> result(raw);
    if (engine.GetResult(result.get(), false) != LumoIf::kNoError)
        std::abort();
    for (int i = 0; i < result->GetNumEntries(); ++i)
    {
        const auto entry = result->GetEntry(i);
        if (! entry.IsValid() || ! std::isfinite(entry.GetStartTimeInS()))
            std::abort();
        (void) entry.GetChord().GetName();
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(INT32_MAX))
        return 0;

    LumoIf* raw = nullptr;
    if (LumoIf::CreateInstance(raw, 44100.0f, 30 * 44100, 2) != LumoIf::kNoError)
        std::abort();
    tezHandle<LumoIf> engine(raw);

    // A copy of exactly the given size, so that any read past the end is caught.
    std::vector<uint8_t> chunk(data, data + size);
    const int code = engine->SetDataChunk(chunk.data(), int(size));
    if (code != LumoIf::kNoError)
    {
        if (code != LumoIf::kInvalidDataChunk && code != LumoIf::kMemError)
            std::abort();
        if (engine->Process(nullptr) != LumoIf::kNotPreProcessed || engine->GetDataChunkSizeInBytes() != 0)
            std::abort();
        return 0;
    }

    // What was accepted is exported unchanged, apart from the version the engine writes.
    if (engine->GetDataChunkSizeInBytes() != int(size))
        std::abort();
    std::vector<uint8_t> written(size);
    engine->GetDataChunk(written.data());
    if (std::memcmp(written.data(), chunk.data(), 4) != 0
        || std::memcmp(written.data() + 8, chunk.data() + 8, size - 8) != 0)
        std::abort();

    const auto beats = makeBeatGrid();
    decodeAndCheck(*engine, nullptr);
    decodeAndCheck(*engine, beats.get());
    engine->SetChordDictionaryType(LumoIf::kMajorMinor);
    decodeAndCheck(*engine, beats.get());
    return 0;
}
