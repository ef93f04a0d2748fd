#include "chord_engine/Chromagram2ChordSequenceMapper.h"

#include "chord_engine/LumoGlobalsImpl.h"
#include "chord_engine/LumoResult.h"
#include "dsp/tezTargetClones.h"
#include "music_theory/AllChordTypes.h"
#include "music_theory/Exception.h"
#include "music_theory/ScaleDegree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mt = mireo::MusicTheory;

namespace
{
const int kObservationSize = 24;
const int kNumChroma = 12;
const float kSelfTransitionWeight = 23.29f;
const float kNoChordFactor = 0.7f;
// Prior of an inverted chord against its root position: slightly lower, so that equal
// evidence (C:maj6 and A:min7/b3 are the same four notes over C) names the root position,
// and inversions are not heard in root-position music. Tuned with the value below on a
// set of 48 rendered songs.
const float kInversionLikelihood = 0.97f;
// With inversions, how much of the bass note's harmonics is taken out of the treble: a bass
// E sounds B and G# above it, and C major over E would otherwise be heard as E minor.
// More finds more inversions but costs root positions.
const float kBassHarmonicRemoval = 0.1f;
// Upper harmonics of a bass note folded into the treble chroma: the third harmonic (a
// fifth above) and the fifth (a major third above), with their weights. Octaves are left
// out since every chord over that bass holds them alike.
const int kNumBassHarmonics = 2;
const int kBassHarmonicSemitones[kNumBassHarmonics] = { 7, 4 };
const float kBassHarmonicWeights[kNumBassHarmonics] = { 1.0f, 0.5f };
const float kSmallestKeyWeight = 1e-4f;
// Without beats, the added-note check looks at pieces of about half a second.
const int kAddedNotePieceFrames = 11;
// Eight states side by side; each lane does the scalar steps of its own state, so the
// sums are the same to the bit as state by state.
typedef float Lanes __attribute__((vector_size(32)));
const int kLanesPerBlock = 2;
const int kDotBlock = 8 * kLanesPerBlock;

// Each state's treble and bass template against the frame (templates are chroma x
// states), in chroma order; a block of states at a time keeps its sums in registers.
// Scoring every state is most of a decode: built for AVX2 too.
TEZ_AVX2_CLONES void sumTemplateDots(const float* treble, const float* bass, const float* trebleTemplates,
                                     const float* bassTemplates, int numStates, float* __restrict trebleDots,
                                     float* __restrict bassDots)
{
    int first = 0;
    for (; first + kDotBlock <= numStates; first += kDotBlock)
    {
        Lanes trebleSums[kLanesPerBlock];
        Lanes bassSums[kLanesPerBlock];
        for (int v = 0; v < kLanesPerBlock; ++v)
        {
            trebleSums[v] = Lanes {};
            bassSums[v] = Lanes {};
        }
        for (int i = 0; i < kNumChroma; ++i)
        {
            Lanes t;
            Lanes b;
            for (int k = 0; k < 8; ++k)
            {
                t[k] = treble[i];
                b[k] = bass[i];
            }
            const float* trebleRow = trebleTemplates + i * numStates + first;
            const float* bassRow = bassTemplates + i * numStates + first;
            for (int v = 0; v < kLanesPerBlock; ++v)
            {
                Lanes trebleValues;
                Lanes bassValues;
                std::memcpy(&trebleValues, trebleRow + 8 * v, sizeof trebleValues);
                std::memcpy(&bassValues, bassRow + 8 * v, sizeof bassValues);
                trebleSums[v] += t * trebleValues;
                bassSums[v] += b * bassValues;
            }
        }
        for (int v = 0; v < kLanesPerBlock; ++v)
        {
            std::memcpy(trebleDots + first + 8 * v, &trebleSums[v], sizeof trebleSums[v]);
            std::memcpy(bassDots + first + 8 * v, &bassSums[v], sizeof bassSums[v]);
        }
    }
    for (int state = first; state < numStates; ++state)
    {
        float trebleSum = 0.0f;
        float bassSum = 0.0f;
        for (int i = 0; i < kNumChroma; ++i)
        {
            trebleSum += treble[i] * trebleTemplates[i * numStates + state];
            bassSum += bass[i] * bassTemplates[i * numStates + state];
        }
        trebleDots[state] = trebleSum;
        bassDots[state] = bassSum;
    }
}

// Per state: the treble dot less what the cleaning took out at the two harmonics, both
// parts over the state's norm, times likelihood and no-chord factor (and key prior when
// given), never below 0. Subtracting +0 leaves a value as it is, so uncleaned states take
// the same steps.
TEZ_AVX2_CLONES void scoreCleanedStates(int numStates, const float* __restrict trebleDots,
                                        const float* __restrict bassDots, const float* __restrict firstRemoved,
                                        const float* __restrict firstTemplateValues,
                                        const float* __restrict secondRemoved,
                                        const float* __restrict secondTemplateValues, const float* __restrict norms,
                                        float trebleWeight, float bassWeight, const float* __restrict likelihoods,
                                        const float* __restrict noChordFactors, const float* __restrict prior,
                                        float* __restrict out)
{
    for (int state = 0; state < numStates; ++state)
    {
        float trebleDot = trebleDots[state];
        trebleDot -= firstRemoved[state] * firstTemplateValues[state];
        trebleDot -= secondRemoved[state] * secondTemplateValues[state];
        const float norm = norms[state];
        float value = (trebleDot * trebleWeight / norm + bassDots[state] * bassWeight / norm) * likelihoods[state];
        value *= noChordFactors[state];
        out[state] = value;
    }
    if (prior != nullptr)
        for (int state = 0; state < numStates; ++state)
            out[state] = out[state] * prior[state];
    for (int state = 0; state < numStates; ++state)
        out[state] = out[state] > 0.0f ? out[state] : 0.0f;
}

// Frame period of the chroma series: a hop of 512 samples at 11025 Hz.
const float kNominalFramePeriodInS = 512.0f / 11025.0f;

// Whether the chord's tones are, position by position, the first tones of one of the key's
// diatonic seventh chords. Compared by chroma: the public side spells only sharps, so the
// dictionary's A#:maj has to count as the Bb chord of F major.
bool fitsADegreeOf(const mt::Chord& chord, const std::vector<mt::Chord>& tetrads)
{
    const int numTones = chord.getNumPitchClasses();
    if (numTones < 1)
        return false;
    for (const mt::Chord& tetrad : tetrads)
    {
        if (numTones > tetrad.getNumPitchClasses())
            continue;
        bool fits = true;
        for (int i = 0; i < numTones && fits; ++i)
            fits = chord.getPitchClass(i).isEnharmonicEquivalentOf(tetrad.getPitchClass(i));
        if (fits)
            return true;
    }
    return false;
}

bool isNoChordType(const mt::Chord& chord)
{
    return chord.getChordType().getShorthand() == mt::ChordType::none.getShorthand();
}
} // namespace

