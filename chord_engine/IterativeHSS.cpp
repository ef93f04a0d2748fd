/*
 * Removes harmonic series from a log-frequency spectrum one fundamental at a time. init validates
 * a Config, turns its frequencies into bin ranges and precomputes per-partial weights, reductions,
 * bin offsets and per-fundamental partial counts; it must succeed before process does anything.
 * process copies the spectrum into the residual and repeats three steps: find the fundamental bin
 * with the largest weighted sum of partial energies, scale those partials down, and credit the
 * removed energy to that bin. It stops on the energy threshold or the iteration limit. When the
 * residual can only shrink, a block-wise search re-sums only the blocks that may hold the maximum
 * instead of every salience.
 */
#include "chord_engine/IterativeHSS.h"

#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>

namespace
{
// Natural log of 2, dividing std::log results to turn frequency ratios into octaves.
const float kLn2 = 0.6931472f;
}

IterativeHSS::Config::Config(float minFrequency, int binsPerSemi, int bins)
    : minFreq(minFrequency), binsPerSemitone(binsPerSemi), numBins(bins)
{
}

float IterativeHSS::Config::computeBinFreq(int binIndex) const
{
    // Bins are equally spaced in log frequency, 12 * binsPerSemitone per octave: with minFreq 55
    // and binsPerSemitone 3, bin 36 lies one octave up at 110 Hz.
    return minFreq * std::pow(2.0f, float(binIndex) / float(12 * binsPerSemitone));
}

float IterativeHSS::Config::freq2Index(float hz) const
{
    // 0 Hz maps to the lowest finite float rather than the minus infinity of log(0), so the clamp
    // in computeIndexRanges yields bin 0.
    if (hz == 0.0f)
        return std::numeric_limits<float>::lowest();
    return std::log(hz / minFreq) * float(12 * binsPerSemitone) / kLn2;
}

void IterativeHSS::Config::computeIndexRanges()
{
    const float lastBin = float(numBins - 1);
    // The fundamental range is rounded inwards (ceil at the bottom, floor at the top) and clamped
    // to 0..numBins-1, so both end bins lie within the requested frequencies; with the default
    // unlimited upper frequencies both upper bins become numBins - 1.
    lowestFundamentalBin = int(std::ceil(std::max(freq2Index(lowestFundamentalHz), 0.0f)));
    highestFundamentalBin = int(std::floor(std::min(freq2Index(highestFundamentalHz), lastBin)));
    highestPartialBin = int(std::floor(std::min(freq2Index(highestPartialHz), lastBin)));
}

float IterativeHSS::Config::uniformPartialWeights(int)
{
    return 1.0f;
}
float IterativeHSS::Config::oneOverPartialIndex(int p)
{
    return 1.0f / float(p + 1);
}
float IterativeHSS::Config::oneOverSquaredPartialIndex(int p)
{
    return 1.0f / float((p + 1) * (p + 1));
}
float IterativeHSS::Config::uniformReductionByHalf(int)
{
    return 0.5f;
}
float IterativeHSS::Config::oneOverSquaredPartialIndexReduction(int p)
{
    // Residual share 1 - 1/(p+1)^2: the fundamental (p = 0) is removed completely, the second
    // partial keeps 0.75.
    return 1.0f - 1.0f / float((p + 1) * (p + 1));
}

IterativeHSS::IterativeHSS() = default;
IterativeHSS::~IterativeHSS() = default;

bool IterativeHSS::checkConfigParams(const Config& c) const
{
    // Written as negations so that NaN settings are refused too.
    if (! (c.minFreq > 0.0f) || c.binsPerSemitone < 1 || c.numBins < 1)
        return false;
    // Negative or NaN fundamental limits are refused, as is a lowest fundamental above the
    // highest.
    if (! (c.lowestFundamentalHz >= 0.0f) || ! (c.highestFundamentalHz >= 0.0f)
        || c.lowestFundamentalHz > c.highestFundamentalHz)
        return false;
    // Partials must reach at least as high as the highest fundamental, which keeps each
    // fundamental's room for partials non-negative in init.
    if (! (c.highestPartialHz > 0.0f) || c.highestFundamentalHz > c.highestPartialHz)
        return false;
    // A stopThreshold of 1 or more passes here but makes process return before the first
    // iteration.
    return c.numPartials > 0 && c.stopThreshold > 0.0f && c.maxIterations > 0;
}

