/*
 * Tests a harmonic sieve that scores each candidate fundamental by the weighted sum of residual
 * energy at its partial bins. Each pass, the best-scoring bin takes the energy removed from its
 * partials, and passes stop once the remaining energy falls to a threshold fraction of the total
 * or the iteration limit is hit. The engine is used in the order init, process, then getResult and
 * getResidualSpectrum. Two configurations differ in fundamental range, partial count, and weight
 * and reduction functions. The engine's outputs are compared with fixed expectations and, bit for
 * bit, with a reference loop written here.
 */
#include "chord_engine/IterativeHSS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace
{
const float kMinFreq = 0x1.9f4dfcp+4f; // 25.956539 Hz, the pitch extraction's bin 0

// The constructor arguments give 3 bins a semitone over 256 bins, so 36 bins make an octave, as
// the test of computeBinFreq(36) doubling kMinFreq confirms. The treble setting leaves the
// fundamental range at its default, which reaches the last bin, 255.
IterativeHSS::Config trebleConfig()
{
    IterativeHSS::Config c(kMinFreq, 3, 256);
    c.numPartials = 20;
    c.partialWeight = &IterativeHSS::Config::oneOverSquaredPartialIndex;
    c.reduction = &IterativeHSS::Config::oneOverSquaredPartialIndexReduction;
    return c;
}

// Capping fundamentals at 1046.6 Hz puts the highest fundamental at bin 192, while partials may
// still reach bin 255.
IterativeHSS::Config bassConfig()
{
    IterativeHSS::Config c(kMinFreq, 3, 256);
    c.lowestFundamentalHz = kMinFreq;
    c.highestFundamentalHz = 1046.6f;
    c.numPartials = 40;
    c.partialWeight = &IterativeHSS::Config::oneOverPartialIndex;
    c.reduction = &IterativeHSS::Config::uniformReductionByHalf;
    return c;
}

Vector<float> singleBin(int bin, float value)
{
    Vector<float> s(256);
    s[bin] = value;
    return s;
}

// The sieve as written in its definition: every salience summed again in every
// iteration. The engine's sieve refreshes only changed saliences and must give
// bit-identical results.
void straightforwardSieve(const IterativeHSS::Config& rawConfig, const Vector<float>& spectrum, Vector<float>& result,
                          Vector<float>& residual)
{
    // The copy lets computeIndexRanges fill in the bin limits without touching the caller's
    // config.
    IterativeHSS::Config c = rawConfig;
    c.computeIndexRanges();
    // b is the number of bins in an octave: 12 * 3 = 36 for both test configs.
    const int n = c.numBins, b = 12 * c.binsPerSemitone;
    std::vector<float> weight(size_t(c.numPartials)), reduction(size_t(c.numPartials));
    std::vector<int> offset(size_t(c.numPartials)), partials(size_t(n), 0);
    for (int p = 0; p < c.numPartials; ++p)
    {
        // Negative weights and reductions are clamped to 0, so a partial never adds negative
        // salience and never flips its bin's sign when reduced.
        weight[size_t(p)] = std::max(0.0f, c.partialWeight(p));
        reduction[size_t(p)] = std::max(0.0f, c.reduction(p));
        // The offset of partial p is round(36 * log2(p + 1)), for example 0, 36, 57, 72, 84 and 93
        // for the first six partials, which are the offsets the harmonic-series test places its
        // peaks at.
        offset[size_t(p)] = int(std::log(float(p + 1)) * float(b) / 0.6931472f + 0.5f);
    }
    // Each fundamental gets only the partials whose offset stays within highestPartialBin. For
    // example, bass k = 192 has room 63, so d = 2^(63/36) - 1 ≈ 2.36. Index 3 rounds to offset 72,
    // which is not 63, so floor gives 2, leaving 3 partials at 0, 36 and 57.
    for (int k = c.lowestFundamentalBin; k <= c.highestFundamentalBin; ++k)
    {
        const int room = c.highestPartialBin - k;
        const float d = std::pow(2.0f, float(room) / float(b)) - 1.0f;
        float e = std::ceil(d);
        // Ceil is kept only when its rounded offset lands exactly on the room. Otherwise the
        // topmost partial would index past highestPartialBin.
        if (int(float(b) * std::log(e + 1.0f) / 0.6931472f + 0.5f) != room)
            e = std::floor(d);
        partials[size_t(k)] = std::min(int(e) + 1, c.numPartials);
    }

    result.allocate(n);
    residual = spectrum;
    float total = 0.0f;
    for (float v : spectrum)
        total += v;
    // The stop limit is fixed from the input's total, and the total shrinks by what each pass
    // removes.
    const float limit = c.stopThreshold * total;
    std::vector<float> salience(static_cast<size_t>(n), 0.0f);
    for (int it = 0; it < c.maxIterations; ++it)
    {
        // Every salience is summed anew in every pass, which is what the engine's incremental
        // refresh must reproduce exactly.
        std::fill(salience.begin(), salience.end(), 0.0f);
        for (int k = c.lowestFundamentalBin; k <= c.highestFundamentalBin; ++k)
            for (int p = 0; p < partials[size_t(k)]; ++p)
                salience[size_t(k)] += residual[k + offset[size_t(p)]] * weight[size_t(p)];
        int best = 0;
        // The search runs over all n bins with >=, so ties go to the highest index. Starting at
        // -1e37 lets a negative salience win. Bins outside the fundamental range keep 0 and can
        // win when every salience in range drops below 0.
        float max = -1e37f;
        for (int k = 0; k < n; ++k)
            if (salience[size_t(k)] >= max)
            {
                max = salience[size_t(k)];
                best = k;
            }
        float removed = 0.0f;
        // Each partial of the winner keeps x * reduction, and the removed part (1 - reduction) * x
        // is credited to the winning bin.
        for (int p = 0; p < partials[size_t(best)]; ++p)
        {
            const float x = residual[best + offset[size_t(p)]];
            residual[best + offset[size_t(p)]] = x * reduction[size_t(p)];
            removed += (1.0f - reduction[size_t(p)]) * x;
        }
        result[best] += removed;
        total -= removed;
        // The loop stops once total is no longer above limit, and also stops if the comparison
        // fails, for example when total is NaN.
        if (! (limit < total))
            break;
    }
}
}

