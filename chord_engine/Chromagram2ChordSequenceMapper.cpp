#include "chord_engine/Chromagram2ChordSequenceMapper.h"

#include "chord_engine/LumoGlobalsImpl.h"
#include "chord_engine/LumoResult.h"
#include "music_theory/Exception.h"
#include "music_theory/ScaleDegree.h"

#include <cmath>

namespace mt = mireo::MusicTheory;

namespace
{
const int kObservationSize = 24;
const int kNumChroma = 12;
const float kSelfTransitionWeight = 23.29f;
const float kNoChordFactor = 0.7f;
const float kSmallestKeyWeight = 1e-4f;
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
                                                           int bassOffset, float trebleWeight, const LumoGlobals::Key& key,
                                                           float keyWeight)
    : m_pDictionary(&dictionary),
      m_iTrebleOffset(trebleOffset),
      m_iBassOffset(bassOffset),
      m_fTrebleWeight(trebleWeight),
      m_Key(key),
      m_fKeyWeight(keyWeight),
      m_KeyPrior(dictionary.getNumChords())
{
    m_KeyPrior.fill(1.0f);
    if (!(keyWeight > kSmallestKeyWeight))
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
            && !fitsADegreeOf(dictionary[d], tetrads))
            m_KeyPrior[d] = 1.0f - keyWeight;
}

void Chromagram2ChordSequenceMapper::Obs2Emission::analyseFrame(int frame, const Vector<float>& observation)
{
    m_iAnalysedFrame = frame;
    float sum = 0.0f;
    for (int i = 0; i < observation.size(); ++i)
        sum += observation[i];
    const float* treble = observation.data() + m_iTrebleOffset;
    float trebleSum = 0.0f;
    double sumOfSquares = 0.0;
    for (int i = 0; i < kNumChroma; ++i)
    {
        trebleSum += treble[i];
        sumOfSquares += static_cast<double>(treble[i] * treble[i]);
    }
    m_fTrebleNorm = static_cast<float>(std::sqrt(sumOfSquares));
    // Without treble there is no norm to divide by: such a frame counts as silence.
    m_bIsSilent = sum == 0.0f || trebleSum == 0.0f;
}

float Chromagram2ChordSequenceMapper::Obs2Emission::getProbability(int state, int frame, const Vector<float>& observation)
{
    if (frame != m_iAnalysedFrame)
        analyseFrame(frame, observation);
    const bool isNoChord = state == m_pDictionary->getIndexOfEmptyChord();
    if (m_bIsSilent)
        return isNoChord ? 1.0f : 0.0f;

    const Lumo::Chord& chord = (*m_pDictionary)[state];
    const float* treble = observation.data() + m_iTrebleOffset;
    const float* bass = observation.data() + m_iBassOffset;
    const float* trebleTemplate = chord.getTrebleTemplate().data();
    const float* bassTemplate = chord.getBassTemplate().data();
    float trebleDot = 0.0f;
    float bassDot = 0.0f;
    for (int i = 0; i < kNumChroma; ++i)
        trebleDot += treble[i] * trebleTemplate[i];
    for (int i = 0; i < kNumChroma; ++i)
        bassDot += bass[i] * bassTemplate[i];

    // Both parts are divided by the treble norm.
    float p = (trebleDot * m_fTrebleWeight / m_fTrebleNorm + bassDot * (1.0f - m_fTrebleWeight) / m_fTrebleNorm)
              * chord.getLikelihood();
    if (isNoChord)
        p = p * kNoChordFactor;
    if (m_fKeyWeight > kSmallestKeyWeight)
        p = p * m_KeyPrior[state];
    return p;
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
        return m_Matrix[fromState][toState];
    return fromState == toState ? 1.0f : 0.0f;
}

Viterbi::UniformFrameTransitions::FrameKind_t
Chromagram2ChordSequenceMapper::StateTransition::describeFrame(int frame, float& stayProbability, float& changeProbability)
{
    if (m_iNumStates < 2)
        return kGeneral;
    if (m_pBeatToFrame->size() > 0 && !isChangeAllowedAt(frame))
    {
        stayProbability = 1.0f;
        changeProbability = 0.0f;
        return kStayOnly;
    }
    stayProbability = m_Matrix[0][0];
    changeProbability = m_Matrix[1][0];
    return kStayOrChange;
}

