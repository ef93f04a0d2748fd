#pragma once

#include "chord_engine/CtezFeatureBase.h"
#include "dsp/Vector.h"

#include <limits>

// Iterative harmonic spectral subtraction on a log-frequency spectrum: pick the
// fundamental whose weighted partials hold the most remaining energy, move a
// fixed share of each partial's energy to it, repeat until the remaining energy
// falls below a fraction of the total or the iteration limit is reached
// (after Klapuri's iterative estimation and cancellation of multiple F0s).
class IterativeHSS : public CtezFeatureBase
{
public:
    using PartialFunction = float (*)(int partialIndex);

    struct Config
    {
        Config(float minFreq, int binsPerSemitone, int numBins);

        float minFreq; // Hz of bin 0
        int binsPerSemitone;
        int numBins;
        float lowestFundamentalHz = 0.0f;
        float highestFundamentalHz = std::numeric_limits<float>::max();
        float highestPartialHz = std::numeric_limits<float>::max();
        int numPartials = 20;
        float stopThreshold = 0.01f; // share of the total energy left when the loop stops
        int maxIterations = 30;
        PartialFunction partialWeight = nullptr; // null: oneOverPartialIndex
        PartialFunction reduction = nullptr;     // null: uniformReductionByHalf
        // Sums every salience again on every pass instead of only those that may win; the
        // same results, kept as the reference the faster search is tested against.
        bool recomputeAllSaliences = false;

        // Set by computeIndexRanges.
        int lowestFundamentalBin = 0;
        int highestFundamentalBin = 0;
        int highestPartialBin = 0;

        float computeBinFreq(int binIndex) const;
        float freq2Index(float hz) const; // lowest float for 0 Hz
        void computeIndexRanges();

        // p = 0 is the fundamental.
        static float uniformPartialWeights(int p);
        static float oneOverPartialIndex(int p);
        static float oneOverSquaredPartialIndex(int p);
        // Share of a partial's energy that stays in the residual.
        static float uniformReductionByHalf(int p);
        static float oneOverSquaredPartialIndexReduction(int p);
    };

    IterativeHSS();
    ~IterativeHSS() override;

    static constexpr int kInvalidConfig = 3;

    // 0 on success, 3 for an invalid config (nothing changed). Throws std::bad_alloc.
    int init(const Config& config);
    bool checkConfigParams(const Config& config) const;

    // Runs the sieve on the first numBins values of spectrum.
    int process(const Vector<float>& spectrum) override;
    using CtezFeatureBase::process;

    // Both reallocate out (numBins zeros) when it is empty or of another length.
    int getResult(Vector<float>& out) const override;
    using CtezFeatureBase::getResult;
    void getResidualSpectrum(Vector<float>& out) const;

    const Config& getConfig() const { return config; }

private:
    float computeSalience(int fundamentalBin) const;
    void computeAllSaliences();
    void startLazySearch();
    void sumBlock(int block);
    void findBlockMaximum(int block);
    int findLazyMaximum();
    static void copyTo(Vector<float>& out, const Vector<float>& from, int numValues);

    Config config { 1.0f, 1, 1 };
    bool isInitialised = false;
    Vector<float> residual, salience, harmonicResult;
    Vector<float> partialWeights;
    Vector<int> partialOffsets;
    Vector<float> partialReductions;
    Vector<int> numPartialsPerBin;
    // Counted partials never increase with the fundamental, so partial p is
    // counted exactly for the fundamentals lowestFundamentalBin ..
    // lastFundamentalOfPartial[p]; the salience pass then runs over contiguous
    // ranges, partial by partial, which adds in the same order as a sum per
    // fundamental and so gives identical floats.
    Vector<int> lastFundamentalOfPartial;
    // The same as a count of fundamentals from lowestFundamentalBin on, for the vector routine.
    Vector<int> partialEnds;
    bool partialsFallWithFundamental = false;

    // When the residual can only shrink (a spectrum of finite values >= 0, reductions <= 1,
    // finite weights), every salience can only shrink too, float rounding included, so a value
    // summed on an earlier pass is an upper bound. The fundamentals go in blocks of kBlock, each
    // keeping its maximum (the last index holding it, as the full search picks) and the pass it
    // was summed in: only the block holding the largest stored value is summed again, until
    // that block is current, and its maximum is then the largest salience.
    static constexpr int kBlock = 16;
    bool shrinkingBoundHolds = false;
    int pass = 0;
    int numBlocks = 0;
    Vector<int> blockPass;
    Vector<float> blockMax;
    Vector<int> blockArgMax;
    Vector<int> blockEnds; // partialEnds relative to each block's first fundamental
};