// Checks the bin limits computeIndexRanges derives and that freq2Index maps 0 Hz to the lowest
// float rather than computing a logarithm of 0.
TEST(IterativeHSSConfig, PartialOffsetsAndIndexRanges)
{
    auto bass = bassConfig();
    bass.computeIndexRanges();
    EXPECT_EQ(bass.lowestFundamentalBin, 0);
    EXPECT_EQ(bass.highestFundamentalBin, 192);
    EXPECT_EQ(bass.highestPartialBin, 255);

    auto treble = trebleConfig();
    treble.computeIndexRanges();
    EXPECT_EQ(treble.lowestFundamentalBin, 0);
    EXPECT_EQ(treble.highestFundamentalBin, 255);
    EXPECT_EQ(treble.freq2Index(0.0f), std::numeric_limits<float>::lowest());
    EXPECT_NEAR(treble.computeBinFreq(36), 2.0f * kMinFreq, 1e-4f);
}

// A lone peak under the treble setting ends fully in the result with nothing left in the residual,
// so the first partial's reduction removes all of its energy in one pass.
TEST(IterativeHSS, TrebleSettingTakesASingleBinWhole)
{
    IterativeHSS sieve;
    ASSERT_EQ(sieve.init(trebleConfig()), 0);
    sieve.process(singleBin(100, 2.5f));
    Vector<float> result, residual;
    sieve.getResult(result);
    sieve.getResidualSpectrum(residual);
    ASSERT_EQ(result.size(), 256);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(result[i], i == 100 ? 2.5f : 0.0f) << "bin " << i;
        EXPECT_EQ(residual[i], 0.0f) << "bin " << i;
    }
}