int IterativeHSS::init(const Config& newConfig)
{
    if (! checkConfigParams(newConfig))
        return kInvalidConfig;

    // The stored config is replaced only at the end, after every allocation below has succeeded.
    Config c = newConfig;
    c.computeIndexRanges();
    if (c.partialWeight == nullptr)
        c.partialWeight = &Config::oneOverPartialIndex;
    if (c.reduction == nullptr)
        c.reduction = &Config::uniformReductionByHalf;

    const int numBins = c.numBins;
    const int numPartials = c.numPartials;
    residual.allocate(numBins, true);
    salience.allocate(numBins, true);
    harmonicResult.allocate(numBins, true);
    partialWeights.allocate(numPartials, true);
    partialReductions.allocate(numPartials, true);
    partialOffsets.allocate(numPartials, true);
    numPartialsPerBin.allocate(numBins, true);

    const float binsPerOctave = float(12 * c.binsPerSemitone);
    for (int p = 0; p < numPartials; ++p)
    {
        // Weights and reductions are clamped below at 0; std::max(0.0f, NaN) returns 0, so NaN
        // results become 0 too.
        partialWeights[p] = std::max(0.0f, c.partialWeight(p));
        partialReductions[p] = std::max(0.0f, c.reduction(p));
        // Offset of partial p from its fundamental, log2(p + 1) octaves rounded to the nearest
        // bin: with 12 bins per octave partials 1, 2, 3 sit 12, 19 and 24 bins up.
        partialOffsets[p] = int(std::log(float(p + 1)) * binsPerOctave / kLn2 + 0.5f);
    }

    for (int k = c.lowestFundamentalBin; k <= c.highestFundamentalBin; ++k)
    {
        const int room = c.highestPartialBin - k;
        // Counts the partials that fit between k and highestPartialBin. d is the partial index
        // whose exact frequency lands on the last allowed bin; its ceiling is kept only if that
        // partial's rounded offset equals room, else the floor is used. With 12 bins per octave
        // and room 19, d = 1.997 and partial 2 has offset 19, so 3 partials; with room 18, d =
        // 1.828 and offset 19 exceeds 18, so 2.
        const float d = std::pow(2.0f, float(room) / binsPerOctave) - 1.0f;
        float e = std::ceil(d);
        if (int(binsPerOctave * std::log(e + 1.0f) / kLn2 + 0.5f) != room)
            e = std::floor(d);
        // Capped at numPartials; bins outside the fundamental range keep the count 0 set by
        // allocate.
        numPartialsPerBin[k] = std::min(int(e) + 1, numPartials);
    }

    const int fundamentals = c.highestFundamentalBin - c.lowestFundamentalBin + 1;
    // Ceiling division: 40 fundamentals give 3 blocks of 16, 16 and 8.
    numBlocks = fundamentals > 0 ? (fundamentals + kBlock - 1) / kBlock : 0;
    // Block arrays hold at least one entry even when the fundamental range is empty.
    blockPass.allocate(std::max(numBlocks, 1), true);
    blockMax.allocate(std::max(numBlocks, 1), true);
    blockArgMax.allocate(std::max(numBlocks, 1), true);
    blockEnds.allocate(std::max(numBlocks, 1) * numPartials, true);
    // The lazy search needs residual values that can only drop: every reduction at most 1 and
    // every weight finite; the spectrum itself is checked per call in process.
    shrinkingBoundHolds = true;
    for (int p = 0; p < numPartials; ++p)
        if (! (partialReductions[p] <= 1.0f) || ! (partialWeights[p] <= std::numeric_limits<float>::max()))
            shrinkingBoundHolds = false;

    lastFundamentalOfPartial.allocate(numPartials, true);
    partialEnds.allocate(numPartials, true);
    // The vector salience routine applies only when the partial count never rises from one
    // fundamental to the next.
    partialsFallWithFundamental = true;
    for (int k = c.lowestFundamentalBin + 1; k <= c.highestFundamentalBin; ++k)
        if (numPartialsPerBin[k] > numPartialsPerBin[k - 1])
            partialsFallWithFundamental = false;
    for (int p = 0; p < numPartials; ++p)
    {
        // Example: counts 3, 3, 2, 1 over four fundamentals give partialEnds 4, 3, 2 for partials
        // 0, 1, 2, and 0 for higher partials, whose last fundamental is lowestFundamentalBin - 1.
        int last = c.lowestFundamentalBin - 1;
        for (int k = c.lowestFundamentalBin; k <= c.highestFundamentalBin; ++k)
            if (numPartialsPerBin[k] > p)
                last = k;
        lastFundamentalOfPartial[p] = last;
        partialEnds[p] = last - c.lowestFundamentalBin + 1;
    }

    for (int b = 0; b < numBlocks; ++b)
        for (int p = 0; p < numPartials; ++p)
            blockEnds[b * numPartials + p] = partialEnds[p] - b * kBlock;

    // Only now is the new config stored and the object marked ready.
    config = c;
    isInitialised = true;
    return 0;
}

