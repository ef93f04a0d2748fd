/*
 * Tests Chromagram2ChordSequenceMapper both end to end and piece by piece. Synthetic chroma frames
 * hold the treble in 0-11 and the bass in 12-23, each half summing to 1; they are built from chord
 * lists, packed into a CTimeSeries and decoded with an optional beat grid, key, key context,
 * added-note check or inversion check. decode wraps the usual order of calls: construct with the
 * frame count and dictionary type, set options, process, then getResult. It keeps the mapper alive
 * beside its result, so the dictionary, the decoder path and the probability matrix can still be
 * read afterwards. The lower-level tests call StateTransition, Obs2Emission, mergeSegments and
 * sortDescending directly and recompute the expected numbers by hand.
 */
#include "beat_engine/CkaDENZResultIf.h"
#include "chord_engine/Chromagram2ChordSequenceMapper.h"
#include "chord_engine/LumoResult.h"
#include "dsp/tezHandle.h"
#include "music_theory/AllChordTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace LumoGlobals;

namespace
{
// Seconds per frame: 512 samples at 11025 Hz, about 46.4 ms; frame i starts at i times this value.
const float kFramePeriod = 512.0f / 11025.0f;
// Only the treble weight, 0.65, is passed to process; the worked emission values below use this
// 0.35 for the bass.
const float kBassWeight = 0.35f;
const float kTrebleWeight = 1.0f - kBassWeight;

// One frame of stacked chroma: treble 0-11, bass 12-23.
struct ChromaFrame
{
    // Zero-initialised, so a default frame is silence in both halves.
    float values[24] = {};
};

// A chord sounding: its tones in the treble, its root in the bass, each half L1-normalised
// like the extraction's chroma.
ChromaFrame chordFrame(const Chord& chord, float noise = 0.0f, std::mt19937* random = nullptr)
{
    ChromaFrame frame;
    // The first pitch is taken as the root, and it alone goes into the bass half.
    const auto pitches = chord.GetPitches();
    for (int pitch : pitches)
        frame.values[pitch] = 1.0f;
    if (! pitches.empty())
        frame.values[12 + pitches[0]] = 1.0f;
    // With a generator, every one of the 24 values gains up to `noise` of uniform noise before
    // normalising, so chroma that should be silent become small positive values.
    if (random != nullptr)
        for (float& v : frame.values)
            v += noise * std::uniform_real_distribution<float>(0.0f, 1.0f)(*random);
    for (int half = 0; half < 2; ++half)
    {
        float sum = 0.0f;
        for (int i = 0; i < 12; ++i)
            sum += frame.values[half * 12 + i];
        // A half with nothing in it stays all zero instead of being divided by 0.
        if (sum != 0.0f)
            for (int i = 0; i < 12; ++i)
                frame.values[half * 12 + i] /= sum;
    }
    return frame;
}

struct ChromaSeries : CTimeSeries<float>
{
    explicit ChromaSeries(const std::vector<ChromaFrame>& frames)
    {
        // Capacity is one frame more than needed; frame i is stamped i * 512 / 11025 s, so the
        // time stamps advance by kFramePeriod.
        init(int(frames.size()) + 1, 24, 16);
        for (size_t i = 0; i < frames.size(); ++i)
            append(frames[i].values, float(i) * 512.0f / 11025.0f);
    }
};

// Frames for a list of (chord, number of frames).
std::vector<ChromaFrame> progression(const std::vector<std::pair<Chord, int>>& parts, float noise = 0.0f,
                                     unsigned seed = 1)
{
    // One generator serves the whole progression: the noise differs from frame to frame but
    // repeats for the same seed.
    std::mt19937 random(seed);
    std::vector<ChromaFrame> frames;
    for (const auto& [chord, count] : parts)
        for (int i = 0; i < count; ++i)
            frames.push_back(chordFrame(chord, noise, noise > 0.0f ? &random : nullptr));
    return frames;
}

using BeatResultPtr = tezHandle<CkaDENZResultIf>;

// Each beat gets the same fixed remaining arguments; only the times vary between tests. An empty
// list leaves the beat count unset.
BeatResultPtr makeBeats(const std::vector<float>& times)
{
    CkaDENZResultIf* result = nullptr;
    CkaDENZResultIf::CreateInstance(result);
    if (! times.empty())
    {
        result->SetNumBeats(int(times.size()));
        for (size_t i = 0; i < times.size(); ++i)
            result->SetBeat(int(i), times[i], 120.0f, 1.0f);
    }
    return BeatResultPtr(result);
}

// The mapper outlives process so tests can still read its dictionary, decoder and probability
// matrix next to the result.
struct Decoded
{
    std::unique_ptr<Chromagram2ChordSequenceMapper> mapper;
    LumoResult result;
};

std::unique_ptr<Decoded> decode(const std::vector<ChromaFrame>& frames, LumoIf::ChordDictionaryType type,
                                const CkaDENZResultIf* beats = nullptr, const Key& key = Key(), float keyWeight = 0.0f,
                                bool useFrameDescriptions = true, bool merge = false)
{
    auto decoded = std::make_unique<Decoded>();
    ChromaSeries series(frames);
    decoded->mapper = std::make_unique<Chromagram2ChordSequenceMapper>(series.getNumFrames(), type, nullptr);
    decoded->mapper->setUseFrameDescriptions(useFrameDescriptions);
    // Treble chroma start at column 0 and bass at 12; a failing process is recorded, but the
    // result is still read.
    EXPECT_TRUE(decoded->mapper->process(series, 0, 12, kTrebleWeight, beats, key, keyWeight));
    // No caller here passes merge, so results are read unmerged.
    decoded->mapper->getResult(&decoded->result, merge);
    return decoded;
}

std::vector<std::string> entryNames(const LumoResult& result)
{
    std::vector<std::string> names;
    for (int i = 0; i < result.GetNumEntries(); ++i)
        names.push_back(result.GetEntry(i).GetChord().GetName());
    return names;
}

Vector<float> observation(const ChromaFrame& frame)
{
    Vector<float> values(24);
    // Copies all 24 floats, treble then bass, in the layout the emission expects.
    std::memcpy(values.data(), frame.values, sizeof(frame.values));
    return values;
}

// Functions, not globals: the music-theory constants may not exist yet during static
// initialisation of this file.
Chord cMajor()
{
    return Chord(kPitchClassC, kChordTypeMajor);
}
Chord aMinor()
{
    return Chord(kPitchClassA, kChordTypeMinor);
}
Chord fMajor()
{
    return Chord(kPitchClassF, kChordTypeMajor);
}
Chord gMajor()
{
    return Chord(kPitchClassG, kChordTypeMajor);
}
} // namespace