TEST(IterativeHSS, BassSettingHalvesASingleBinSevenTimes)
{
    IterativeHSS sieve;
    ASSERT_EQ(sieve.init(bassConfig()), 0);
    sieve.process(singleBin(40, 1.0f));
    Vector<float> result, residual;
    sieve.getResult(result);
    sieve.getResidualSpectrum(residual);
    // 0.5^7 < 1 % < 0.5^6: seven extractions of half the remaining energy.
    EXPECT_FLOAT_EQ(result[40], 1.0f - std::pow(0.5f, 7.0f));
    EXPECT_FLOAT_EQ(residual[40], std::pow(0.5f, 7.0f));
    for (int i = 0; i < 256; ++i)
    {
        if (i != 40)
        {
            EXPECT_EQ(result[i], 0.0f) << "bin " << i;
        }
    }
}

// Peaks at rounded 36 * log2(p + 1) above bin 60 with amplitudes 1, 1/2 … 1/6. The fundamental
// must beat every other bin and collect more than its own 1.0, so it gathers energy from its upper
// partials as well.
TEST(IterativeHSS, HarmonicSeriesIsAssignedToItsFundamental)
{
    IterativeHSS sieve;
    ASSERT_EQ(sieve.init(trebleConfig()), 0);
    Vector<float> s(256);
    const int fundamental = 60;
    const int offsets[] = { 0, 36, 57, 72, 84, 93 };
    for (int p = 0; p < 6; ++p)
        s[fundamental + offsets[p]] = 1.0f / float(p + 1);
    sieve.process(s);
    Vector<float> result;
    sieve.getResult(result);
    for (int i = 0; i < 256; ++i)
    {
        if (i != fundamental)
        {
            EXPECT_LT(result[i], result[fundamental]) << "bin " << i;
        }
    }
    EXPECT_GT(result[fundamental], 1.0f);
}

// A spectrum whose energy sums to 0 must leave both the result and the residual all zero, not a
// copy of the input.
TEST(IterativeHSS, ZeroSumGivesZeros)
{
    IterativeHSS sieve;
    ASSERT_EQ(sieve.init(trebleConfig()), 0);
    Vector<float> s(256);
    s[10] = 1.0f;
    s[20] = -1.0f;
    sieve.process(s);
    Vector<float> result, residual;
    sieve.getResult(result);
    sieve.getResidualSpectrum(residual);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(result[i], 0.0f);
        EXPECT_EQ(residual[i], 0.0f);
    }
}

// Each mutation breaks one rule of an otherwise valid bass config, including a partial limit below
// the fundamental limit. init must return 3 and keep the earlier treble config, which is detected
// by numPartials still being 20 rather than the bass's 40.
TEST(IterativeHSS, InvalidConfigsAreRefusedAndChangeNothing)
{
    using Mutation = void (*)(IterativeHSS::Config&);
    const Mutation mutations[] = {
        [](IterativeHSS::Config& c) { c.minFreq = 0.0f; },
        [](IterativeHSS::Config& c) { c.binsPerSemitone = 0; },
        [](IterativeHSS::Config& c) { c.numBins = 0; },
        [](IterativeHSS::Config& c) { c.lowestFundamentalHz = -1.0f; },
        [](IterativeHSS::Config& c) {
            c.lowestFundamentalHz = 100.0f;
            c.highestFundamentalHz = 50.0f;
        },
        [](IterativeHSS::Config& c) { c.highestPartialHz = 0.0f; },
        [](IterativeHSS::Config& c) {
            c.highestFundamentalHz = 500.0f;
            c.highestPartialHz = 400.0f;
        },
        [](IterativeHSS::Config& c) { c.numPartials = 0; },
        [](IterativeHSS::Config& c) { c.stopThreshold = 0.0f; },
        [](IterativeHSS::Config& c) { c.maxIterations = 0; },
    };
    IterativeHSS sieve;
    ASSERT_EQ(sieve.init(trebleConfig()), 0);
    for (size_t i = 0; i < std::size(mutations); ++i)
    {
        auto c = bassConfig();
        mutations[i](c);
        EXPECT_FALSE(sieve.checkConfigParams(c)) << "case " << i;
        EXPECT_EQ(sieve.init(c), 3) << "case " << i;
        EXPECT_EQ(sieve.getConfig().numPartials, 20) << "case " << i;
    }
}

