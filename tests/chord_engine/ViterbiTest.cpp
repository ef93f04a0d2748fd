/*
 * Tests the Viterbi decoder against hand-traced and brute-force expectations. Helper classes
 * supply emissions from a [frame][state] table and transitions from one of three sources:
 * per-frame tables, a constant stay/change rule, or a per-frame mix that can also describe itself
 * through UniformFrameTransitions. A Series of placeholder values gives process its number of
 * frames. Each test builds a decoder, calls process, then reads getPath, getStateSequence, kept
 * state probabilities or average emissions. Several tests run one model with frame descriptions on
 * and off, or through a reset decoder and a new one, and require identical bits, paths and
 * averages.
 */
#include "chord_engine/Viterbi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using Table = std::vector<std::vector<float>>; // [frame][state]

// Emissions read from a table; the observation itself is ignored.
class TableEmission : public Viterbi::Obs2Emission
{
public:
    explicit TableEmission(Table t) : table(std::move(t)) {}
    // The emission is table[frame][state] and the observation vector is never read, so the series
    // can hold nothing but zeros.
    float getProbability(int state, int frame, const Vector<float>&) override
    {
        return table[size_t(frame)][size_t(state)];
    }
    Table table;
};

// Transitions per frame: probabilities[frame][from][to].
class TableTransition : public Viterbi::StateTransition
{
public:
    explicit TableTransition(std::vector<Table> p) : probabilities(std::move(p)) {}
    // enumerateBestPath reads probabilities[frame] as the step into that frame and never uses
    // frame 0's matrix, and the random-model test requires the decoder to find the same best path.
    float getProbability(int from, int to, int frame) override
    {
        return probabilities[size_t(frame)][size_t(from)][size_t(to)];
    }
    std::vector<Table> probabilities;
};

class ConstantSelfTransition : public Viterbi::StateTransition
{
public:
    // Stays with probability s and spreads the rest evenly over the other states, so each row sums
    // to 1. For example, s = 0.9 with 2 states gives change 0.1, and s = 1 gives change 0.
    ConstantSelfTransition(float s, int numStates) : self(s), change((1.0f - s) / float(numStates - 1)) {}
    float getProbability(int from, int to, int) override { return from == to ? self : change; }
    float self;
    float change;
};

// A per-frame mix of stay-only, stay-or-change and general frames, described or not.
class DescribedTransition : public Viterbi::StateTransition, public Viterbi::UniformFrameTransitions
{
public:
    // All four vectors are indexed by frame and need an entry for every decoded frame. general is
    // read only for kinds other than the two named, so it may stay empty when no frame has such a
    // kind.
    std::vector<FrameKind_t> kinds; // per frame
    std::vector<float> stay, change;
    std::vector<Table> general;

    // This must agree with describeFrame, because one decoder reads the frame descriptions,
    // another asks pair by pair, and their results are compared bit for bit. A stay-only frame
    // forbids every change.
    float getProbability(int from, int to, int frame) override
    {
        const auto f = size_t(frame);
        switch (kinds[f])
        {
            case kStayOnly: return from == to ? 1.0f : 0.0f;
            case kStayOrChange: return from == to ? stay[f] : change[f];
            default: return general[f][size_t(from)][size_t(to)];
        }
    }
    // Reports stay and change for every frame, whatever its kind.
    FrameKind_t describeFrame(int frame, float& stayProbability, float& changeProbability) override
    {
        stayProbability = stay[size_t(frame)];
        changeProbability = change[size_t(frame)];
        return kinds[size_t(frame)];
    }
};

// numFrames frames of one value each: the table emissions ignore it.
struct Series : CTimeSeries<float>
{
    explicit Series(int numFrames)
    {
        init(numFrames + 1, 1, 1);
        for (int frame = 0; frame < numFrames; ++frame)
        {
            const float value = 0.0f;
            append(&value, float(frame));
        }
    }
};