struct TransitionCase
{
    int numStates;
    float stay;
    float change;
};

class MapperTransitions : public ::testing::TestWithParam<TransitionCase>
{
};

TEST_P(MapperTransitions, StayAndChangeValuesAndRowsSumToOne)
{
    const auto c = GetParam();
    const Vector<int> noBeats;
    // An empty beat list lets the chord change on any frame.
    Chromagram2ChordSequenceMapper::StateTransition transition(c.numStates, noBeats);
    // The worked values carry 4 to 5 significant digits.
    EXPECT_NEAR(transition.getProbability(3, 3, 1), c.stay, 5e-5f);
    // 7 stands for any state other than 3.
    EXPECT_NEAR(transition.getProbability(3, 7, 1), c.change, 5e-6f);
    double rowSum = 0.0;
    // Sums row 5 over every destination, staying included.
    for (int to = 0; to < c.numStates; ++to)
        rowSum += transition.getProbability(5, to, 1);
    EXPECT_NEAR(rowSum, 1.0, 1e-5);
}

// Rows add up: 0.4925 + 24 * 0.02115 = 1.0001 and 0.14998 + 132 * 0.00644 = 1.00006, both within
// the 1e-5 check once the rounding of these figures is allowed for.
INSTANTIATE_TEST_SUITE_P(Dictionaries, MapperTransitions,
                         ::testing::Values(TransitionCase { 25, 0.4925f, 0.02115f },
                                           TransitionCase { 133, 0.14998f, 0.00644f }));

TEST(MapperTransitionsWithBeats, ChangesOnlyOnBeatFramesAlsoAfterBeatsSharingAFrame)
{
    // Two beats on frame 5 and the next on frame 6: the very first question about frame 6
    // must already see the beat there.
    Vector<int> beatToFrame(3);
    // Beats 0 and 1 both map to frame 5.
    beatToFrame[0] = 5;
    beatToFrame[1] = 5;
    beatToFrame[2] = 6;
    Chromagram2ChordSequenceMapper::StateTransition transition(25, beatToFrame);
    // Frame 4 has no beat, so a change has probability 0 and staying has probability 1.
    EXPECT_EQ(transition.getProbability(0, 1, 4), 0.0f);
    EXPECT_EQ(transition.getProbability(1, 1, 4), 1.0f);
    // Frames 5 and 6 carry beats and get the ordinary change value of the 25-state case.
    EXPECT_NEAR(transition.getProbability(0, 1, 5), 0.02115f, 5e-6f);
    EXPECT_NEAR(transition.getProbability(0, 1, 6), 0.02115f, 5e-6f);
    // Frame 7 lies after the last beat, so changing is impossible again.
    EXPECT_EQ(transition.getProbability(0, 1, 7), 0.0f); // after the last beat
}

TEST(MapperEmission, OwnTemplateAndNoChordFactor)
{
    Lumo::ChordDictionary dictionary;
    dictionary.init(Lumo::ChordDictionary::kMajorMinor, Lumo::ChordDictionary::kBinary);
    ChromaFrame frame;
    for (int i = 0; i < 12; ++i)
    {
        // The frame is C major's own treble and bass templates.
        frame.values[i] = dictionary[0].getTrebleTemplate()[i];
        frame.values[12 + i] = dictionary[0].getBassTemplate()[i];
    }
    // No key root and key weight 0, so no key prior applies.
    Chromagram2ChordSequenceMapper::Obs2Emission emission(dictionary, 0, 12, kTrebleWeight, Key(), 0.0f);
    const auto x = observation(frame);
    // Treble: the template against itself (unit norm) gives 1; bass: 1/3 + 2 * 1/12 = 1/2.
    EXPECT_NEAR(emission.getProbability(0, 0, x), 0.65f + 0.35f * 0.5f, 1e-5f);
    // No-chord: treble 3 * 0.57735 * 0.288675 = 1/2, bass 0.288675 * (0.57735 + 2 * 0.288675) = 1/3, times 0.7.
    EXPECT_NEAR(emission.getProbability(24, 0, x), (0.65f * 0.5f + 0.35f / 3.0f) * 0.7f, 1e-5f);
}

TEST(MapperEmission, FramesWithoutTrebleCountAsSilence)
{
    Lumo::ChordDictionary dictionary;
    dictionary.init(Lumo::ChordDictionary::kMajorMinor, Lumo::ChordDictionary::kBinary);
    Chromagram2ChordSequenceMapper::Obs2Emission emission(dictionary, 0, 12, kTrebleWeight, Key(), 0.0f);
    ChromaFrame silent;
    ChromaFrame bassOnly;
    // Only C sounds, and only in the bass.
    bassOnly.values[12] = 1.0f;
    int frame = 0;
    for (const auto& x : { observation(silent), observation(bassOnly) })
    {
        // With no treble the no-chord scores 1 and all 24 chords score 0, whatever the bass holds.
        EXPECT_EQ(emission.getProbability(24, frame, x), 1.0f);
        for (int state = 0; state < 24; ++state)
            EXPECT_EQ(emission.getProbability(state, frame, x), 0.0f) << "state " << state;
        ++frame;
    }
}