// ---- Obs2Emission -------------------------------------------------------------------

Chromagram2ChordSequenceMapper::Obs2Emission::Obs2Emission(const Lumo::ChordDictionary& dictionary, int trebleOffset,
                                                           int bassOffset, float trebleWeight,
                                                           const LumoGlobals::Key& key, float keyWeight,
                                                           float bassHarmonicRemoval)
    : m_pDictionary(&dictionary), m_iTrebleOffset(trebleOffset), m_iBassOffset(bassOffset),
      m_fTrebleWeight(trebleWeight), m_Key(key), m_fKeyWeight(keyWeight), m_KeyPrior(dictionary.getNumChords()),
      m_TrebleTemplates(kNumChroma * dictionary.getNumChords()),
      m_BassTemplates(kNumChroma * dictionary.getNumChords()), m_Likelihoods(dictionary.getNumChords()),
      m_NoChordFactors(dictionary.getNumChords()), m_TrebleDots(dictionary.getNumChords()),
      m_BassDots(dictionary.getNumChords()), m_FrameEmissions(dictionary.getNumChords()),
      m_fBassHarmonicRemoval(bassHarmonicRemoval), m_BassChromaOrUncleaned(dictionary.getNumChords()),
      m_FirstHarmonicTemplateValues(dictionary.getNumChords()),
      m_SecondHarmonicTemplateValues(dictionary.getNumChords()), m_FirstRemoved(dictionary.getNumChords()),
      m_SecondRemoved(dictionary.getNumChords()), m_StateNorms(dictionary.getNumChords())
{
    const int numStates = dictionary.getNumChords();
    for (int state = 0; state < numStates; ++state)
    {
        for (int i = 0; i < kNumChroma; ++i)
        {
            m_TrebleTemplates[i * numStates + state] = dictionary[state].getTrebleTemplate()[i];
            m_BassTemplates[i * numStates + state] = dictionary[state].getBassTemplate()[i];
        }
        m_Likelihoods[state] = dictionary[state].getLikelihood();
        m_NoChordFactors[state] = state == dictionary.getIndexOfEmptyChord() ? kNoChordFactor : 1.0f;

        // Only inverted chords are scored against the cleaned treble: a root position's
        // own bass harmonics are its fifth and third, and taking them out would favour
        // chords without them (C augmented over C major).
        const Lumo::Chord& chord = dictionary[state];
        const bool inverted = chord.getBassSemitones() != 0 && chord.getRoot() != mt::PitchClass::none;
        const int bass = inverted ? (chord.getRoot().getChromaIndex() + chord.getBassSemitones()) % kNumChroma : -1;
        m_BassChromaOrUncleaned[state] = bass >= 0 ? bass : kNumChroma;
        m_FirstHarmonicTemplateValues[state] =
            bass >= 0 ? chord.getTrebleTemplate()[(bass + kBassHarmonicSemitones[0]) % kNumChroma] : 0.0f;
        m_SecondHarmonicTemplateValues[state] =
            bass >= 0 ? chord.getTrebleTemplate()[(bass + kBassHarmonicSemitones[1]) % kNumChroma] : 0.0f;
    }

    m_KeyPrior.fill(1.0f);
    if (! (keyWeight > kSmallestKeyWeight))
        return;

    // A key without a root has no degrees: decode without a key prior.
    const mt::Key& musicKey = key.GetImpl().GetMusicTheoryKey();
    if (musicKey.getRoot() == mt::PitchClass::none)
        return;

    std::vector<mt::Chord> tetrads;
    for (int degree = 1; degree <= mt::ScaleDegree::iNumDegreesPerOctave; ++degree)
    {
        try
        {
            tetrads.push_back(musicKey.getTetradAt(mt::ScaleDegree(degree)));
        }
        catch (const mt::Exception&)
        {
            // A degree whose stacked thirds form no catalogue chord fits no chord.
        }
    }

    for (int d = 0; d < dictionary.getNumChords(); ++d)
        if (d != dictionary.getIndexOfEmptyChord() && dictionary[d].getNumPitchClasses() >= 1
            && ! fitsADegreeOf(dictionary[d], tetrads))
            m_KeyPrior[d] = 1.0f - keyWeight;
}