// Fails the current test if getPath has no path, and copies the result into a std::vector so that
// gtest can compare and print it.
std::vector<int> decodePath(Viterbi& viterbi)
{
    Vector<int> path;
    EXPECT_TRUE(viterbi.getPath(path));
    return std::vector<int>(path.begin(), path.end());
}

// Best path by trying all of them, in double precision on the normalised emissions.
std::vector<int> enumerateBestPath(const Table& emissions, const std::vector<Table>& transitions)
{
    const int numFrames = int(emissions.size());
    const int numStates = int(emissions[0].size());
    // Normalising makes each frame's row sum to 1. That scales every path through the frame by the
    // same factor, so it does not change which path is best, apart from rounding.
    Table normalised = emissions;
    for (auto& row : normalised)
    {
        double sum = 0.0;
        for (float v : row)
            sum += v;
        for (float& v : row)
            v = float(v / sum);
    }

    // Walks all numStates^numFrames paths like an odometer: the last frame's state counts up
    // fastest and carries into earlier frames when it reaches numStates. Once frame 0 overflows,
    // every path has been scored; 5 states and 8 frames give 390625 paths.
    std::vector<int> path(size_t(numFrames), 0), best;
    double bestScore = -1.0;
    while (true)
    {
        // The first frame contributes only its emission, so every start state is weighted equally,
        // and transitions[0] never enters a score.
        double score = normalised[0][size_t(path[0])];
        for (int f = 1; f < numFrames; ++f)
            score *= double(transitions[size_t(f)][size_t(path[size_t(f - 1)])][size_t(path[size_t(f)])])
                     * normalised[size_t(f)][size_t(path[size_t(f)])];
        // Strict > keeps the first of equally scored paths in counting order. Values from 0.02 to
        // 1 make exact ties rare here, and tie order is tested separately below.
        if (score > bestScore)
        {
            bestScore = score;
            best = path;
        }
        int position = numFrames - 1;
        while (position >= 0 && ++path[size_t(position)] == numStates)
            path[size_t(position--)] = 0;
        if (position < 0)
            return best;
    }
}
} // namespace

TEST(ViterbiPath, EqualsTheBestOfAllPathsOnRandomModels)
{
    // A fixed seed makes every trial repeatable; 2 to 5 states and 1 to 8 frames keep the
    // enumeration small.
    std::mt19937 random(20261212);
    std::uniform_real_distribution<float> value(0.02f, 1.0f);
    for (int trial = 0; trial < 300; ++trial)
    {
        const int numStates = 2 + int(random() % 4);
        const int numFrames = 1 + int(random() % 8);
        Table emissions(static_cast<size_t>(numFrames), std::vector<float>(static_cast<size_t>(numStates)));
        for (auto& row : emissions)
            for (float& v : row)
                v = value(random);
        std::vector<Table> transitions(
            static_cast<size_t>(numFrames),
            Table(static_cast<size_t>(numStates), std::vector<float>(static_cast<size_t>(numStates))));
        for (auto& frame : transitions)
            for (auto& row : frame)
                for (float& v : row)
                    v = value(random);

        TableEmission emission(emissions);
        TableTransition transition(transitions);
        Series series(numFrames);
        Viterbi viterbi(numStates, numFrames, 1, true);
        ASSERT_TRUE(viterbi.process(series, emission, transition));
        EXPECT_EQ(decodePath(viterbi), enumerateBestPath(emissions, transitions)) << "trial " << trial;
    }
}

TEST(ViterbiPath, EqualValuesGoToTheLaterState)
{
    // Every path scores the same; the find-max rule lets the later index win each tie.
    const int numStates = 3, numFrames = 4;
    TableEmission emission(Table(numFrames, std::vector<float>(numStates, 0.5f)));
    ConstantSelfTransition transition(1.0f / 3.0f, numStates);
    // (1 - 1/3) / 2 is overwritten with self so that staying and changing are the very same float.
    // Every path then has exactly equal probability, and only the tie rule picks the answer.
    transition.change = transition.self;
    Series series(numFrames);
    Viterbi viterbi(numStates, numFrames, 1, true);
    ASSERT_TRUE(viterbi.process(series, emission, transition));
    EXPECT_EQ(decodePath(viterbi), (std::vector<int> { 2, 2, 2, 2 }));
}