// An inverted chord is scored against the treble less share * bass[p] * weight at each
// harmonic of its bass note p (the fifth above, weight 1; the third, 0.5), never below 0,
// and divided by that cleaned treble's norm; root positions, and chords whose cleaned
// treble is silent, against the treble as it is. Worked out here on the whole cleaned
// vector, for every state of the dictionary.
TEST(MapperEmission, InvertedChordsAreScoredWithoutTheirBassNotesHarmonics)
{
    namespace mt = mireo::MusicTheory;
    const auto generator = Lumo::ChordDictionary::getTemplateGenerator(Lumo::ChordDictionary::kBinary);
    Lumo::ChordDictionary dictionary;
    dictionary.initWithInversions(&mt::AllChordTypes::isTriadSixthOrSeventh, &mt::AllChordTypes::isTriadOrSeventh,
                                  *generator, 0.97f);
    // The fraction of the bass note's level taken off its harmonics; it is passed as
    // Obs2Emission's last argument.
    const float share = 0.4f;
    Chromagram2ChordSequenceMapper::Obs2Emission emission(dictionary, 0, 12, kTrebleWeight, Key(), 0.0f, share);

    // Seed 5 gives raw values in [0, 1), not normalised, for the first two frames.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<ChromaFrame> frames(3);
    for (auto& frame : frames)
        for (float& v : frame.values)
            v = value(random);
    // Only E's fifth (B) and third (G#) sound in the treble, under a loud bass E: cleaned
    // away completely for chords over E.
    frames[2] = ChromaFrame();
    // B is E's fifth: 4 + 7 = 11. Cleaned: 0.3 - 0.4 * 1 * 1 falls below 0 and clamps to 0.
    frames[2].values[11] = 0.3f;
    // G# is E's major third: 4 + 4 = 8. Cleaned: 0.2 - 0.4 * 0.5 * 1 = 0.
    frames[2].values[8] = 0.2f;
    // The loud bass E makes the cleaned treble all zero for chords over E, so the fallback to the
    // raw treble is exercised.
    frames[2].values[12 + 4] = 1.0f;

    for (int f = 0; f < int(frames.size()); ++f)
    {
        const float* treble = frames[size_t(f)].values;
        const float* bass = treble + 12;
        const auto x = observation(frames[size_t(f)]);
        for (int state = 0; state < dictionary.getNumChords(); ++state)
        {
            const auto& chord = dictionary[state];
            double cleaned[12];
            for (int i = 0; i < 12; ++i)
                cleaned[i] = treble[i];
            if (chord.getBassSemitones() != 0)
            {
                // The sounding bass note: for C:maj/3 it is (0 + 4) % 12 = 4, E.
                const int p = (chord.getRoot().getChromaIndex() + chord.getBassSemitones()) % 12;
                // The fifth above the bass loses share * bass[p] at full weight, clamped at 0.
                cleaned[(p + 7) % 12] = std::max(0.0, cleaned[(p + 7) % 12] - share * 1.0 * bass[p]);
                cleaned[(p + 4) % 12] = std::max(0.0, cleaned[(p + 4) % 12] - share * 0.5 * bass[p]);
            }
            double norm = 0.0;
            for (double v : cleaned)
                norm += v * v;
            // When cleaning empties the treble, both the score and its norm use the uncleaned
            // treble.
            if (norm == 0.0)
                for (int i = 0; i < 12; ++i)
                    cleaned[i] = treble[i];
            norm = 0.0;
            for (double v : cleaned)
                norm += v * v;
            double trebleDot = 0.0, bassDot = 0.0;
            for (int i = 0; i < 12; ++i)
            {
                trebleDot += cleaned[i] * chord.getTrebleTemplate()[i];
                bassDot += bass[i] * chord.getBassTemplate()[i];
            }
            // Both dot products are divided by the cleaned treble's norm, then scaled by the
            // chord's likelihood (1 for root positions, 0.97 for inversions).
            double expected =
                (kTrebleWeight * trebleDot + kBassWeight * bassDot) / std::sqrt(norm) * chord.getLikelihood();
            // The no-chord's score is scaled by 0.7.
            if (state == dictionary.getIndexOfEmptyChord())
                expected *= 0.7;
            // The tolerance grows with the expected value; a negative expectation must come out as
            // 0.
            EXPECT_NEAR(emission.getProbability(state, f, x), std::max(expected, 0.0), 1e-5 * (1.0 + expected))
                << "frame " << f << " state " << state;
        }
    }
}

TEST(MapperKeyPrior, ChordsOutsideTheKeyAreScaledDownAndSpellingDoesNotMatter)
{
    Lumo::ChordDictionary dictionary;
    dictionary.init(Lumo::ChordDictionary::kTriadsSixthsOrSevenths, Lumo::ChordDictionary::kBinary);
    // Linear search by name; a missing name records a failure and returns 0 so the test can go on.
    auto indexOf = [&](const std::string& name) {
        for (int i = 0; i < dictionary.getNumChords(); ++i)
            if (dictionary[i].getName() == name)
                return i;
        ADD_FAILURE() << name;
        return 0;
    };

    // C major at key weight 1: chords outside the key get prior 0.
    const Chromagram2ChordSequenceMapper::Obs2Emission inC(dictionary, 0, 12, kTrebleWeight,
                                                           Key(kPitchClassC, kKeyTypeMajor), 1.0f);
    // Each of these uses only tones of C major.
    for (const char* fits : { "C:maj", "D:min", "E:min", "G:maj", "A:min", "B:dim", "G:7", "B:hdim7", "F:maj7" })
        EXPECT_EQ(inC.getKeyPrior(indexOf(fits)), 1.0f) << fits;
    // Even C:maj6, whose tones all lie in C major, gets 0.
    for (const char* foreign : { "F#:maj", "E:maj", "C:min", "G:maj7", "C:maj6" })
        EXPECT_EQ(inC.getKeyPrior(indexOf(foreign)), 0.0f) << foreign;
    // The no-chord always keeps prior 1.
    EXPECT_EQ(inC.getKeyPrior(dictionary.getIndexOfEmptyChord()), 1.0f);

    // The dictionary spells B flat as A#.
    const Chromagram2ChordSequenceMapper::Obs2Emission inF(dictionary, 0, 12, kTrebleWeight,
                                                           Key(kPitchClassF, kKeyTypeMajor), 0.75f);
    // The prior is found from A#:maj although the key is spelled from F.
    EXPECT_EQ(inF.getKeyPrior(indexOf("A#:maj")), 1.0f);
    EXPECT_EQ(inF.getKeyPrior(indexOf("A#:maj7")), 1.0f);
    // At weight 0.75 a chord outside the key keeps 1 - 0.75 = 0.25; B:maj (B, D#, F#) lies outside
    // F major.
    EXPECT_EQ(inF.getKeyPrior(indexOf("B:maj")), 0.25f);

    const Chromagram2ChordSequenceMapper::Obs2Emission inAMinor(dictionary, 0, 12, kTrebleWeight,
                                                                Key(kPitchClassA, kKeyTypeMinor), 1.0f);
    EXPECT_EQ(inAMinor.getKeyPrior(indexOf("E:min7")), 1.0f);
    // E:7's G# puts it outside A minor here, while E:min7 fits.
    EXPECT_EQ(inAMinor.getKeyPrior(indexOf("E:7")), 0.0f);
}

TEST(MapperKeyPrior, AtWeightOneAChordOutsideTheKeyIsNeverChosen)
{
    const Chord fSharpMajor(kPitchClassFSharp, kChordTypeMajor);
    const auto frames = progression({ { cMajor(), 20 }, { fSharpMajor, 40 }, { cMajor(), 20 } });
    const auto free = decode(frames, LumoIf::kMajorMinor);
    EXPECT_EQ(entryNames(free->result), (std::vector<std::string> { "C:maj", "F#:maj", "C:maj" }));

    // With prior 0 the F# stretch must be named by some other chord.
    const auto inC = decode(frames, LumoIf::kMajorMinor, nullptr, Key(kPitchClassC, kKeyTypeMajor), 1.0f);
    for (const auto& name : entryNames(inC->result))
        EXPECT_NE(name, "F#:maj");
}