void Chromagram2ChordSequenceMapper::Obs2Emission::analyseFrame(int frame, const Vector<float>& observation)
{
    m_iAnalysedFrame = frame;
    const int numStates = m_pDictionary->getNumChords();
    float* emissions = m_FrameEmissions.data();

    float sum = 0.0f;
    for (int i = 0; i < observation.size(); ++i)
        sum += observation[i];
    const float* treble = observation.data() + m_iTrebleOffset;
    const float* bass = observation.data() + m_iBassOffset;
    float trebleSum = 0.0f;
    double sumOfSquares = 0.0;
    for (int i = 0; i < kNumChroma; ++i)
    {
        trebleSum += treble[i];
        sumOfSquares += static_cast<double>(treble[i] * treble[i]);
    }

    // Without treble there is no norm to divide by: such a frame counts as silence.
    if (sum == 0.0f || trebleSum == 0.0f)
    {
        for (int state = 0; state < numStates; ++state)
            emissions[state] = 0.0f;
        const int noChord = m_pDictionary->getIndexOfEmptyChord();
        if (noChord >= 0)
            emissions[noChord] = 1.0f;
        return;
    }

    const float trebleNorm = static_cast<float>(std::sqrt(sumOfSquares));
    float* __restrict trebleDots = m_TrebleDots.data();
    float* __restrict bassDots = m_BassDots.data();
    sumTemplateDots(treble, bass, m_TrebleTemplates.data(), m_BassTemplates.data(), numStates, trebleDots, bassDots);

    if (m_fBassHarmonicRemoval > 0.0f)
    {
        scoreAgainstTrebleWithoutBassHarmonics(treble, bass, sumOfSquares);
        return;
    }

    // Both parts are divided by the treble norm.
    const float trebleWeight = m_fTrebleWeight;
    const float bassWeight = 1.0f - trebleWeight;
    const float* __restrict likelihoods = m_Likelihoods.data();
    const float* __restrict noChordFactors = m_NoChordFactors.data();
    const float* __restrict trebleDotValues = trebleDots;
    const float* __restrict bassDotValues = bassDots;
    float* __restrict out = emissions;
    for (int state = 0; state < numStates; ++state)
    {
        const float p =
            (trebleDotValues[state] * trebleWeight / trebleNorm + bassDotValues[state] * bassWeight / trebleNorm)
            * likelihoods[state];
        out[state] = p * noChordFactors[state];
    }
    if (m_fKeyWeight > kSmallestKeyWeight)
    {
        const float* __restrict prior = m_KeyPrior.data();
        for (int state = 0; state < numStates; ++state)
            out[state] = out[state] * prior[state];
    }
}