TEST(ViterbiPath, TwoStatesSwitchHalfway)
{
    Table emissions;
    for (int f = 0; f < 10; ++f)
        emissions.push_back(f < 5 ? std::vector<float> { 0.8f, 0.2f } : std::vector<float> { 0.2f, 0.8f });
    TableEmission emission(emissions);
    // Staying costs 0.9 per frame and switching 0.1, but the emission ratio of 0.8 to 0.2 is 4. So
    // the best path switches exactly where the emissions do, giving two runs of 5.
    ConstantSelfTransition transition(0.9f, 2);
    Series series(10);
    Viterbi viterbi(2, 10, 1, true);
    ASSERT_TRUE(viterbi.process(series, emission, transition));
    EXPECT_EQ(decodePath(viterbi), (std::vector<int> { 0, 0, 0, 0, 0, 1, 1, 1, 1, 1 }));
    const auto runs = viterbi.getStateSequence();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].iStartFrame, 0);
    EXPECT_EQ(runs[0].iNumFrames, 5);
    EXPECT_EQ(runs[0].iState, 0);
    EXPECT_EQ(runs[1].iStartFrame, 5);
    EXPECT_EQ(runs[1].iNumFrames, 5);
    EXPECT_EQ(runs[1].iState, 1);
}

TEST(ViterbiPath, StayOnlyTransitionsGiveOneRunOfTheBestProduct)
{
    // State 1 wins two frames out of three, but state 2 has the largest product.
    TableEmission emission(Table { { 0.1f, 0.5f, 0.4f }, { 0.1f, 0.5f, 0.4f }, { 0.3f, 0.05f, 0.65f } });
    // Self 1 gives change (1 - 1) / 2 = 0, so the path cannot change state. The products are
    // 0.1*0.1*0.3 = 0.003, 0.5*0.5*0.05 = 0.0125 and 0.4*0.4*0.65 = 0.104, so state 2 fills all
    // three frames.
    ConstantSelfTransition transition(1.0f, 3);
    Series series(3);
    Viterbi viterbi(3, 3, 1, true);
    ASSERT_TRUE(viterbi.process(series, emission, transition));
    const auto runs = viterbi.getStateSequence();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].iState, 2);
    EXPECT_EQ(runs[0].iNumFrames, 3);
}

TEST(ViterbiPath, OneFrameGivesTheLargestEmission)
{
    TableEmission emission(Table { { 0.2f, 0.7f, 0.1f } });
    // With one frame no transition applies, so the largest emission, 0.7 of state 1, decides.
    ConstantSelfTransition transition(0.5f, 3);
    Series series(1);
    Viterbi viterbi(3, 1, 1, true);
    ASSERT_TRUE(viterbi.process(series, emission, transition));
    const auto runs = viterbi.getStateSequence();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].iStartFrame, 0);
    EXPECT_EQ(runs[0].iNumFrames, 1);
    EXPECT_EQ(runs[0].iState, 1);
}

TEST(ViterbiPath, ShorterSeriesShortensTheModel)
{
    TableEmission emission(Table(4, std::vector<float> { 0.3f, 0.7f }));
    ConstantSelfTransition transition(0.9f, 2);
    Series series(4);
    // Built for 10 frames but given 4: process takes its length from the series, and both the
    // reported length and the path shrink to 4.
    Viterbi viterbi(2, 10, 1, true);
    ASSERT_TRUE(viterbi.process(series, emission, transition));
    EXPECT_EQ(viterbi.getObsSeqLenth(), 4);
    EXPECT_EQ(decodePath(viterbi).size(), 4u);
}

