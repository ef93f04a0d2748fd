#pragma once
#include "core/ChordAnalysis.h"

class CkaDENZResultIf;

// Turns the beat engine's marks into beats with their positions in the bar. The one place
// that knows how the engine's marks relate to beats.
class BeatGrid
{
public:
    // Fills beats, tempo, beats per bar and first downbeat of analysis. Reads the chords
    // already in analysis: their changes tell which marks are beats.
    static void fill(const CkaDENZResultIf& marks, ChordAnalysis& analysis);
};
