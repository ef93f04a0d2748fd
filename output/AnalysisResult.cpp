/*
 * Copies a ChordAnalysis into this result, converting each text field to juce::String and
 * rebuilding the chord, key and beat lists. Chord and key segments are converted one by one, while
 * beats are split into three parallel vectors whose entries share an index. setValues can be
 * called repeatedly on the same object, since every list is cleared before it is refilled.
 */
#include "output/AnalysisResult.h"

#include "core/ChordAnalysis.h"

void AnalysisResult::setValues(const ChordAnalysis& analysis, bool withBeats)
{
    sampleRate = analysis.sampleRate;
    durationSeconds = analysis.durationSeconds;
    tuningFrequencyHz = analysis.tuningFrequencyHz;
    chordEngineVersion = juce::String(analysis.chordEngineVersion);
    beatEngineVersion = juce::String(analysis.beatEngineVersion);
    settings = juce::String(analysis.settings);
    chords.clear();
    for (const auto& chord : analysis.chords)
    {
        ChordSegment segment;
        segment.startSeconds = chord.startSeconds;
        segment.endSeconds = chord.endSeconds;
        segment.label = juce::String(chord.label);
        // Chord names and numerals are decoded as UTF-8; the other text fields use the plain
        // juce::String constructor.
        segment.name = juce::String::fromUTF8(chord.name.c_str());
        segment.numeral = juce::String::fromUTF8(chord.numeral.c_str());
        segment.probability = chord.probability;
        for (const auto& alternative : chord.alternatives)
            segment.alternatives.push_back({ juce::String(alternative.label), alternative.probability });
        chords.push_back(std::move(segment));
    }
    const auto keyOf = [](const ChordAnalysis::Key& k) {
        KeySegment out;
        out.startSeconds = k.startSeconds;
        out.endSeconds = k.endSeconds;
        out.label = juce::String(k.label);
        out.name = juce::String(k.name);
        out.tonicPitchClass = k.tonicPitchClass;
        out.minor = k.minor;
        out.confidence = k.confidence;
        return out;
    };
    key = keyOf(analysis.key);
    keys.clear();
    for (const auto& k : analysis.keys)
        keys.push_back(keyOf(k));
    // hasBeats follows the caller's flag even when the analysis has no beat grid. In that case the
    // beat vectors stay empty, and tempoBpm, beatsPerBar and firstDownbeat keep their previous
    // values.
    hasBeats = withBeats;
    beatTimes.clear();
    beatPositions.clear();
    beatTempi.clear();
    if (withBeats && analysis.hasBeatGrid)
    {
        for (const auto& beat : analysis.beats)
        {
            beatTimes.push_back(beat.seconds);
            beatPositions.push_back(beat.positionInBar);
            beatTempi.push_back(beat.tempoBpm);
        }
        tempoBpm = analysis.tempoBpm;
        beatsPerBar = analysis.beatsPerBar;
        firstDownbeat = analysis.firstDownbeat;
    }
}