TEST(MapperKeyPrior, KeyWithoutRootDecodesWithoutPrior)
{
    const auto frames = progression({ { cMajor(), 20 }, { aMinor(), 20 } }, 0.3f);
    const auto plain = decode(frames, LumoIf::kExtended);
    // A key without a root at weight 0.8 must give exactly the same chords and probabilities as no
    // key at all.
    const auto rootless = decode(frames, LumoIf::kExtended, nullptr, Key(), 0.8f);
    ASSERT_EQ(rootless->result.GetNumEntries(), plain->result.GetNumEntries());
    for (int i = 0; i < plain->result.GetNumEntries(); ++i)
    {
        EXPECT_EQ(rootless->result.GetEntry(i).GetChord(), plain->result.GetEntry(i).GetChord());
        EXPECT_EQ(rootless->result.GetEntry(i).GetProbability(), plain->result.GetEntry(i).GetProbability());
    }
}

// Decodes with a key context instead of a key prior; the Key passed to process is empty at weight
// 0.
std::unique_ptr<Decoded> decodeInKey(const std::vector<ChromaFrame>& frames, int keyIndex,
                                     bool useFrameDescriptions = true)
{
    auto decoded = std::make_unique<Decoded>();
    ChromaSeries series(frames);
    decoded->mapper =
        std::make_unique<Chromagram2ChordSequenceMapper>(series.getNumFrames(), LumoIf::kExtended, nullptr);
    decoded->mapper->setUseFrameDescriptions(useFrameDescriptions);
    // One key from time 0 on. keyIndex follows the major/minor chord order: 0 is C major, 4 E
    // major, 21 = 12 + 9 A minor.
    decoded->mapper->setKeyContext({ { 0.0, keyIndex } }, 0.5f, 0.25f);
    // No beats, so changes may fall on any frame.
    EXPECT_TRUE(decoded->mapper->process(series, 0, 12, kTrebleWeight, nullptr, Key(), 0.0f));
    decoded->mapper->getResult(&decoded->result, false);
    return decoded;
}

TEST(MapperKeyContext, BorrowedChordsThatSoundAreKept)
{
    const Chord bFlatMajor(kPitchClassASharp, kChordTypeMajor);
    const Chord fMinor(kPitchClassF, kChordTypeMinor);
    const Chord eMajor(kPitchClassE, kChordTypeMajor);
    const Chord dMinor(kPitchClassD, kChordTypeMinor);
    struct Case
    {
        std::vector<std::pair<Chord, int>> parts;
        int keyIndex;
    };
    // bVII and iv in C major; the harmonic minor's major V in A minor.
    for (const auto& c : { Case { { { cMajor(), 30 }, { bFlatMajor, 30 }, { fMinor, 30 }, { cMajor(), 30 } }, 0 },
                           Case { { { aMinor(), 30 }, { dMinor, 30 }, { eMajor, 30 }, { aMinor(), 30 } }, 21 } })
    {
        const auto frames = progression(c.parts, 0.2f);
        const auto design = decode(frames, LumoIf::kExtended);
        const auto inKey = decodeInKey(frames, c.keyIndex);
        // Clearly sounding chords outside the key survive: the key context changes nothing here.
        EXPECT_EQ(entryNames(inKey->result), entryNames(design->result));
        EXPECT_EQ(inKey->result.GetNumEntries(), 4);
    }
}

TEST(MapperKeyContext, AnUnclearChordLeansToTheKey)
{
    // E and B with G and G# almost equal: on its own E major by a hair; in C major, E minor.
    ChromaFrame unclear;
    unclear.values[4] = 1.0f;
    unclear.values[11] = 1.0f;
    // G# at 0.55 outweighs G at 0.5 by a little, which is the only difference between E major and
    // E minor.
    unclear.values[8] = 0.55f;
    unclear.values[7] = 0.5f;
    unclear.values[12 + 4] = 1.0f;
    std::vector<ChromaFrame> frames = progression({ { cMajor(), 30 } });
    for (int i = 0; i < 20; ++i)
        frames.push_back(unclear);
    for (const auto& frame : progression({ { cMajor(), 30 } }))
        frames.push_back(frame);
    // Without a key the slightly louder G# wins.
    EXPECT_EQ(entryNames(decode(frames, LumoIf::kExtended)->result),
              (std::vector<std::string> { "C:maj", "E:maj", "C:maj" }));
    // In C major the same frames tip to E minor, the chord that fits the key.
    EXPECT_EQ(entryNames(decodeInKey(frames, 0)->result), (std::vector<std::string> { "C:maj", "E:min", "C:maj" }));
    // In E major the same frames stay E major.
    EXPECT_EQ(entryNames(decodeInKey(frames, 4)->result)[1], "E:maj");
}

TEST(MapperKeyContext, TheShortcutDecodesAsAskingEveryTransition)
{
    const Chord bFlatMajor(kPitchClassASharp, kChordTypeMajor);
    const Chord eMajor(kPitchClassE, kChordTypeMajor);
    for (unsigned seed : { 1u, 2u, 3u })
    {
        const auto frames = progression({ { cMajor(), 25 },
                                          { bFlatMajor, 15 },
                                          { aMinor(), 20 },
                                          { eMajor, 10 },
                                          { fMajor(), 25 },
                                          { gMajor(), 30 } },
                                        0.6f, seed);
        // true uses the per-frame shortcut, false asks every transition; both must give the same
        // names and start times.
        const auto fast = decodeInKey(frames, 0, true);
        const auto plain = decodeInKey(frames, 0, false);
        EXPECT_EQ(entryNames(fast->result), entryNames(plain->result)) << "seed " << seed;
        // Compares only the shorter length; the name comparison above already flags any difference
        // in count.
        for (int i = 0; i < std::min(fast->result.GetNumEntries(), plain->result.GetNumEntries()); ++i)
            EXPECT_EQ(fast->result.GetEntry(i).GetStartTimeInS(), plain->result.GetEntry(i).GetStartTimeInS());
    }
}