TEST(ViterbiPath, NothingBeforeProcess)
{
    Viterbi viterbi(3, 5, 1, true);
    Vector<int> path;
    // Before process there is no path: getPath returns false and the run list is empty.
    EXPECT_FALSE(viterbi.getPath(path));
    EXPECT_TRUE(viterbi.getStateSequence().empty());
}

TEST(ViterbiPath, RefusesObservationsNarrowerThanTheModel)
{
    TableEmission emission(Table(2, std::vector<float> { 0.3f, 0.7f }));
    ConstantSelfTransition transition(0.9f, 2);
    Series series(2); // one value per frame
    // This model is built with 24 where the others use 1, wider than the series' one value per
    // frame. So process must fail and leave no runs.
    Viterbi viterbi(2, 2, 24, true);
    EXPECT_FALSE(viterbi.process(series, emission, transition));
    EXPECT_TRUE(viterbi.getStateSequence().empty());
}

TEST(ViterbiAverageEmission, IsTheGeometricMeanOfTheRun)
{
    TableEmission emission(Table { { 0.5f, 0.5f }, { 0.125f, 0.0f }, { 0.5f, 0.5f } });
    ConstantSelfTransition transition(0.9f, 2);
    Series series(3);
    Viterbi viterbi(2, 3, 1, true);
    ASSERT_TRUE(viterbi.process(series, emission, transition));
    // Read as start frame, frame count and state, like the fields of the runs: state 0 has 0.5 and
    // 0.125 in frames 0 and 1, and sqrt(0.5 * 0.125) = 0.25. The mean uses the table values as
    // given; normalising frame 1 would make its value 1.
    EXPECT_NEAR(viterbi.getAverageEmissionProbability({ 0, 2, 0 }), 0.25f, 1e-6f); // float logs
    // A zero emission inside the run, state 1 in frame 1, makes the mean exactly 0. A one-frame
    // run gives its own emission, 0.5.
    EXPECT_EQ(viterbi.getAverageEmissionProbability({ 0, 3, 1 }), 0.0f);
    EXPECT_EQ(viterbi.getAverageEmissionProbability({ 2, 1, 1 }), 0.5f);
}

