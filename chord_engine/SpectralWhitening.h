#pragma once

#include "dsp/Vector.h"

// Flattens the envelope of a log-frequency spectrum: subtract a sliding local
// mean, clip at zero, divide by a sliding local standard deviation. Both use
// one Hamming window, windowOctaves wide.
class SpectralWhitening
{
public:
    SpectralWhitening() = default;

    // The pitch extraction passes (256, 0.5, 3). Throws std::bad_alloc.
    bool init(int numBins, float windowOctaves, int binsPerSemitone);

    // out and in may be the same vector; both hold numBins values.
    void process(Vector<float>& out, const Vector<float>& in);
    void reset() {}

    int getWindowLength() const { return windowLength; }
    const Vector<float>& getWindow() const { return window; }

private:
    void computeSlidingMean(float* y, const float* x) const;

    int numBins = 0;
    Vector<float> window;
    int halfLength = 0;
    int windowLength = 0;
    float windowSum = 0.0f;
    Vector<float> mean, deviation, work;
    // The window's taps as the vector routine's terms: tap t reads t positions on.
    Vector<int> tapOffsets, tapEnds;
};