// ---- Chromagram2ChordSequenceMapper -------------------------------------------------

Chromagram2ChordSequenceMapper::Chromagram2ChordSequenceMapper(int numObservations, LumoIf::ChordDictionaryType type,
                                                               const LumoDictionary* custom)
    : m_iNumObservations(numObservations)
{
    if (type == LumoIf::kCustom && custom != nullptr)
        m_Dictionary.init(*custom, Lumo::ChordDictionary::kBinary);
    else
        m_Dictionary.init(type == LumoIf::kMajorMinor ? Lumo::ChordDictionary::kMajorMinor
                                                      : Lumo::ChordDictionary::kTriadsSixthsOrSevenths,
                          Lumo::ChordDictionary::kBinary);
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

    Obs2Emission emission(m_Dictionary, trebleOffset, bassOffset, trebleWeight, key, keyWeight);
    m_BeatToFrame.free();
    m_FrameToBeat.free();
    if (m_bBeatSynchronous)
        mapBeatsToFrames();
    StateTransition transition(m_Dictionary.getNumChords(), m_BeatToFrame);
    return m_pViterbi->process(chroma, emission, transition);
}

void Chromagram2ChordSequenceMapper::mapBeatsToFrames()
{
    const int numFrames = m_TimeStamps.size();
    float framePeriod = numFrames >= 2 ? m_TimeStamps[1] - m_TimeStamps[0] : kNominalFramePeriodInS;
    if (!(framePeriod > 0.0f) || std::isinf(framePeriod))
        framePeriod = kNominalFramePeriodInS; // time stamps that do not advance give no period

    const int numBeats = m_BeatTimes.size();
    m_BeatToFrame.allocate(numBeats);
    m_FrameToBeat.allocate(numFrames);
    m_FrameToBeat.fill(-1);
    for (int beat = 0; beat < numBeats; ++beat)
    {
        const float q = m_BeatTimes[beat] / framePeriod;
        int frame = -1;
        if (!std::isnan(q))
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

std::vector<Viterbi::StateSequenceElement>
Chromagram2ChordSequenceMapper::mergeSegments(std::vector<Viterbi::StateSequenceElement> segments) const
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

        bool same = !isNoChordType(b) && a.getNumPitchClasses() >= 3 && b.getNumPitchClasses() >= 3;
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
    std::vector<int> places(static_cast<size_t>(numStates));
    using Element = LumoResultIf::ChordSequenceElement;

    for (const auto& segment : segments)
    {
        float startTime = 0.0f;
        if (!m_bBeatSynchronous)
            startTime = m_TimeStamps[segment.iStartFrame];
        else if (segment.iStartFrame != 0)
        {
            const int beat = m_FrameToBeat[segment.iStartFrame];
            if (beat < 0)
                continue;
            startTime = m_BeatTimes[beat];
        }

        for (int c = 0; c < numStates; ++c)
        {
            averages[static_cast<size_t>(c)] = m_pViterbi->getAverageEmissionProbability({ segment.iStartFrame, segment.iNumFrames, c });
            places[static_cast<size_t>(c)] = c;
        }
        const auto chordOf = [this](int state) {
            return LumoGlobals::Chord(new LumoGlobals::Chord::Impl(static_cast<const mt::Chord&>(m_Dictionary[state])));
        };
        lumoResult->AddEntry(Element(new Element::Impl(startTime, chordOf(segment.iState), averages[static_cast<size_t>(segment.iState)])));

        // Exchange sort, descending; equal values are not swapped.
        for (size_t j = 0; j < averages.size(); ++j)
            for (size_t k = j + 1; k < averages.size(); ++k)
                if (averages[j] < averages[k])
                {
                    std::swap(averages[j], averages[k]);
                    std::swap(places[j], places[k]);
                }

        std::vector<Element> alternatives;
        alternatives.reserve(static_cast<size_t>(numStates > 0 ? numStates - 1 : 0));
        for (size_t g = 1; g < places.size(); ++g)
        {
            const int state = places[g] == segment.iState ? places[0] : places[g];
            alternatives.emplace_back(new Element::Impl(startTime, chordOf(state), averages[g]));
        }
        lumoResult->AddAlternativeChords(alternatives);
    }
}
