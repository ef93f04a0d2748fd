#pragma once
#include "beat_engine/CkaDENZResultIf.h"
#include "chord_engine/LumoIf.h"
#include "chord_engine/LumoResultIf.h"
#include "core/AnalysisCore.h"

// The engine objects behind an AnalysisCore, for the program's own analysis source, which
// drives the chord engine directly. Not part of the core's interface of plain values.
// Every pointer is null when there is no such object, and is owned by the core.
struct AnalysisCoreEngines
{
    // Valid until the core's next prepare(), restore() or releaseEngines(), or its end.
    static LumoIf* chordEngine(AnalysisCore& core);
    // The beats handed to the chord engine; valid as the chord engine is.
    static const CkaDENZResultIf* beatsForChords(const AnalysisCore& core);
    // The chord engine's result of the last finish() or decode(), kept across prepare();
    // valid until the next successful finish() or decode(), or the core's end.
    static LumoResultIf* chordResult(AnalysisCore& core);
    static const LumoResultIf* chordResult(const AnalysisCore& core);
};