TEST(MapperAddedNoteCheck, ASeventhStaysWhereItsNoteSoundsAndIsATriadWhereItIsWeak)
{
    // C major seventh: B sounds all through, as loud as the triad's tones; A minor seventh
    // with its G at a third of them.
    std::vector<ChromaFrame> frames = progression({ { cMajor(), 60 } });
    // B is set equal to C in every C major frame, so it is as loud as the triad's tones.
    for (auto& frame : frames)
        frame.values[11] = frame.values[0];
    const auto aMinorSeventh = progression({ { Chord(kPitchClassA, kChordTypeMinorSeventh), 60 } });
    frames.insert(frames.end(), aMinorSeventh.begin(), aMinorSeventh.end());
    // Without the check both sevenths are named.
    const auto design = entryNames(decode(frames, LumoIf::kExtended)->result);
    ASSERT_EQ(design, (std::vector<std::string> { "C:maj7", "A:min7" }));

    struct Case
    {
        float threshold;
        std::vector<std::string> expected;
    };
    // Equal to the triad's tones passes 0.5 and 1.0; the chord's own tones at equal
    // strength too; a threshold above all that names the triads.
    for (const auto& c : { Case { 0.5f, { "C:maj7", "A:min7" } }, Case { 1.0f, { "C:maj7", "A:min7" } },
                           Case { 1.5f, { "C:maj", "A:min" } } })
    {
        ChromaSeries series(frames);
        Chromagram2ChordSequenceMapper mapper(series.getNumFrames(), LumoIf::kExtended, nullptr);
        // The same frames are decoded three times, with only the threshold changing.
        mapper.setAddedNoteCheck(c.threshold);
        ASSERT_TRUE(mapper.process(series, 0, 12, kTrebleWeight, nullptr, Key(), 0.0f));
        LumoResult result;
        mapper.getResult(&result, false);
        EXPECT_EQ(entryNames(result), c.expected) << c.threshold;
    }
}

TEST(MapperDecoding, FrameBasedProgressionStartsAtFrameTimes)
{
    const auto decoded =
        decode(progression({ { cMajor(), 30 }, { aMinor(), 30 }, { fMajor(), 30 }, { gMajor(), 30 } }, 0.2f),
               LumoIf::kMajorMinor);
    const LumoResult& result = decoded->result;
    ASSERT_EQ(entryNames(result), (std::vector<std::string> { "C:maj", "A:min", "F:maj", "G:maj" }));
    for (int i = 0; i < 4; ++i)
    {
        // Entry i starts at frame 30 * i, at that frame's time stamp.
        EXPECT_FLOAT_EQ(result.GetEntry(i).GetStartTimeInS(), float(30 * i) * 512.0f / 11025.0f);
        EXPECT_GT(result.GetEntry(i).GetProbability(), 0.0f);
    }
}

TEST(MapperDecoding, EveryEntryRanksAllOtherChordsAsAlternatives)
{
    const auto decoded =
        decode(progression({ { cMajor(), 25 }, { aMinor(), 25 }, { gMajor(), 25 } }, 0.4f, 3), LumoIf::kExtended);
    const LumoResult& result = decoded->result;
    const auto& dictionary = decoded->mapper->getDictionary();
    ASSERT_GT(result.GetNumEntries(), 0);
    for (int i = 0; i < result.GetNumEntries(); ++i)
    {
        const auto entry = result.GetEntry(i);
        const auto alternatives = result.GetAlternativeChords(i);
        // Alternatives are every chord but the one chosen.
        ASSERT_EQ(int(alternatives.size()), dictionary.getNumChords() - 1);
        std::set<std::string> names { entry.GetChord().GetName() };
        for (size_t g = 0; g < alternatives.size(); ++g)
        {
            // Alternatives share their entry's start time and come in non-increasing probability.
            EXPECT_EQ(alternatives[g].GetStartTimeInS(), entry.GetStartTimeInS());
            names.insert(alternatives[g].GetChord().GetName());
            if (g > 0)
            {
                EXPECT_GE(alternatives[g - 1].GetProbability(), alternatives[g].GetProbability());
            }
        }
        EXPECT_EQ(int(names.size()), dictionary.getNumChords()) << "every chord exactly once";
        // The chosen chord scores at least as high as the best alternative.
        EXPECT_GE(entry.GetProbability(), alternatives[0].GetProbability());
    }
}

TEST(MapperDecoding, SilenceIsTheNoChordWithAlternativesInExchangeSortOrder)
{
    // Ten silent frames: every half stays zero.
    const auto decoded = decode(std::vector<ChromaFrame>(10), LumoIf::kMajorMinor);
    const LumoResult& result = decoded->result;
    ASSERT_EQ(result.GetNumEntries(), 1);
    EXPECT_EQ(result.GetEntry(0).GetChord().GetName(), "N");
    EXPECT_EQ(result.GetEntry(0).GetProbability(), 1.0f);
    // All other chords score 0. The exchange sort swaps the no-chord (last) with chord 0
    // and leaves equal values alone, so chord 0 ends up last.
    const auto alternatives = result.GetAlternativeChords(0);
    ASSERT_EQ(alternatives.size(), 24u);
    const auto& dictionary = decoded->mapper->getDictionary();
    // Dictionary chords 1 to 23 keep their order in places 0 to 22.
    for (int g = 0; g < 23; ++g)
        EXPECT_EQ(alternatives[size_t(g)].GetChord().GetName(), dictionary[g + 1].getName()) << "place " << g + 1;
    // Chord 0, swapped to the back, is last.
    EXPECT_EQ(alternatives[23].GetChord().GetName(), "C:maj");
    for (const auto& alternative : alternatives)
        EXPECT_EQ(alternative.GetProbability(), 0.0f);
}

TEST(MapperDecoding, BeatSynchronousChangesOnlyOnBeatFrames)
{
    // Chords change at frames 21 and 45; beats fall every 8 frames.
    std::vector<float> beatTimes;
    // Beats on frames 0, 8, ..., 88, twelve in all.
    for (int frame = 0; frame < 90; frame += 8)
        beatTimes.push_back(float(frame) * kFramePeriod);
    const auto beats = makeBeats(beatTimes);
    // Neither change frame, 21 or 45, is a multiple of 8, so the decoded changes must move onto
    // beat frames.
    const auto decoded = decode(progression({ { cMajor(), 21 }, { aMinor(), 24 }, { gMajor(), 45 } }, 0.2f),
                                LumoIf::kMajorMinor, beats.get());
    ASSERT_TRUE(decoded->mapper->isBeatSynchronous());

    EXPECT_EQ(entryNames(decoded->result), (std::vector<std::string> { "C:maj", "A:min", "G:maj" }));
    for (int i = 0; i < decoded->result.GetNumEntries(); ++i)
    {
        const float start = decoded->result.GetEntry(i).GetStartTimeInS();
        EXPECT_TRUE(start == 0.0f || std::find(beatTimes.begin(), beatTimes.end(), start) != beatTimes.end()) << start;
    }
    Vector<int> path;
    // The path holds one state per frame.
    ASSERT_TRUE(decoded->mapper->getDecoder().getPath(path));
    for (int frame = 1; frame < path.size(); ++frame)
        if (path[frame] != path[frame - 1])
        {
            // Every chord change falls on a frame that is a multiple of 8.
            EXPECT_EQ(frame % 8, 0) << "change at frame " << frame;
        }
}