void Chromagram2ChordSequenceMapper::Obs2Emission::scoreAgainstTrebleWithoutBassHarmonics(const float* treble,
                                                                                          const float* bass,
                                                                                          double sumOfSquares)
{
    // For a bass note p the cleaned treble is t less a b[p] w at each harmonic of p, never
    // below 0. Only those few values differ from t, so each chord's dot product and each
    // bass note's norm follow from the uncleaned ones.
    float removed[kNumChroma][kNumBassHarmonics];
    float norms[kNumChroma];
    for (int p = 0; p < kNumChroma; ++p)
    {
        double squares = sumOfSquares;
        for (int h = 0; h < kNumBassHarmonics; ++h)
        {
            const float value = treble[(p + kBassHarmonicSemitones[h]) % kNumChroma];
            const float cleaned = std::fmax(0.0f, value - m_fBassHarmonicRemoval * kBassHarmonicWeights[h] * bass[p]);
            removed[p][h] = value - cleaned;
            squares += static_cast<double>(cleaned * cleaned) - static_cast<double>(value * value);
        }
        norms[p] = static_cast<float>(std::sqrt(std::fmax(squares, 0.0)));
    }
    const float uncleanedNorm = static_cast<float>(std::sqrt(sumOfSquares));

    // Chroma kNumChroma stands for the treble as it is (root positions, and bass notes
    // whose cleaned treble is silent): nothing removed, the uncleaned norm.
    float removedFirst[kNumChroma + 1];
    float removedSecond[kNumChroma + 1];
    float divisors[kNumChroma + 1];
    static_assert(kNumBassHarmonics == 2, "one table per harmonic");
    for (int p = 0; p < kNumChroma; ++p)
    {
        const bool cleaned = norms[p] > 0.0f;
        removedFirst[p] = cleaned ? removed[p][0] : 0.0f;
        removedSecond[p] = cleaned ? removed[p][1] : 0.0f;
        divisors[p] = cleaned ? norms[p] : uncleanedNorm;
    }
    removedFirst[kNumChroma] = 0.0f;
    removedSecond[kNumChroma] = 0.0f;
    divisors[kNumChroma] = uncleanedNorm;

    // Each state's share of those, so that the scoring runs over the states without branches.
    const int numStates = m_pDictionary->getNumChords();
    const int* __restrict bassChroma = m_BassChromaOrUncleaned.data();
    float* __restrict firstRemoved = m_FirstRemoved.data();
    float* __restrict secondRemoved = m_SecondRemoved.data();
    float* __restrict stateNorms = m_StateNorms.data();
    for (int state = 0; state < numStates; ++state)
    {
        const int p = bassChroma[state];
        firstRemoved[state] = removedFirst[p];
        secondRemoved[state] = removedSecond[p];
        stateNorms[state] = divisors[p];
    }

    const float* prior = m_fKeyWeight > kSmallestKeyWeight ? m_KeyPrior.data() : nullptr;
    scoreCleanedStates(numStates, m_TrebleDots.data(), m_BassDots.data(), firstRemoved,
                       m_FirstHarmonicTemplateValues.data(), secondRemoved, m_SecondHarmonicTemplateValues.data(),
                       stateNorms, m_fTrebleWeight, 1.0f - m_fTrebleWeight, m_Likelihoods.data(),
                       m_NoChordFactors.data(), prior, m_FrameEmissions.data());
}

float Chromagram2ChordSequenceMapper::Obs2Emission::getProbability(int state, int frame,
                                                                   const Vector<float>& observation)
{
    if (frame != m_iAnalysedFrame)
        analyseFrame(frame, observation);
    return m_FrameEmissions[state];
}

void Chromagram2ChordSequenceMapper::Obs2Emission::getProbabilities(int frame, const Vector<float>& observation,
                                                                    float* out)
{
    if (frame != m_iAnalysedFrame)
        analyseFrame(frame, observation);
    std::memcpy(out, m_FrameEmissions.data(), sizeof(float) * static_cast<size_t>(m_FrameEmissions.size()));
}

// ---- StateTransition ----------------------------------------------------------------

Chromagram2ChordSequenceMapper::StateTransition::StateTransition(int numStates, const Vector<int>& beatToFrame)
    : m_iNumStates(numStates), m_pBeatToFrame(&beatToFrame)
{
    m_Matrix.initialize(numStates, numStates, false);
    const float x = static_cast<float>(numStates - 1) + kSelfTransitionWeight;
    for (int from = 0; from < numStates; ++from)
        for (int to = 0; to < numStates; ++to)
            m_Matrix[from][to] = from == to ? kSelfTransitionWeight / x : 1.0f / x;
    if (beatToFrame.size() > 0)
        m_iBeatCursorFrame = beatToFrame[0];
}

const float* Chromagram2ChordSequenceMapper::StateTransition::changeWeights(int frame)
{
    return m_pChangeWeights != nullptr ? (*m_pChangeWeights)[(size_t) frame] : nullptr;
}

bool Chromagram2ChordSequenceMapper::StateTransition::isChangeAllowedAt(int frame)
{
    // Catch up in one go: with several beats on one frame, a step per call would let the
    // first calls of the next beat frame see a stale beat.
    const int lastBeat = m_pBeatToFrame->size() - 1;
    while (m_iBeatCursorFrame < frame && m_iBeatCursor < lastBeat)
        m_iBeatCursorFrame = (*m_pBeatToFrame)[++m_iBeatCursor];
    return frame == m_iBeatCursorFrame;
}