// One engine processes 20 spectra in turn, so state left over from an earlier process call would
// show up as a mismatch. ASSERT_EQ on floats demands the same bits.
TEST(IterativeHSS, IncrementalSalienceMatchesStraightforwardSieve)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (const auto& config : { trebleConfig(), bassConfig() })
    {
        IterativeHSS sieve;
        ASSERT_EQ(sieve.init(config), 0);
        for (int trial = 0; trial < 20; ++trial)
        {
            Vector<float> s(256);
            for (auto& v : s)
                v = value(random) < 0.85f ? 0.0f : value(random) * 3.0f; // sparse peaks
            Vector<float> expectedResult, expectedResidual, result, residual;
            straightforwardSieve(config, s, expectedResult, expectedResidual);
            sieve.process(s);
            sieve.getResult(result);
            sieve.getResidualSpectrum(residual);
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_EQ(result[i], expectedResult[i]) << "trial " << trial << " bin " << i;
                ASSERT_EQ(residual[i], expectedResidual[i]) << "trial " << trial << " bin " << i;
            }
        }
    }
}

// The search that sums only the saliences that may win against the one that sums all of them
// and the straightforward sieve, bit for bit, on spectra that reach its corners: equal
// saliences (the last index must win), every salience in reach falling to 0 while energy is
// left out of reach (the search over all bins), and values below 0 (no shrinking bound).
TEST(IterativeHSS, SearchOfLikelyWinnersMatchesSummingAll)
{
    struct Case
    {
        const char* name;
        IterativeHSS::Config config;
        std::function<float(int bin, std::mt19937&)> value;
    };
    auto lowPartials = trebleConfig();
    // Partials stop at 400 Hz, so energy in bins above 200 lies beyond every partial and no
    // salience can ever see it.
    lowPartials.highestFundamentalHz = 200.0f;
    lowPartials.highestPartialHz = 400.0f;
    auto fewIterations = bassConfig();
    fewIterations.maxIterations = 3;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const std::vector<Case> cases {
        { "treble, all equal", trebleConfig(), [](int, std::mt19937&) { return 1.0f; } },
        { "bass, all equal", bassConfig(), [](int, std::mt19937&) { return 1.0f; } },
        { "bass, few levels", bassConfig(),
          [&](int, std::mt19937& r) { return std::floor(unit(r) * 4.0f) * (unit(r) < 0.5f ? 0.0f : 1.0f); } },
        { "treble, dense", trebleConfig(), [&](int, std::mt19937& r) { return unit(r) * unit(r); } },
        { "bass, three iterations", fewIterations, [&](int, std::mt19937& r) { return unit(r); } },
        // One pitch in reach (taken whole by the first pass), the rest above every partial.
        { "energy out of reach", lowPartials,
          [](int bin, std::mt19937&) { return bin == 10 ? 1.0f : (bin > 200 ? 0.5f : 0.0f); } },
        { "values below 0", bassConfig(), [&](int, std::mt19937& r) { return unit(r) - 0.1f; } },
    };
    std::mt19937 random(7);
    for (const auto& c : cases)
    {
        auto reference = c.config;
        // The second engine is switched to sum every salience each pass, so three computations are
        // compared: the likely-winner search, the full sum and the reference loop.
        reference.recomputeAllSaliences = true;
        IterativeHSS likely, all;
        ASSERT_EQ(likely.init(c.config), 0);
        ASSERT_EQ(all.init(reference), 0);
        for (int trial = 0; trial < 5; ++trial)
        {
            Vector<float> s(256);
            for (int i = 0; i < 256; ++i)
                s[i] = c.value(i, random);
            Vector<float> expectedResult, expectedResidual;
            straightforwardSieve(c.config, s, expectedResult, expectedResidual);
            likely.process(s);
            all.process(s);
            Vector<float> results[2], residuals[2];
            likely.getResult(results[0]);
            likely.getResidualSpectrum(residuals[0]);
            all.getResult(results[1]);
            all.getResidualSpectrum(residuals[1]);
            for (int which = 0; which < 2; ++which)
                for (int i = 0; i < 256; ++i)
                {
                    ASSERT_EQ(results[which][i], expectedResult[i])
                        << c.name << (which ? " (all)" : "") << " bin " << i;
                    ASSERT_EQ(residuals[which][i], expectedResidual[i])
                        << c.name << (which ? " (all)" : "") << " bin " << i;
                }
        }
    }
}
