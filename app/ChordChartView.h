#pragma once
#include "core/ChordChart.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The chord chart beside the waveform: the song's bars in rows (4 by default), each with
// its number and its one or two chords as the chart names them ("%" where a bar repeats
// the one before), the bar being played highlighted, the loop shaded, scrolled to follow
// playback. A click on a bar asks to play from its start. Message thread only.
class ChordChartView : public juce::Viewport
{
public:
    ChordChartView();
    ~ChordChartView() override;

    // Shows `chart` (copied); an empty chart shows a hint instead.
    void setChart(const ChordChart& chart);
    const ChordChart& getChart() const { return chart; }
    void setStyle(ChordChart::Style style);
    void setBarsPerRow(int bars);
    // The bar sounding at `seconds` is highlighted (negative: none) and kept in view.
    void setPlayPosition(double seconds);
    int getHighlightedBar() const { return playBar; }
    // The loop in song seconds; empty: none.
    void setLoop(juce::Range<double> seconds);
    // Called with a bar's start when it is clicked.
    std::function<void(double seconds)> onBarClicked;

    // What bar i shows: its chords' names joined by a space, or "%".
    juce::String barText(int i) const;
    // Where bar i is drawn, in the scrolled content's pixels; empty outside the chart.
    juce::Rectangle<int> barBounds(int i) const;
    // The height of the names' font for the current size.
    float nameFontHeight() const;

    void resized() override;

private:
    class Content;
    void layOut();
    void clickedAt(juce::Point<int> contentPosition);
    void paintContent(juce::Graphics& g, juce::Rectangle<int> area);

    ChordChart chart;
    ChordChart::Style style = ChordChart::Style::musician;
    int barsPerRow = 4;
    int playBar = -1;
    juce::Range<double> loop;
    int rowHeight = 40;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChordChartView)
};