TEST(MapperDecoding, BeatResultWithoutBeatsDecodesFrameByFrame)
{
    const auto frames = progression({ { cMajor(), 30 }, { aMinor(), 30 }, { fMajor(), 30 } }, 0.2f);
    // A beat result with no beats gives no grid, so decoding runs frame by frame.
    const auto noBeats = makeBeats({});
    const auto withEmptyGrid = decode(frames, LumoIf::kMajorMinor, noBeats.get());
    const auto withoutGrid = decode(frames, LumoIf::kMajorMinor);
    EXPECT_FALSE(withEmptyGrid->mapper->isBeatSynchronous());
    EXPECT_EQ(entryNames(withEmptyGrid->result), (std::vector<std::string> { "C:maj", "A:min", "F:maj" }));
    EXPECT_EQ(entryNames(withEmptyGrid->result), entryNames(withoutGrid->result));
}

TEST(MapperDecoding, BeatsBeforeTheStartAndAfterTheEndAreIgnored)
{
    // Beats at negative times and far after the last frame map outside the frames.
    std::vector<float> beatTimes { -3.0f, -1.0f, -0.02f };
    // Beats on frames 0, 10, ..., 50.
    for (int frame = 0; frame < 60; frame += 10)
        beatTimes.push_back(float(frame) * kFramePeriod);
    // 100 s lies far past the last of the 60 frames, at about 2.8 s.
    beatTimes.push_back(100.0f);
    const auto beats = makeBeats(beatTimes);
    const auto decoded =
        decode(progression({ { cMajor(), 30 }, { aMinor(), 30 } }, 0.1f), LumoIf::kMajorMinor, beats.get());
    EXPECT_EQ(entryNames(decoded->result), (std::vector<std::string> { "C:maj", "A:min" }));
    // A minor starts on its own frame 30, which also carries a beat.
    EXPECT_FLOAT_EQ(decoded->result.GetEntry(1).GetStartTimeInS(), 30.0f * kFramePeriod);
}

TEST(MapperDecoding, OneFrameWithBeatsGivesOneEntryAtZero)
{
    const auto beats = makeBeats({ 0.0f, 0.5f, 1.0f });
    // Beats at 0.5 s and 1.0 s fall far after the single frame.
    const auto decoded = decode(progression({ { gMajor(), 1 } }), LumoIf::kMajorMinor, beats.get());
    ASSERT_EQ(decoded->result.GetNumEntries(), 1);
    EXPECT_EQ(decoded->result.GetEntry(0).GetChord().GetName(), "G:maj");
    EXPECT_EQ(decoded->result.GetEntry(0).GetStartTimeInS(), 0.0f);
}

TEST(MapperMerge, ChordsSharingRootThirdAndFifthBecomeOneSegment)
{
    // One frame is enough: the mapper is used only for its dictionary and mergeSegments.
    Chromagram2ChordSequenceMapper mapper(1, LumoIf::kExtended, nullptr);
    // Extended-dictionary indices: maj7 is type 4 (48 = 12 * 4), maj6 is type 9 (108), and the
    // no-chord comes last at 132.
    const int cMaj = 0, aMin = 12 + 9, cMaj7 = 48, cMaj6 = 9 * 12, none = 132;
    ASSERT_EQ(mapper.getDictionary()[cMaj7].getName(), "C:maj7");
    ASSERT_EQ(mapper.getDictionary()[cMaj6].getName(), "C:maj6");

    // Segments are {start frame, number of frames, state}. C and C:maj7 share root, third and
    // fifth, so they join into 14 frames named C:maj, which held 10 frames against 4.
    auto merged = mapper.mergeSegments({ { 0, 10, cMaj }, { 10, 4, cMaj7 }, { 14, 8, aMin } });
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].iStartFrame, 0);
    EXPECT_EQ(merged[0].iNumFrames, 14);
    EXPECT_EQ(merged[0].iState, cMaj);
    EXPECT_EQ(merged[1].iStartFrame, 14);
    EXPECT_EQ(merged[1].iState, aMin);

    // The longest chord names the run; the no-chord joins nothing.
    merged =
        mapper.mergeSegments({ { 0, 4, cMaj }, { 4, 6, cMaj7 }, { 10, 2, cMaj6 }, { 12, 5, none }, { 17, 3, cMaj } });
    // 4 + 6 + 2 frames join into 12 named C:maj7, the longest; the no-chord breaks the run, so the
    // last C stays apart.
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].iNumFrames, 12);
    EXPECT_EQ(merged[0].iState, cMaj7);
    EXPECT_EQ(merged[1].iState, none);
    EXPECT_EQ(merged[2].iStartFrame, 17);
}

TEST(MapperResult, FillsOnlyLumoResults)
{
    struct ForeignResult : LumoResultIf
    {
        int GetNumEntries() const override { return 0; }
        ChordSequenceElement GetEntry(int) const override { return {}; }
        std::vector<ChordSequenceElement> GetAlternativeChords(int) const override { return {}; }
    };
    ChromaSeries series(progression({ { cMajor(), 5 } }));
    Chromagram2ChordSequenceMapper mapper(series.getNumFrames(), LumoIf::kMajorMinor, nullptr);
    ASSERT_TRUE(mapper.process(series, 0, 12, kTrebleWeight, nullptr, Key(), 0.0f));
    ForeignResult foreign;
    // getResult is given a result of another type and then null; neither may keep the real result
    // below from being filled.
    mapper.getResult(&foreign, false);
    mapper.getResult(nullptr, false);
    LumoResult result;
    mapper.getResult(&result, false);
    // Five frames of C major give one entry.
    EXPECT_EQ(result.GetNumEntries(), 1);
}