// The described shortcuts must reproduce the plain evaluation bit for bit, also with
// ties, zeros and products near the subnormal range.
TEST(ViterbiFrameDescriptions, GiveTheSameResultsAsAskingEveryTransition)
{
    std::mt19937 random(7);
    // 0.25 appears twice among the eight levels, so it is drawn twice as often; 0 and the tiny
    // levels give zero or subnormal products.
    const float levels[] = { 0.0f, 1e-30f, 1e-20f, 0.25f, 0.25f, 0.5f, 1.0f, 3.0f };
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int trial = 0; trial < 200; ++trial)
    {
        // Now and then enough states for the vectorised loops to run whole blocks.
        const int numStates = 1 + int(random() % (trial % 5 == 4 ? 48 : 9));
        const int numFrames = 1 + int(random() % 40);
        // Coarse values make many exact ties; values a few ulps apart make ties that
        // appear only after rounding the products.
        const bool coarse = trial % 3 == 0;
        const bool nearlyEqual = trial % 3 == 1;
        Table emissions(static_cast<size_t>(numFrames), std::vector<float>(static_cast<size_t>(numStates)));
        for (auto& row : emissions)
            for (float& v : row)
            {
                if (coarse)
                    v = levels[random() % 8];
                else if (nearlyEqual)
                {
                    v = 0.3f;
                    for (int ulps = int(random() % 4); ulps > 0; --ulps)
                        v = std::nextafter(v, 1.0f);
                }
                else
                    v = value(random) * (random() % 5 == 0 ? 1e-35f : 1.0f);
            }

        DescribedTransition transition;
        for (int f = 0; f < numFrames; ++f)
        {
            // Each frame gets one of the first three kinds. In coarse trials stay and change are
            // both 0.5, so staying ties with changing; otherwise change lies between 1e-3 and
            // about 0.101.
            transition.kinds.push_back(Viterbi::UniformFrameTransitions::FrameKind_t(random() % 3));
            transition.stay.push_back(coarse ? 0.5f : value(random));
            transition.change.push_back(coarse ? 0.5f : value(random) * 0.1f + 1e-3f);
            Table general(static_cast<size_t>(numStates), std::vector<float>(static_cast<size_t>(numStates)));
            for (auto& row : general)
                for (float& v : row)
                    v = value(random);
            transition.general.push_back(general);
        }

        Series series(numFrames);
        TableEmission emission(emissions);
        Viterbi described(numStates, numFrames, 1, true);
        Viterbi plain(numStates, numFrames, 1, true);
        // Only plain turns descriptions off, so it asks getProbability for every pair of states,
        // while described keeps the default setting.
        plain.setUseFrameDescriptions(false);
        // Both decoders keep their state probabilities so that the per-frame rows can be read back
        // and compared.
        described.setKeepStateProbabilities(true);
        plain.setKeepStateProbabilities(true);
        ASSERT_TRUE(described.process(series, emission, transition));
        ASSERT_TRUE(plain.process(series, emission, transition));

        std::vector<float> describedRows(size_t(numFrames * numStates)), plainRows(describedRows.size());
        std::vector<float*> describedPointers, plainPointers;
        for (int f = 0; f < numFrames; ++f)
        {
            describedPointers.push_back(describedRows.data() + f * numStates);
            plainPointers.push_back(plainRows.data() + f * numStates);
        }
        described.getStateProbabilities(describedPointers.data());
        plain.getStateProbabilities(plainPointers.data());
        // memcmp compares bits, so the two must agree even on the sign of zero and on subnormals,
        // not merely compare equal.
        EXPECT_EQ(std::memcmp(describedRows.data(), plainRows.data(), describedRows.size() * sizeof(float)), 0)
            << "trial " << trial;
        EXPECT_EQ(decodePath(described), decodePath(plain)) << "trial " << trial;
        // Without all state probabilities and with back pointers only where a state may
        // change, the same path.
        Viterbi lean(numStates, numFrames, 1, true);
        ASSERT_TRUE(lean.process(series, emission, transition));
        EXPECT_EQ(decodePath(lean), decodePath(described)) << "trial " << trial;
    }
}

TEST(ViterbiFrameDescriptions, KeepTiesThatAppearOnlyAfterRounding)
{
    // States 1 and 2 end frame 0 one ulp apart; times the emission of state 0 in frame 1
    // both round to the same product, so the later state must be the one that changes.
    const float x = 0.711131692f;
    TableEmission emission(Table { { 0.1f, x, std::nextafter(x, 0.0f) }, { 0.614728928f, 0.2f, 0.2f } });
    DescribedTransition transition;
    transition.kinds = { Viterbi::UniformFrameTransitions::kStayOrChange,
                         Viterbi::UniformFrameTransitions::kStayOrChange };
    // Frame 1 has stay 0.01 and change 1, so state 0 is best reached from state 1 or 2 rather than
    // by staying (0.1 * 0.01). It ends near 0.711 * 0.615, about 0.437, while states 1 and 2 end
    // at most near 0.711 * 0.2. The path therefore ends in 0, and the tie then picks 2 for frame
    // 0.
    transition.stay = { 0.01f, 0.01f };
    transition.change = { 1.0f, 1.0f };
    for (bool useDescriptions : { true, false })
    {
        Series series(2);
        Viterbi viterbi(3, 2, 1, true);
        viterbi.setUseFrameDescriptions(useDescriptions);
        ASSERT_TRUE(viterbi.process(series, emission, transition));
        EXPECT_EQ(decodePath(viterbi), (std::vector<int> { 2, 0 })) << "descriptions " << useDescriptions;
    }
}

