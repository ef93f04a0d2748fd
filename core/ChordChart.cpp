/*
 * Lays an analysis out as bars for a chart. frameBars() cuts time into bars from the beat grid, or
 * into 0.5 s beats four to a bar when there is none. build() then finds the chord sounding near
 * each beat, keeps up to two chords per bar, marks bars that repeat the previous one, and derives
 * the meter, tempo and keys. The accidentals come from the song's labels and its key, and
 * chooseSpelling() must run again whenever the key or the transposition changes, as setKey() and
 * setTransposition() do. name() spells a slot in the local key around its time when one covers it.
 */
#include "core/ChordChart.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
using mireo::MusicTheory::ChordSymbol;

constexpr double gridlessBeatSeconds = 0.5;
constexpr int defaultBeatsPerBar = 4;
// Chords change on beats; a change this early (in beats) still counts as on the beat.
constexpr double onBeatTolerance = 0.1;

struct BarFrame
{
    std::vector<double> beatTimes;
    double endSeconds = 0.0;
    bool pickup = false;
};

std::vector<BarFrame> frameBars(const ChordAnalysis& analysis)
{
    std::vector<BarFrame> frames;
    const auto& beats = analysis.beats;
    // With fewer than two beats there is no beat interval to work from, so fixed 2 s bars are used
    // instead.
    if (! analysis.hasBeatGrid || beats.size() < 2)
    {
        const auto barSeconds = gridlessBeatSeconds * defaultBeatsPerBar;
        // Covers the last chord's end even when it runs past durationSeconds. With 5 s, bars start
        // at 0, 2 and 4; with 4 s only at 0 and 2, and the 1e-6 stops rounding from adding an
        // empty bar at the end.
        const auto duration =
            std::max(analysis.durationSeconds, analysis.chords.empty() ? 0.0 : analysis.chords.back().endSeconds);
        for (double start = 0.0; start < duration - 1.0e-6; start += barSeconds)
        {
            BarFrame frame;
            for (int b = 0; b < defaultBeatsPerBar; ++b)
                frame.beatTimes.push_back(start + b * gridlessBeatSeconds);
            frame.endSeconds = start + barSeconds;
            frames.push_back(frame);
        }
        return frames;
    }

    std::vector<size_t> downbeats;
    for (size_t i = 0; i < beats.size(); ++i)
        if (beats[i].positionInBar == 1)
            downbeats.push_back(i);
    // When no beat is marked as a downbeat, every fourth beat from firstDownbeat (clamped at 0)
    // becomes one.
    if (downbeats.empty())
        for (auto i = (size_t) std::max(0, analysis.firstDownbeat); i < beats.size(); i += defaultBeatsPerBar)
            downbeats.push_back(i);

    // The mean interval gives the last bar an end one average beat after its final beat.
    const auto meanBeat = (beats.back().seconds - beats.front().seconds) / (double) (beats.size() - 1);
    const auto timeAfter = [&](size_t end) {
        return end < beats.size() ? beats[end].seconds : beats.back().seconds + meanBeat;
    };
    const auto addFrame = [&](size_t first, size_t end, bool pickup) {
        BarFrame frame;
        for (auto i = first; i < end; ++i)
            frame.beatTimes.push_back(beats[i].seconds);
        frame.endSeconds = timeAfter(end);
        frame.pickup = pickup;
        frames.push_back(frame);
    };
    // Beats before the first downbeat form a pickup bar.
    if (downbeats.front() > 0)
        addFrame(0, downbeats.front(), true);
    for (size_t d = 0; d < downbeats.size(); ++d)
        addFrame(downbeats[d], d + 1 < downbeats.size() ? downbeats[d + 1] : beats.size(), false);
    return frames;
}
}