// The decoder's per-frame shortcut must reproduce asking every transition, bit for bit.
TEST(MapperDecoding, ShortcutMatchesThePlainEvaluationBitForBit)
{
    // Root positions together with a seventh and a minor seventh, so the extended dictionary is
    // needed.
    const Chord chords[] = { cMajor(),
                             aMinor(),
                             fMajor(),
                             gMajor(),
                             Chord(kPitchClassE, kChordTypeSeventh),
                             Chord(kPitchClassD, kChordTypeMinorSeventh) };
    std::vector<std::pair<Chord, int>> parts;
    // Lengths 6 + (i * 7) % 11 range from 6 to 16 frames: 6, 13, 9, 16, ...
    for (int i = 0; i < 24; ++i)
        parts.push_back({ chords[i % 6], 6 + (i * 7) % 11 });
    auto frames = progression(parts, 0.3f, 11);
    // Five silent frames go in at frame 40.
    frames.insert(frames.begin() + 40, 5, ChromaFrame()); // a stretch of silence
    std::vector<float> beatTimes;
    // Beats every 7 frames from frame 2, so they do not line up with chord changes.
    for (int frame = 2; frame < int(frames.size()); frame += 7)
        beatTimes.push_back(float(frame) * kFramePeriod);
    const auto beats = makeBeats(beatTimes);

    // Each comparison runs once without a grid and once with the beat grid.
    for (const CkaDENZResultIf* grid :
         { static_cast<const CkaDENZResultIf*>(nullptr), static_cast<const CkaDENZResultIf*>(beats.get()) })
    {
        // A D minor key prior at weight 0.3 also acts on the scores; the last argument switches
        // the shortcut.
        const auto fast = decode(frames, LumoIf::kExtended, grid, Key(kPitchClassD, kKeyTypeMinor), 0.3f, true);
        const auto plain = decode(frames, LumoIf::kExtended, grid, Key(kPitchClassD, kKeyTypeMinor), 0.3f, false);

        // 133 states of the extended dictionary.
        const int numFrames = int(frames.size()), numStates = 133;
        // One row of numStates floats per frame, which getProbabilityMatrix writes through the row
        // pointers.
        std::vector<float> fastRows(size_t(numFrames * numStates)), plainRows(fastRows.size());
        std::vector<float*> fastPointers, plainPointers;
        for (int f = 0; f < numFrames; ++f)
        {
            fastPointers.push_back(fastRows.data() + f * numStates);
            plainPointers.push_back(plainRows.data() + f * numStates);
        }
        fast->mapper->getProbabilityMatrix(fastPointers.data());
        plain->mapper->getProbabilityMatrix(plainPointers.data());
        // memcmp compares raw bits, so even a difference in the last bit fails.
        EXPECT_EQ(std::memcmp(fastRows.data(), plainRows.data(), fastRows.size() * sizeof(float)), 0);

        ASSERT_EQ(fast->result.GetNumEntries(), plain->result.GetNumEntries());
        EXPECT_GT(fast->result.GetNumEntries(), 5);
        for (int i = 0; i < fast->result.GetNumEntries(); ++i)
        {
            const auto a = fast->result.GetEntry(i), b = plain->result.GetEntry(i);
            EXPECT_EQ(a.GetChord(), b.GetChord());
            EXPECT_EQ(a.GetStartTimeInS(), b.GetStartTimeInS());
            EXPECT_EQ(a.GetProbability(), b.GetProbability());
            const auto altA = fast->result.GetAlternativeChords(i), altB = plain->result.GetAlternativeChords(i);
            ASSERT_EQ(altA.size(), altB.size());
            for (size_t g = 0; g < altA.size(); ++g)
            {
                EXPECT_EQ(altA[g].GetChord(), altB[g].GetChord());
                EXPECT_EQ(altA[g].GetProbability(), altB[g].GetProbability());
            }
        }
    }
}

TEST(MapperDecoding, TiedChordsFollowTheFindMaxAndExchangeSortRules)
{
    // The four diminished sevenths on C, D#, F# and A share their tones; without bass
    // they score the same in every frame. The decoder's ties go to the later state
    // (A:dim7), while the exchange sort puts the first of them (C:dim7) first, so C:dim7
    // takes A:dim7's place among the alternatives.
    ChromaFrame frame;
    // The four tones at 0.25 each.
    for (int chroma : { 0, 3, 6, 9 })
        frame.values[chroma] = 0.25f;
    // The C in the bass would favour C:dim7 if the bass counted.
    frame.values[12] = 1.0f;
    ChromaSeries series(std::vector<ChromaFrame>(30, frame));
    Chromagram2ChordSequenceMapper mapper(series.getNumFrames(), LumoIf::kExtended, nullptr);
    // Treble weight 1 leaves the bass out, so the four chords tie in every frame.
    ASSERT_TRUE(mapper.process(series, 0, 12, 1.0f, nullptr, Key(), 0.0f));
    LumoResult result;
    mapper.getResult(&result, false);

    ASSERT_EQ(result.GetNumEntries(), 1);
    const auto entry = result.GetEntry(0);
    EXPECT_EQ(entry.GetChord().GetName(), "A:dim7");
    const auto alternatives = result.GetAlternativeChords(0);
    ASSERT_EQ(alternatives.size(), 132u);
    EXPECT_EQ(alternatives[0].GetChord().GetName(), "D#:dim7");
    EXPECT_EQ(alternatives[1].GetChord().GetName(), "F#:dim7");
    EXPECT_EQ(alternatives[2].GetChord().GetName(), "C:dim7");
    // The three alternatives tie exactly with the chosen chord; the next one scores lower.
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(alternatives[size_t(g)].GetProbability(), entry.GetProbability());
    EXPECT_LT(alternatives[3].GetProbability(), entry.GetProbability());
}

TEST(MapperDecoding, TimeStampsThatDoNotAdvanceAndUnusableBeatTimesAreSurvived)
{
    // A loaded data chunk may carry any time stamps; the frame period then falls back to
    // the nominal hop, and a beat time that is not a number maps to no frame.
    const auto frames = progression({ { cMajor(), 20 }, { aMinor(), 20 } });
    CTimeSeries<float> series;
    // Every time stamp is 0, so the times do not advance.
    series.init(int(frames.size()) + 1, 24, 1);
    for (const auto& frame : frames)
        series.append(frame.values, 0.0f);
    // NaN maps to no frame, and 1e30 lies past the end; the usable beats sit on frames 0, 10 and
    // 20.
    const auto beats = makeBeats({ std::nanf(""), 0.0f, 10.0f * kFramePeriod, 20.0f * kFramePeriod, 1e30f });
    Chromagram2ChordSequenceMapper mapper(series.getNumFrames(), LumoIf::kMajorMinor, nullptr);
    ASSERT_TRUE(mapper.process(series, 0, 12, kTrebleWeight, beats.get(), Key(), 0.0f));
    LumoResult result;
    mapper.getResult(&result, false);
    EXPECT_EQ(entryNames(result), (std::vector<std::string> { "C:maj", "A:min" }));
    // The start time comes from the nominal period, frame 20, not from the time stamps, which are
    // all 0.
    EXPECT_FLOAT_EQ(result.GetEntry(1).GetStartTimeInS(), 20.0f * kFramePeriod);
}

