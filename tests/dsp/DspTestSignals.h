#pragma once
#include <random>
#include <vector>

namespace DspTestSignals
{
// n samples uniform in -1..1, the same for the same seed.
inline std::vector<float> randomSignal(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (auto& v : x)
        v = distribution(random);
    return x;
}
}