// A decoder reset for other sizes must decode exactly as a new one: rows laid out for the
// new state count, nothing left over from the previous model (start probabilities,
// processed state, the switch for frame descriptions).
TEST(ViterbiReset, DecodesAsANewDecoderOfTheSameSizes)
{
    std::mt19937 random(19);
    std::uniform_real_distribution<float> value(0.01f, 1.0f);
    // states, frames: shrinking, growing beyond the storage, and back.
    const int sizes[][2] = { { 7, 30 }, { 3, 12 }, { 9, 50 }, { 9, 50 }, { 2, 1 }, { 12, 40 } };
    // Built as 5 states by 20 frames, then reset to each size in turn; {9, 50} twice resets to the
    // same sizes, and {2, 1} to a single frame.
    Viterbi reused(5, 20, 1, true);
    for (const auto& size : sizes)
    {
        const int numStates = size[0], numFrames = size[1];
        Table emissions(static_cast<size_t>(numFrames), std::vector<float>(static_cast<size_t>(numStates)));
        for (auto& row : emissions)
            for (float& v : row)
                v = value(random);
        DescribedTransition transition;
        for (int f = 0; f < numFrames; ++f)
        {
            transition.kinds.push_back(Viterbi::UniformFrameTransitions::FrameKind_t(random() % 3));
            transition.stay.push_back(value(random));
            transition.change.push_back(value(random) * 0.1f);
            transition.general.push_back(
                Table(static_cast<size_t>(numStates), std::vector<float>(static_cast<size_t>(numStates), 0.05f)));
        }
        TableEmission emission(emissions);
        Series series(numFrames);

        // Left from before the reset: a start that rules out state 0, no shortcuts.
        Vector<float> start(reused.getNumStates());
        start.fill(0.5f);
        start[0] = 0.0f;
        reused.setStartProbabilities(start);
        reused.setUseFrameDescriptions(false);

        // Reset must also drop the previous round's path, so getPath fails until process runs
        // again.
        reused.reset(numStates, numFrames, 1, true);
        Vector<int> unusedPath;
        EXPECT_FALSE(reused.getPath(unusedPath));
        Viterbi fresh(numStates, numFrames, 1, true);
        // Both decoders set this after the reset, so it plays no part in what the reset must
        // clear.
        reused.setKeepStateProbabilities(true);
        fresh.setKeepStateProbabilities(true);
        ASSERT_TRUE(reused.process(series, emission, transition));
        ASSERT_TRUE(fresh.process(series, emission, transition));

        std::vector<float> reusedRows(static_cast<size_t>(numFrames * numStates)), freshRows(reusedRows.size());
        std::vector<float*> reusedPointers, freshPointers;
        for (int f = 0; f < numFrames; ++f)
        {
            reusedPointers.push_back(reusedRows.data() + f * numStates);
            freshPointers.push_back(freshRows.data() + f * numStates);
        }
        reused.getStateProbabilities(reusedPointers.data());
        fresh.getStateProbabilities(freshPointers.data());
        EXPECT_EQ(reusedRows, freshRows) << numStates << " states";
        EXPECT_EQ(decodePath(reused), decodePath(fresh)) << numStates << " states";
        const auto n = static_cast<size_t>(numStates);
        std::vector<float> reusedAverages(n), freshAverages(n), scratch(n);
        // Average emissions over all frames, one per state; scratch has one entry per state and is
        // passed to both calls.
        reused.getAverageEmissionProbabilities(0, numFrames, reusedAverages.data(), scratch.data());
        fresh.getAverageEmissionProbabilities(0, numFrames, freshAverages.data(), scratch.data());
        EXPECT_EQ(reusedAverages, freshAverages) << numStates << " states";
    }
}