float Chromagram2ChordSequenceMapper::StateTransition::getProbability(int fromState, int toState, int frame)
{
    if (m_pBeatToFrame->size() == 0 || isChangeAllowedAt(frame))
    {
        if (m_pChangeWeights != nullptr && fromState != toState)
            return m_Matrix[fromState][toState] * (*m_pChangeWeights)[(size_t) frame][toState];
        return m_Matrix[fromState][toState];
    }
    return fromState == toState ? 1.0f : 0.0f;
}

Viterbi::UniformFrameTransitions::FrameKind_t Chromagram2ChordSequenceMapper::StateTransition::describeFrame(
    int frame, float& stayProbability, float& changeProbability)
{
    if (m_iNumStates < 2)
        return kGeneral;
    if (m_pBeatToFrame->size() > 0 && ! isChangeAllowedAt(frame))
    {
        stayProbability = 1.0f;
        changeProbability = 0.0f;
        return kStayOnly;
    }
    stayProbability = m_Matrix[0][0];
    changeProbability = m_Matrix[1][0];
    if (m_pChangeWeights != nullptr)
        return kStayOrWeightedChange;
    return kStayOrChange;
}

// ---- Chromagram2ChordSequenceMapper -------------------------------------------------

Chromagram2ChordSequenceMapper::Chromagram2ChordSequenceMapper(int numObservations, LumoIf::ChordDictionaryType type,
                                                               const LumoDictionary* custom,
                                                               std::unique_ptr<Viterbi> recycledDecoder)
    : m_iNumObservations(numObservations)
{
    if (type == LumoIf::kCustom && custom != nullptr)
        m_Dictionary.init(*custom, Lumo::ChordDictionary::kBinary);
    else if (type == LumoIf::kExtendedWithInversions)
    {
        const auto generator = Lumo::ChordDictionary::getTemplateGenerator(Lumo::ChordDictionary::kBinary);
        m_Dictionary.initWithInversions(&mt::AllChordTypes::isTriadSixthOrSeventh, &mt::AllChordTypes::isTriadOrSeventh,
                                        *generator, kInversionLikelihood);
        m_fBassHarmonicRemoval = kBassHarmonicRemoval;
    }
    else
        m_Dictionary.init(type == LumoIf::kMajorMinor ? Lumo::ChordDictionary::kMajorMinor
                                                      : Lumo::ChordDictionary::kTriadsSixthsOrSevenths,
                          Lumo::ChordDictionary::kBinary);
    if (recycledDecoder != nullptr)
    {
        recycledDecoder->reset(m_Dictionary.getNumChords(), numObservations, kObservationSize, true);
        m_pViterbi = std::move(recycledDecoder);
    }
    else
        m_pViterbi = std::make_unique<Viterbi>(m_Dictionary.getNumChords(), numObservations, kObservationSize, true);
}

bool Chromagram2ChordSequenceMapper::process(const CTimeSeries<float>& chroma, int trebleOffset, int bassOffset,
                                             float trebleWeight, const CkaDENZResultIf* beats, LumoGlobals::Key key,
                                             float keyWeight)
{
    const int numFrames = chroma.getNumFrames();
    if (m_TimeStamps.size() != numFrames)
        m_TimeStamps.allocate(numFrames);
    for (int frame = 0; frame < numFrames; ++frame)
        m_TimeStamps[frame] = chroma.getTimeStamp(frame);
    m_iNumObservations = numFrames;

    // A result without beats is no beat grid: decoding it beat-synchronously would keep
    // only the first segment.
    const int numBeats = beats != nullptr ? beats->GetNumBeatMarks() : 0;
    m_bBeatSynchronous = numBeats > 0;
    m_BeatTimes.allocate(numBeats);
    for (int beat = 0; beat < numBeats; ++beat)
        m_BeatTimes[beat] = beats->GetBeatParam(beat, CkaDENZResultIf::kBeatTimeSec);

    m_iBassOffset = bassOffset;
    m_pEmission = std::make_unique<Obs2Emission>(m_Dictionary, trebleOffset, bassOffset, trebleWeight, key, keyWeight,
                                                 m_fBassHarmonicRemoval);
    m_Chroma.init(numFrames + 1, chroma.getDimension(), 1);
    for (int frame = 0; frame < numFrames; ++frame)
        m_Chroma.append(chroma.getFrame(frame), chroma.getTimeStamp(frame));
    m_BeatToFrame.free();
    m_FrameToBeat.free();
    if (m_bBeatSynchronous)
        mapBeatsToFrames();
    StateTransition transition(m_Dictionary.getNumChords(), m_BeatToFrame);
    prepareKeyContext(numFrames);
    m_TrebleChroma.clear();
    if (m_fAddedNoteThreshold > 0.0f)
    {
        m_TrebleChroma.resize((size_t) numFrames * 12);
        for (int frame = 0; frame < numFrames; ++frame)
            std::copy(chroma.getFrame(frame) + trebleOffset, chroma.getFrame(frame) + trebleOffset + 12,
                      m_TrebleChroma.begin() + (std::ptrdiff_t) frame * 12);
    }
    if (! m_FrameChangeWeights.empty())
        transition.setChangeWeights(&m_FrameChangeWeights);
    return m_pViterbi->process(m_Chroma, *m_pEmission, transition);
}

