/*
 * Turns a ChordAnalysis into what the window draws: beat marks with running bar numbers for the
 * waveform, and one line of tempo, meter, tuning and key joined by a separator. Both return empty
 * when the analysis has no beat grid.
 */
#include "app/SongGrid.h"

#include <cmath>

std::vector<DrawnZone::BeatMark> SongGrid::beatMarks(const ChordAnalysis& analysis)
{
    std::vector<DrawnZone::BeatMark> marks;
    if (! analysis.hasBeatGrid)
        return marks;
    marks.reserve(analysis.beats.size());
    int bar = 0;
    for (const auto& beat : analysis.beats)
    {
        DrawnZone::BeatMark mark;
        mark.seconds = beat.seconds;
        // Only downbeats carry a number. Positions 3, 4, 1, 2, 1 leave the first two beats
        // unnumbered, then give bars 1 and 2.
        if (beat.positionInBar == 1)
            mark.barNumber = ++bar;
        marks.push_back(mark);
    }
    return marks;
}

juce::String SongGrid::infoLine(const ChordAnalysis& analysis)
{
    if (! analysis.hasBeatGrid || analysis.beats.empty())
        return {};
    // The separator is given as UTF-8 bytes, so fromUTF8 is needed to keep it intact.
    const juce::String separator = juce::String::fromUTF8(" \xc2\xb7 ");
    juce::StringArray parts;
    if (analysis.tempoBpm > 0.0f)
        parts.add(juce::String((int) std::lround(analysis.tempoBpm)) + " BPM");
    if (analysis.beatsPerBar > 0)
        parts.add(juce::String(analysis.beatsPerBar) + "/4");
    if (analysis.tuningFrequencyHz > 0.0f)
        parts.add("A4 = " + juce::String(analysis.tuningFrequencyHz, 1) + " Hz");
    if (analysis.key.isKnown())
        parts.add("Key: " + juce::String(analysis.key.name));
    return parts.joinIntoString(separator);
}