// Ties a shortcut has to settle as the plain evaluation does, on unnormalised values: in
// frame 1 state 0 comes from state 1 or 2 (or stays), and a final stay-only frame that
// only state 0 survives makes that choice the path's first state.
TEST(ViterbiFrameDescriptions, SettleTiesOfASingleBestSourceAsThePlainEvaluation)
{
    struct Case
    {
        const char* what;
        float stay, change, emission;
        std::vector<int> path;
    };
    const Case cases[] = {
        // Staying (0.5 * 0.1) equals changing from state 1 (0.1 * 0.5): the later state wins.
        { "stay equals change", 0.5f, 0.1f, 1.0f, { 1, 0, 0 } },
        // 0.5 and 0.4 times 2^-148 both round to the smallest subnormal: state 2 wins.
        { "subnormal products", 1e-30f, 1.0f, std::ldexp(1.0f, -148), { 2, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        // The last frame is stay-only and only state 0 has a nonzero emission there, so the path
        // must end 0, 0, and frame 0 holds the source picked for state 0 in frame 1. In the first
        // case, staying gives 0.1 * 0.5 = 0.05, state 1 gives 0.5 * 0.1 = 0.05 and state 2 gives
        // 0.04, so state 1 wins the tie.
        TableEmission emission(Table { { 0.1f, 0.5f, 0.4f }, { c.emission, 0.5f, 0.5f }, { 1.0f, 0.0f, 0.0f } });
        DescribedTransition transition;
        transition.kinds = { Viterbi::UniformFrameTransitions::kStayOrChange,
                             Viterbi::UniformFrameTransitions::kStayOrChange,
                             Viterbi::UniformFrameTransitions::kStayOnly };
        transition.stay = { c.stay, c.stay, 1.0f };
        transition.change = { c.change, c.change, 0.0f };
        for (bool useDescriptions : { true, false })
        {
            Series series(3);
            // The fourth constructor argument is false here, unlike in the other tests of this
            // file, and the ties must still resolve identically with descriptions on and off.
            Viterbi viterbi(3, 3, 1, false);
            viterbi.setUseFrameDescriptions(useDescriptions);
            ASSERT_TRUE(viterbi.process(series, emission, transition));
            EXPECT_EQ(decodePath(viterbi), c.path) << c.what << ", descriptions " << useDescriptions;
        }
    }
}

// Past 65536 states the back pointers no longer fit 16 bits: a path through state 66000
// must still come back as 66000.
TEST(ViterbiPath, BackPointersBeyondSixteenBits)
{
    // 66000 is above 65535, the largest 16-bit unsigned value. With 70001 states, a full
    // transition table would need about 4.9 billion entries.
    const int numStates = 70001;
    Table emissions(3, std::vector<float>(static_cast<size_t>(numStates), 1e-3f));
    // Frame 0 favours 66000 and frame 1 favours 70000. Reaching 70000 by changing gives 1 * 0.4 *
    // 1 = 0.4, far above staying there from 1e-3. Frame 2 keeps only 70000 alive, so the path is
    // 66000, 70000, 70000.
    emissions[0][66000] = 1.0f;
    emissions[1][70000] = 1.0f;
    std::fill(emissions[2].begin(), emissions[2].end(), 0.0f);
    emissions[2][70000] = 1.0f;
    TableEmission emission(emissions);
    DescribedTransition transition; // frames described, so no state-by-state table is needed
    transition.kinds = { Viterbi::UniformFrameTransitions::kStayOrChange,
                         Viterbi::UniformFrameTransitions::kStayOrChange, Viterbi::UniformFrameTransitions::kStayOnly };
    transition.stay = { 0.5f, 0.5f, 1.0f };
    transition.change = { 0.4f, 0.4f, 0.0f };
    Series series(3);
    Viterbi viterbi(numStates, 3, 1, true);
    ASSERT_TRUE(viterbi.process(series, emission, transition));
    EXPECT_EQ(decodePath(viterbi), (std::vector<int> { 66000, 70000, 70000 }));
}