float IterativeHSS::computeSalience(int k) const
{
    float sum = 0.0f;
    const int count = numPartialsPerBin[k];
    // Offsets stay inside the residual because a fundamental's counted partials all have offsets
    // no larger than its room below highestPartialBin.
    for (int p = 0; p < count; ++p)
        sum += residual[k + partialOffsets[p]] * partialWeights[p];
    return sum;
}

// Most of the engine's time: a vector routine of the DSP layer.
void IterativeHSS::computeAllSaliences()
{
    const int lowest = config.lowestFundamentalBin;
    const int highest = config.highestFundamentalBin;
    // Without non-increasing counts the ends cannot describe contiguous ranges, so each
    // fundamental is summed on its own.
    if (! partialsFallWithFundamental)
    {
        for (int k = lowest; k <= highest; ++k)
            salience[k] = computeSalience(k);
        return;
    }
    tezfRealSumOfShifted(salience.data() + lowest, residual.data() + lowest, partialOffsets.data(),
                         partialWeights.data(), partialEnds.data(), config.numPartials, highest - lowest + 1);
}

namespace
{
// The last index holding the largest of a few finite values, as the full search's rule picks:
// four running maxima side by side, then the last equal value, without branches that guess.
int lastIndexOfMaximum(const float* values, int n)
{
    // Needs n >= 1. The four maxima form independent chains; values left over after the groups of
    // four go into m0.
    float m0 = values[0], m1 = values[0], m2 = values[0], m3 = values[0];
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        m0 = std::max(m0, values[k]);
        m1 = std::max(m1, values[k + 1]);
        m2 = std::max(m2, values[k + 2]);
        m3 = std::max(m3, values[k + 3]);
    }
    for (; k < n; ++k)
        m0 = std::max(m0, values[k]);
    const float largest = std::max(std::max(m0, m1), std::max(m2, m3));
    int index = 0;
    // Keeps the last index whose value equals the largest: for 2, 5, 5, 1 it returns 2.
    for (int i = 1; i < n; ++i)
        index = values[i] == largest ? i : index;
    return index;
}
} // namespace

// Sums the block's saliences again as the full pass sums them.
void IterativeHSS::sumBlock(int block)
{
    const int first = config.lowestFundamentalBin + block * kBlock;
    // The last block may be shorter: with 40 fundamentals block 2 starts 32 bins above
    // lowestFundamentalBin and holds 8.
    const int size = std::min(kBlock, config.highestFundamentalBin + 1 - first);
    if (partialsFallWithFundamental)
        tezfRealSumOfShifted(salience.data() + first, residual.data() + first, partialOffsets.data(),
                             partialWeights.data(), blockEnds.data() + block * config.numPartials, config.numPartials,
                             size);
    else
        for (int k = first; k < first + size; ++k)
            salience[k] = computeSalience(k);
    // Restamps the block with the current pass, marking its stored maximum exact again.
    findBlockMaximum(block);
}

void IterativeHSS::findBlockMaximum(int block)
{
    const int first = config.lowestFundamentalBin + block * kBlock;
    const int size = std::min(kBlock, config.highestFundamentalBin + 1 - first);
    const int index = first + lastIndexOfMaximum(salience.data() + first, size);
    blockMax[block] = salience[index];
    blockArgMax[block] = index;
    blockPass[block] = pass;
}

void IterativeHSS::startLazySearch()
{
    // Called right after computeAllSaliences, so every block's maximum is exact and stamped with
    // pass 0.
    pass = 0;
    for (int b = 0; b < numBlocks; ++b)
        findBlockMaximum(b);
}