ChordChart ChordChart::build(const ChordAnalysis& analysis)
{
    ChordChart chart;
    for (const auto& chord : analysis.chords)
        chart.songLabels.push_back(chord.label);

    const auto frames = frameBars(analysis);
    const auto& chords = analysis.chords;
    std::map<int, int> beatCounts;
    int number = 1;
    for (const auto& frame : frames)
    {
        Bar bar;
        // A pickup bar is numbered 0; full bars count from 1.
        bar.number = frame.pickup ? 0 : number++;
        bar.startSeconds = frame.beatTimes.front();
        bar.endSeconds = frame.endSeconds;
        bar.beats = (int) frame.beatTimes.size();
        // Pickup bars do not vote on the meter.
        if (! frame.pickup)
            ++beatCounts[bar.beats];

        // The chord on each beat, merged into runs of the same name.
        struct Run
        {
            std::string label;
            int beat = 0;
            int length = 0;
            double seconds = 0.0;
        };
        std::vector<Run> runs;
        for (int b = 0; b < bar.beats; ++b)
        {
            const auto beatSeconds = frame.beatTimes[(size_t) b];
            const auto next = b + 1 < bar.beats ? frame.beatTimes[(size_t) b + 1] : frame.endSeconds;
            // The chord is probed 10% of the way into the beat. With beats at 10.0 and 10.5, the
            // probe falls at 10.05, so a chord starting at 10.03 still counts as on the 10.0 beat.
            const auto probe = beatSeconds + onBeatTolerance * (next - beatSeconds);
            // upper_bound needs chords sorted by start. The chord before the first one starting
            // past the probe is the one sounding; if none has started yet, the beat is "N".
            const auto after =
                std::upper_bound(chords.begin(), chords.end(), probe,
                                 [](double s, const ChordAnalysis::Chord& c) { return s < c.startSeconds; });
            const std::string label = after == chords.begin() ? std::string("N") : std::prev(after)->label;
            if (runs.empty() || runs.back().label != label)
                runs.push_back({ label, b, 0, beatSeconds });
            ++runs.back().length;
        }
        if (! runs.empty())
        {
            // The first slot is always the chord on beat 0. The second slot is the longest later
            // run, the first one on a tie. For runs C(2), G(1), F(1), the slots are C at beat 0
            // and G at beat 2. A bar with a single run gets one slot.
            bar.chords.push_back({ runs.front().label, 0, runs.front().seconds });
            const auto longest = std::max_element(runs.begin() + 1, runs.end(),
                                                  [](const Run& a, const Run& b) { return a.length < b.length; });
            if (longest != runs.end())
                bar.chords.push_back({ longest->label, longest->beat, longest->seconds });
        }
        // Only two numbered bars can repeat. They need the same beat count and the same labels on
        // the same beats; the times are not compared.
        if (! chart.bars.empty() && chart.bars.back().number > 0 && bar.number > 0)
        {
            const auto& previous = chart.bars.back();
            bar.repeatsPrevious =
                previous.beats == bar.beats && previous.chords.size() == bar.chords.size()
                && std::equal(bar.chords.begin(), bar.chords.end(), previous.chords.begin(),
                              [](const Slot& a, const Slot& b) { return a.label == b.label && a.beat == b.beat; });
        }
        chart.bars.push_back(std::move(bar));
    }

    // The meter is the most common bar; a tie goes to the longer bar.
    int mostBars = 0;
    // The map iterates by ascending beat count and >= keeps the later entry, so counts of 3:5 and
    // 4:5 give a meter of 4.
    for (const auto& [beats, count] : beatCounts)
        if (count >= mostBars)
        {
            mostBars = count;
            chart.beatsPerBar = beats;
        }
    // A tempo is set only when there is a beat grid.
    if (analysis.hasBeatGrid && analysis.tempoBpm > 0.0f)
        chart.tempoBpm = analysis.tempoBpm;
    chart.keyRoot = analysis.key.isKnown() ? analysis.key.tonicPitchClass : -1;
    chart.keyMinor = analysis.key.minor;
    for (const auto& key : analysis.keys)
        if (key.isKnown())
            chart.localKeys.push_back({ key.startSeconds, key.endSeconds, key.tonicPitchClass, key.minor });
    chart.chooseSpelling();
    return chart;
}

int ChordChart::barAt(double seconds) const
{
    if (bars.empty())
        return -1;
    // A jump to a bar's start lands on the sample before it; that is the bar still.
    constexpr double toleranceSeconds = 0.001;
    // With a bar starting at 12.000, a time of 11.9995 probes 12.0005 and lands in that bar. Times
    // before the first bar return bar 0.
    const auto after = std::upper_bound(bars.begin(), bars.end(), seconds + toleranceSeconds,
                                        [](double s, const Bar& bar) { return s < bar.startSeconds; });
    return after == bars.begin() ? 0 : (int) (after - bars.begin()) - 1;
}

void ChordChart::setTransposition(int semitones)
{
    transposition = semitones;
    chooseSpelling();
}

void ChordChart::setKey(int rootChroma, bool minor)
{
    keyRoot = rootChroma;
    keyMinor = minor;
    chooseSpelling();
}

void ChordChart::chooseSpelling()
{
    const auto bySong = ChordSymbol::spellingForSong(songLabels, transposition);
    // A known key chooses the spelling, with the song-wide spelling passed along; without a key,
    // the song's labels alone decide.
    accidentals = keyRoot >= 0 ? ChordSymbol::spellingForKey(keyRoot, keyMinor, transposition, bySong) : bySong;
}

ChordSymbol ChordChart::symbol(const Slot& slot) const
{
    return ChordSymbol::parse(slot.label).transposed(transposition);
}

ChordChart::Accidentals ChordChart::accidentalsAt(double seconds) const
{
    // The first local key whose half-open span holds the time wins; outside every span, the
    // chart-wide spelling applies.
    for (const auto& key : localKeys)
        if (seconds >= key.startSeconds && seconds < key.endSeconds)
            return ChordSymbol::spellingForKey(key.root, key.minor, transposition, accidentals);
    return accidentals;
}

std::string ChordChart::name(const Slot& slot, Style style) const
{
    return symbol(slot).name(style, accidentalsAt(slot.seconds));
}

std::string ChordChart::keyName() const
{
    if (keyRoot < 0)
        return {};
    // The root is shifted by the transposition before spelling, and "m" marks a minor key.
    return ChordSymbol::spell(keyRoot + transposition, accidentals) + (keyMinor ? "m" : "");
}

std::vector<std::vector<int>> ChordChart::rows(int barsPerRow) const
{
    std::vector<std::vector<int>> result;
    // A count below 1 is raised to 1, which also guards the modulo below against zero.
    barsPerRow = std::max(1, barsPerRow);
    size_t first = 0;
    // A pickup bar gets a row of its own. With a pickup and 9 bars at 4 per row, the rows are {0},
    // {1..4}, {5..8} and {9}.
    if (! bars.empty() && bars.front().number == 0)
    {
        result.push_back({ 0 });
        first = 1;
    }
    for (auto i = first; i < bars.size(); ++i)
    {
        if ((i - first) % (size_t) barsPerRow == 0)
            result.emplace_back();
        result.back().push_back((int) i);
    }
    return result;
}
