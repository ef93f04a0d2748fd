#pragma once
#include "core/ChordAnalysis.h"

class CkaDENZResultIf;

// Copies the beat engine's beats, with their positions in the bar, into an analysis.
class BeatGrid
{
public:
    // Fills beats (with their local tempo), tempo, beats per bar and first downbeat of analysis.
    static void fill(const CkaDENZResultIf& result, ChordAnalysis& analysis);
};