void Chromagram2ChordSequenceMapper::setKeyContext(const std::vector<KeyStretch>& stretches, float borrowedWeight,
                                                   float otherWeight)
{
    m_KeyStretches = stretches;
    m_fBorrowedWeight = borrowedWeight;
    m_fOtherWeight = otherWeight;
}

void Chromagram2ChordSequenceMapper::prepareKeyContext(int numFrames)
{
    m_FrameChangeWeights.clear();
    m_KeyChangeWeights.assign(24, {});
    if (m_KeyStretches.empty())
        return;
    // Scales of the key on its tonic: major, and minor with the harmonic minor's leading tone.
    static const int majorScale[] = { 0, 2, 4, 5, 7, 9, 11 };
    static const int minorScale[] = { 0, 2, 3, 5, 7, 8, 10, 11 };
    const auto inScale = [](int semitones, bool minor) {
        const int* scale = minor ? minorScale : majorScale;
        const int count = minor ? 8 : 7;
        for (int i = 0; i < count; ++i)
            if (scale[i] == semitones)
                return true;
        return false;
    };
    const int numStates = m_Dictionary.getNumChords();
    const auto weightsFor = [&](int keyIndex) -> const float* {
        auto& weights = m_KeyChangeWeights[(size_t) keyIndex];
        if (weights.empty())
        {
            const int tonic = keyIndex % 12;
            const bool minor = keyIndex >= 12;
            weights.assign((size_t) numStates, 1.0f);
            for (int d = 0; d < numStates; ++d)
            {
                const auto& chord = m_Dictionary[d];
                if (d == m_Dictionary.getIndexOfEmptyChord() || chord.getNumPitchClasses() < 1)
                    continue;
                bool own = true, parallel = true;
                for (int i = 0; i < chord.getNumPitchClasses(); ++i)
                {
                    const int semitones = (chord.getPitchClass(i).getChromaIndex() - tonic + 12) % 12;
                    own = own && inScale(semitones, minor);
                    parallel = parallel && inScale(semitones, ! minor);
                }
                weights[(size_t) d] = own ? 1.0f : parallel ? m_fBorrowedWeight : m_fOtherWeight;
            }
        }
        return weights.data();
    };
    m_FrameChangeWeights.resize((size_t) numFrames);
    size_t stretch = 0;
    for (int frame = 0; frame < numFrames; ++frame)
    {
        while (stretch + 1 < m_KeyStretches.size()
               && (double) m_TimeStamps[frame] >= m_KeyStretches[stretch + 1].startSeconds)
            ++stretch;
        m_FrameChangeWeights[(size_t) frame] = weightsFor(std::clamp(m_KeyStretches[stretch].keyIndex, 0, 23));
    }
}

void Chromagram2ChordSequenceMapper::mapBeatsToFrames()
{
    const int numFrames = m_TimeStamps.size();
    float framePeriod = numFrames >= 2 ? m_TimeStamps[1] - m_TimeStamps[0] : kNominalFramePeriodInS;
    if (! (framePeriod > 0.0f) || std::isinf(framePeriod))
        framePeriod = kNominalFramePeriodInS; // time stamps that do not advance give no period

    const int numBeats = m_BeatTimes.size();
    m_BeatToFrame.allocate(numBeats);
    m_FrameToBeat.allocate(numFrames);
    m_FrameToBeat.fill(-1);
    for (int beat = 0; beat < numBeats; ++beat)
    {
        const float q = m_BeatTimes[beat] / framePeriod;
        int frame = -1;
        if (! std::isnan(q))
        {
            // Far outside the frames any value does; keep the conversion defined.
            const float limited = std::fmax(-1.0e9f, std::fmin(q, 1.0e9f));
            frame = limited >= 0.0f ? static_cast<int>(limited + 0.5f) : static_cast<int>(limited - 0.5f);
        }
        m_BeatToFrame[beat] = frame;
        if (frame >= 0 && frame < numFrames)
            m_FrameToBeat[frame] = beat;
    }
}

