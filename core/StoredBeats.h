#pragma once
#include <array>
#include <vector>

// The beat engine's result as it is kept beside the chord engine's data chunk, so that a
// stored analysis decodes on the same grid without the audio.
struct StoredBeats
{
    bool analysed = false; // false when the analysis ran without beat tracking
    float tempoBpm = 0.0f;
    int timeSignatureIdx = 0;                // the engine's marks per bar
    int firstDownbeatIdx = 0;                // index of the first downbeat mark
    int beatPhase = -1;                      // which half of the marks are beats; -1: the downbeat's
    std::vector<std::array<float, 3>> marks; // time s, tempo BPM, confidence
};