// The last index of the largest current salience, as the full search finds it: a stored value
// at or above the candidate's, later in the range, is summed again first.
int IterativeHSS::findLazyMaximum()
{
    for (;;)
    {
        // Stored maxima bound the current saliences from above. If the top block is current, no
        // other block can exceed it; otherwise it is re-summed, which can only lower it, and the
        // search repeats. Each re-sum stamps the current pass, so at most numBlocks re-sums
        // happen. Ties go to the later block, which could hold an equal value at a later index.
        const int top = lastIndexOfMaximum(blockMax.data(), numBlocks);
        if (blockPass[top] == pass)
            return blockArgMax[top];
        sumBlock(top);
    }
}

int IterativeHSS::process(const Vector<float>& spectrum)
{
    if (! isInitialised)
        return kInvalidConfig;

    const int numBins = config.numBins;
    // Values past numBins are ignored; a shorter spectrum leaves the upper residual bins at 0.
    const int available = std::min(spectrum.size(), numBins);
    float total = 0.0f;
    // Any negative, infinite or NaN input value turns the lazy search off for this call.
    bool shrinksOnly = shrinkingBoundHolds && ! config.recomputeAllSaliences && numBlocks > 0;
    for (int i = 0; i < available; ++i)
    {
        total += spectrum[i];
        if (! (spectrum[i] >= 0.0f && spectrum[i] <= std::numeric_limits<float>::max()))
            shrinksOnly = false;
    }

    tezfSetZero(harmonicResult.data(), numBins);
    // Empty or zero-sum input leaves both result and residual all zeros.
    if (available == 0 || total == 0.0f)
    {
        tezfSetZero(residual.data(), numBins);
        return 0;
    }

    tezfSetZero(residual.data(), numBins);
    std::copy(spectrum.data(), spectrum.data() + available, residual.data());

    // With the default threshold 0.01 and a total of 200 the loop stops once 2 or less remains; a
    // non-positive or NaN total returns with the residual equal to the spectrum and an empty
    // result.
    const float limit = config.stopThreshold * total;
    if (! (total > limit))
        return 0;

    // Zeroing first keeps saliences outside the fundamental range at 0 for the full-range fallback
    // search below.
    tezfSetZero(salience.data(), numBins);
    computeAllSaliences();
    if (shrinksOnly)
        startLazySearch();

    for (int iteration = 0; iteration < config.maxIterations; ++iteration)
    {
        // Saliences outside the fundamental range stay 0, so a positive maximum
        // inside the range is the maximum of all bins; otherwise search them
        // all for the index rule of equal values.
        const int lowest = config.lowestFundamentalBin;
        float maxSalience = 0.0f;
        int best = 0;
        if (shrinksOnly)
        {
            best = findLazyMaximum();
            maxSalience = salience[best];
        }
        else
        {
            tezfRealFindMax(salience.data() + lowest, &maxSalience, &best, config.highestFundamentalBin - lowest + 1);
            // Converts the range-relative index back to a bin index.
            best += lowest;
        }
        // (A current maximum of 0 in the shrinking search leaves every stored salience at 0.)
        if (! (maxSalience > 0.0f))
            tezfRealFindMax(salience.data(), &maxSalience, &best, numBins);

        float removed = 0.0f;
        // With reduction 0.5 and partial values 4 and 2, the residual becomes 2 and 1 and removed
        // is 3.
        const int count = numPartialsPerBin[best];
        for (int p = 0; p < count; ++p)
        {
            const int bin = best + partialOffsets[p];
            const float x = residual[bin];
            residual[bin] = x * partialReductions[p];
            removed += (1.0f - partialReductions[p]) * x;
        }
        // One bin can be chosen on several iterations, so its energy accumulates.
        harmonicResult[best] += removed;
        total -= removed;
        // A NaN total also stops the loop.
        if (! (limit < total))
            break;

        // Advancing pass marks every block stale without re-summing; findLazyMaximum re-sums only
        // where needed.
        if (shrinksOnly)
            ++pass;
        else
            computeAllSaliences();
    }
    return 0;
}

void IterativeHSS::copyTo(Vector<float>& out, const Vector<float>& from, int numValues)
{
    // Reallocates only on a size mismatch, so a caller reusing out avoids an allocation per frame.
    if (out.size() != numValues)
        out.allocate(numValues, true);
    std::copy(from.data(), from.data() + numValues, out.data());
}

int IterativeHSS::getResult(Vector<float>& out) const
{
    copyTo(out, harmonicResult, config.numBins);
    return 0;
}

void IterativeHSS::getResidualSpectrum(Vector<float>& out) const
{
    copyTo(out, residual, config.numBins);
}