std::vector<Viterbi::StateSequenceElement> Chromagram2ChordSequenceMapper::mergeSegments(
    std::vector<Viterbi::StateSequenceElement> segments) const
{
    std::vector<Viterbi::StateSequenceElement> merged;
    const size_t n = segments.size();
    if (n == 0)
        return merged;
    segments.push_back(segments.back());

    int pending = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const mt::Chord& a = m_Dictionary[segments[i].iState];
        const mt::Chord& b = m_Dictionary[segments[i + 1].iState];
        if (isNoChordType(a))
        {
            merged.push_back(segments[i]);
            continue;
        }

        bool same = ! isNoChordType(b) && a.getNumPitchClasses() >= 3 && b.getNumPitchClasses() >= 3;
        for (int tone = 0; tone < 3 && same; ++tone)
            same = a.getPitchClass(tone) == b.getPitchClass(tone);
        if (same && i < n - 1)
        {
            ++pending;
            continue;
        }

        if (pending > 0)
        {
            const size_t first = i - static_cast<size_t>(pending);
            Viterbi::StateSequenceElement run = segments[first];
            int longest = segments[first].iNumFrames;
            for (size_t j = first + 1; j <= i; ++j)
            {
                run.iNumFrames += segments[j].iNumFrames;
                if (segments[j].iNumFrames > longest)
                {
                    longest = segments[j].iNumFrames;
                    run.iState = segments[j].iState;
                }
            }
            merged.push_back(run);
            pending = 0;
        }
        else
            merged.push_back(segments[i]);
    }
    return merged;
}

void Chromagram2ChordSequenceMapper::sortDescending(std::vector<float>& values, std::vector<int>& places,
                                                    std::vector<int>& scratch)
{
    // Without two equal values (or a NaN) every descending sort gives the exchange sort's
    // order, in n log n instead of n^2 steps; the exchange sort orders ties its own way, so
    // it runs when there are any.
    bool comparable = true;
    for (const float value : values)
        comparable = comparable && ! std::isnan(value);
    if (comparable)
    {
        scratch = places;
        std::sort(scratch.begin(), scratch.end(),
                  [&values](int a, int b) { return values[static_cast<size_t>(a)] > values[static_cast<size_t>(b)]; });
        bool distinct = true;
        for (size_t g = 1; g < scratch.size() && distinct; ++g)
            distinct = values[static_cast<size_t>(scratch[g - 1])] > values[static_cast<size_t>(scratch[g])];
        if (distinct)
        {
            // places is the identity here: the values are indexed by chord.
            std::vector<float> sortedValues(values.size());
            for (size_t g = 0; g < scratch.size(); ++g)
                sortedValues[g] = values[static_cast<size_t>(scratch[g])];
            values.swap(sortedValues);
            places.swap(scratch);
            return;
        }
    }

    // Exchange sort, descending; equal values are not swapped.
    for (size_t j = 0; j < values.size(); ++j)
        for (size_t k = j + 1; k < values.size(); ++k)
            if (values[j] < values[k])
            {
                std::swap(values[j], values[k]);
                std::swap(places[j], places[k]);
            }
}

int Chromagram2ChordSequenceMapper::findChord(const mt::Chord& chord, int numTones, int bassSemitones) const
{
    for (int d = 0; d < m_Dictionary.getNumChords(); ++d)
    {
        const auto& candidate = m_Dictionary[d];
        if (candidate.getNumPitchClasses() != numTones || candidate.getBassSemitones() != bassSemitones)
            continue;
        bool same = true;
        for (int i = 0; i < numTones && same; ++i)
            same = candidate.getPitchClass(i).getChromaIndex() == chord.getPitchClass(i).getChromaIndex();
        if (same)
            return d;
    }
    return -1;
}

int Chromagram2ChordSequenceMapper::checkedState(int state, int startFrame, int numFrames) const
{
    if (numFrames < 1)
        return state;
    if (! m_TrebleChroma.empty())
        state = addedNoteCheckedState(state, startFrame, numFrames);
    if (m_fInversionRatio > 0.0f)
        state = inversionCheckedState(state, startFrame, numFrames);
    return state;
}

