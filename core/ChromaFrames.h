#pragma once
#include <array>
#include <cstddef>
#include <vector>

// The chroma the chord engine decodes from, one frame per analysis hop: pitch classes
// 0 = C .. 11 = B, treble and bass each summing to 1 (all zero in silence).
struct ChromaFrames
{
    double hopSeconds = 0.0;     // time between frames
    std::vector<double> seconds; // each frame's centre, ascending
    std::vector<std::array<float, 12>> treble;
    std::vector<std::array<float, 12>> bass;

    size_t size() const { return seconds.size(); }
};