// The alternatives' order is the exchange sort's, also where values tie or are NaN.
TEST(MapperResult, AlternativesSortAgreesWithTheExchangeSort)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round)
    {
        // Sizes from 1 to 400.
        const int size = 1 + int(random() % 400);
        const int kind = round % 3; // distinct values, a few repeated values, a NaN among them
        std::vector<float> values(static_cast<size_t>(size));
        for (auto& value : values)
            value = kind == 1 ? float(random() % 4) * 0.25f : float(random() % 1000000) * 1e-6f;
        if (kind == 2)
            values[random() % values.size()] = std::nanf("");

        std::vector<float> expectedValues = values;
        std::vector<int> expectedPlaces(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            expectedPlaces[i] = int(i);
        // Reference exchange sort: it swaps only when a later value is strictly larger, so equal
        // values keep their order, and a NaN, for which every comparison is false, is never moved.
        for (size_t j = 0; j < expectedValues.size(); ++j)
            for (size_t k = j + 1; k < expectedValues.size(); ++k)
                if (expectedValues[j] < expectedValues[k])
                {
                    std::swap(expectedValues[j], expectedValues[k]);
                    std::swap(expectedPlaces[j], expectedPlaces[k]);
                }

        std::vector<int> places(values.size()), scratch;
        for (size_t i = 0; i < values.size(); ++i)
            places[i] = int(i);
        // Sorts values and places together; scratch starts empty.
        Chromagram2ChordSequenceMapper::sortDescending(values, places, scratch);
        ASSERT_EQ(places, expectedPlaces) << "round " << round;
        // NaN never equals itself, so NaN positions are matched with isnan.
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(values[i] == expectedValues[i] || (std::isnan(values[i]) && std::isnan(expectedValues[i])));
    }
}

// A minor, then two bars of C major with a loud B on the given beats, then F major; a beat
// every 11 frames. Answers the chords named without and with the added-note check.
std::pair<std::vector<std::string>, std::vector<std::string>> melodyOverCMajor(const std::vector<int>& beatsWithB,
                                                                               float level)
{
    // 88 frames of C major are eight beats of 11 frames, two bars of four.
    std::vector<ChromaFrame> frames = progression({ { aMinor(), 44 }, { cMajor(), 88 }, { fMajor(), 44 } });
    // (f - 44) / 11 is the beat within the C major part, 0 to 7; on the listed beats, B is set to
    // level times C's value.
    for (int f = 44; f < 132; ++f)
        if (std::find(beatsWithB.begin(), beatsWithB.end(), (f - 44) / 11) != beatsWithB.end())
            frames[size_t(f)].values[11] = level * frames[size_t(f)].values[0];
    std::vector<float> beatTimes;
    // Sixteen beats over the 176 frames.
    for (int b = 0; b * 11 < 176; ++b)
        beatTimes.push_back(float(b * 11) * kFramePeriod);
    const auto beats = makeBeats(beatTimes);
    ChromaSeries series(frames);
    Chromagram2ChordSequenceMapper mapper(series.getNumFrames(), LumoIf::kExtended, nullptr);
    // The checked decode uses threshold 0.5.
    mapper.setAddedNoteCheck(0.5f);
    EXPECT_TRUE(mapper.process(series, 0, 12, kTrebleWeight, beats.get(), Key(), 0.0f));
    LumoResult result;
    mapper.getResult(&result, false);
    // The first list is decoded with the same grid but no added-note check; the second with the
    // check.
    return { entryNames(decode(frames, LumoIf::kExtended, beats.get())->result), entryNames(result) };
}

TEST(MapperAddedNoteCheck, AMelodyNoteOnFewOfTheChordsBeatsIsNoSeventh)
{
    struct Case
    {
        std::vector<int> beatsWithB;
        std::string checked;
    };
    // Three times 3x as loud as the triad's tones makes the mean pass; on 3 of 8 beats the
    // B is a melody's, on 4 of 8 it sounds through half the chord.
    for (const auto& c :
         { Case { { 1, 4, 7 }, "C:maj" }, Case { { 0, 3, 6 }, "C:maj" }, Case { { 1, 3, 5, 7 }, "C:maj7" } })
    {
        // Level 3 makes B three times C's value on the listed beats.
        const auto [plain, checked] = melodyOverCMajor(c.beatsWithB, 3.0f);
        // Without the check, every case names C:maj7.
        ASSERT_EQ(plain, (std::vector<std::string> { "A:min", "C:maj7", "F:maj" })) << c.beatsWithB[0];
        EXPECT_EQ(checked, (std::vector<std::string> { "A:min", c.checked, "F:maj" })) << c.beatsWithB[0];
    }
}

TEST(MapperInversionCheck, AnInversionIsNamedOnlyWhereItsBassLeadsClearly)
{
    struct Case
    {
        float rootInBass; // against the E at 1
        std::string checked;
    };
    for (const auto& c : { Case { 0.0f, "C:maj/3" }, Case { 0.5f, "C:maj/3" }, Case { 0.7f, "C:maj" } })
    {
        ChromaFrame frame = chordFrame(cMajor());
        for (int i = 12; i < 24; ++i)
            frame.values[i] = 0.0f;
        // E and C in the bass sum to 1: at 0.5 E is 2/3 and C 1/3; at 0.7 they are about 0.588 and
        // 0.412.
        frame.values[12 + 4] = 1.0f / (1.0f + c.rootInBass);
        frame.values[12 + 0] = c.rootInBass / (1.0f + c.rootInBass);
        std::vector<ChromaFrame> frames = progression({ { aMinor(), 40 } });
        frames.insert(frames.end(), 40, frame);
        const auto after = progression({ { fMajor(), 40 } });
        frames.insert(frames.end(), after.begin(), after.end());

        // Without the check, every case names the inversion.
        ASSERT_EQ(entryNames(decode(frames, LumoIf::kExtendedWithInversions)->result),
                  (std::vector<std::string> { "A:min", "C:maj/3", "F:maj" }))
            << c.rootInBass;
        ChromaSeries series(frames);
        Chromagram2ChordSequenceMapper mapper(series.getNumFrames(), LumoIf::kExtendedWithInversions, nullptr);
        // E leads C by 1 / rootInBass: 2 at 0.5 and about 1.43 at 0.7, and the threshold 1.5 falls
        // between these.
        mapper.setInversionCheck(1.5f);
        ASSERT_TRUE(mapper.process(series, 0, 12, kTrebleWeight, nullptr, Key(), 0.0f));
        LumoResult result;
        mapper.getResult(&result, false);
        EXPECT_EQ(entryNames(result), (std::vector<std::string> { "A:min", c.checked, "F:maj" })) << c.rootInBass;
    }
}