int Chromagram2ChordSequenceMapper::addedNoteCheckedState(int state, int startFrame, int numFrames) const
{
    const auto& chord = m_Dictionary[state];
    const std::vector<float>& chroma = m_TrebleChroma;
    if (chord.getNumPitchClasses() != 4 || (size_t) (startFrame + numFrames) * 12 > chroma.size())
        return state;
    // The segment in beats (or half-second pieces without beats): the added note must sound
    // on at least half of them, so that a note ringing through an arpeggio counts and a
    // melody's note on one beat of four does not.
    const int addedNote = chord.getPitchClass(3).getChromaIndex();
    double triad = 0.0, added = 0.0;
    int numPieces = 0, sounding = 0;
    double pieceTriad = 0.0, pieceAdded = 0.0;
    const int end = startFrame + numFrames;
    for (int frame = startFrame; frame < end; ++frame)
    {
        const float* values = chroma.data() + (size_t) frame * 12;
        double frameTriad = 0.0;
        for (int i = 0; i < 3; ++i)
            frameTriad += values[chord.getPitchClass(i).getChromaIndex()];
        triad += frameTriad;
        added += values[addedNote];
        pieceTriad += frameTriad;
        pieceAdded += values[addedNote];
        const bool pieceEnds = frame + 1 == end
                               || (m_bBeatSynchronous ? m_FrameToBeat[frame + 1] >= 0
                                                      : (frame + 1 - startFrame) % kAddedNotePieceFrames == 0);
        if (pieceEnds)
        {
            ++numPieces;
            if (pieceAdded > 0.0 && pieceAdded >= (double) m_fAddedNoteThreshold * pieceTriad / 3.0)
                ++sounding;
            pieceTriad = pieceAdded = 0.0;
        }
    }
    if (added >= (double) m_fAddedNoteThreshold * triad / 3.0 && 2 * sounding >= numPieces)
        return state;
    // The triad on the same root over the same bass, when the dictionary has it.
    const int triadState = findChord(chord, 3, chord.getBassSemitones());
    return triadState >= 0 ? triadState : state;
}

int Chromagram2ChordSequenceMapper::inversionCheckedState(int state, int startFrame, int numFrames) const
{
    const auto& chord = m_Dictionary[state];
    const int numTones = chord.getNumPitchClasses();
    if (chord.getBassSemitones() == 0 || numTones < 3 || chord.getRoot() == mt::PitchClass::none
        || startFrame + numFrames > m_Chroma.getNumFrames())
        return state;
    double bass[12] = {};
    for (int frame = startFrame; frame < startFrame + numFrames; ++frame)
    {
        const float* values = m_Chroma.getFrame(frame) + m_iBassOffset;
        for (int i = 0; i < 12; ++i)
            bass[i] += values[i];
    }
    const int bassNote = (chord.getRoot().getChromaIndex() + chord.getBassSemitones()) % 12;
    bool leads = true;
    for (int i = 0; i < numTones && leads; ++i)
    {
        const int tone = chord.getPitchClass(i).getChromaIndex();
        leads = tone == bassNote || bass[bassNote] >= (double) m_fInversionRatio * bass[tone];
    }
    if (leads)
        return state;
    const int rootPosition = findChord(chord, numTones, 0);
    return rootPosition >= 0 ? rootPosition : state;
}

void Chromagram2ChordSequenceMapper::getResult(LumoResultIf* result, bool merge) const
{
    auto* lumoResult = dynamic_cast<LumoResult*>(result);
    if (lumoResult == nullptr)
        return;

    auto segments = m_pViterbi->getStateSequence();
    if (merge)
        segments = mergeSegments(segments);

    const int numStates = m_Dictionary.getNumChords();
    std::vector<float> averages(static_cast<size_t>(numStates));
    std::vector<float> sumsOfLogs(static_cast<size_t>(numStates));
    std::vector<int> places(static_cast<size_t>(numStates));
    std::vector<int> sorted;
    std::vector<LumoGlobals::Chord> publicChords;
    publicChords.reserve(static_cast<size_t>(numStates));
    for (int state = 0; state < numStates; ++state)
        publicChords.emplace_back(new LumoGlobals::Chord::Impl(static_cast<const mt::Chord&>(m_Dictionary[state]),
                                                               m_Dictionary[state].getBassSemitones()));
    using Element = LumoResultIf::ChordSequenceElement;

    for (const auto& segment : segments)
    {
        float startTime = 0.0f;
        if (! m_bBeatSynchronous)
            startTime = m_TimeStamps[segment.iStartFrame];
        else if (segment.iStartFrame != 0)
        {
            const int beat = m_FrameToBeat[segment.iStartFrame];
            if (beat < 0)
                continue;
            startTime = m_BeatTimes[beat];
        }

        m_pViterbi->getAverageEmissionProbabilities(segment.iStartFrame, segment.iNumFrames, averages.data(),
                                                    sumsOfLogs.data());
        for (int c = 0; c < numStates; ++c)
            places[static_cast<size_t>(c)] = c;
        const auto decoded = static_cast<size_t>(checkedState(segment.iState, segment.iStartFrame, segment.iNumFrames));
        lumoResult->AddEntry(Element(new Element::Impl(startTime, publicChords[decoded], averages[decoded])));

        sortDescending(averages, places, sorted);

        std::vector<Element> alternatives;
        alternatives.reserve(static_cast<size_t>(numStates > 0 ? numStates - 1 : 0));
        for (size_t g = 1; g < places.size(); ++g)
        {
            const int state = places[g] == segment.iState ? places[0] : places[g];
            alternatives.emplace_back(
                new Element::Impl(startTime, publicChords[static_cast<size_t>(state)], averages[g]));
        }
        lumoResult->AddAlternativeChords(std::move(alternatives));
    }
}
