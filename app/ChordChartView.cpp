/*
 * Draws a ChordChart as a grid of bars inside a viewport. An inner Content component hands its
 * painting and clicks back to the view, which maps each bar index to a rectangle through
 * chart.rows(barsPerRow). layOut() derives the row height from the visible height and sizes the
 * content. It must run again whenever the chart, the bars per row or the view's size changes,
 * because barBounds() reads rowHeight and the content's width. Moving the play position repaints
 * only the old and new bar and scrolls so the playing row stays visible.
 */
#include "app/ChordChartView.h"

namespace
{
// Bounds for the row height: layOut() clamps to them whatever the view's height.
constexpr int minRowHeight = 34;
constexpr int maxRowHeight = 64;
// Rows shown at once when the view is tall enough; fewer rows get more height.
constexpr int preferredVisibleRows = 8;
constexpr float minNameHeight = 12.0f;
// Pixels at the top of every bar kept for its number; the chord names are drawn below them.
constexpr int numberHeight = 12;
const juce::Colour background { 0xfffcfcfc };
const juce::Colour barLine { 0xff404040 };
const juce::Colour playColour { 0xffffe066 };
// Translucent, so the play highlight filled before it still shows through.
const juce::Colour loopColour { 0x3355a0ff };
const juce::Colour loopEdge { 0xff2060c0 };
}

// The scrolled canvas; drawing and clicks are the view's.
class ChordChartView::Content : public juce::Component
{
public:
    explicit Content(ChordChartView& ownerView) : owner(ownerView) {}

    // Only the clip area is passed, so paintContent() skips bars that lie outside it.
    void paint(juce::Graphics& g) override { owner.paintContent(g, g.getClipBounds()); }
    // The position is in the content's coordinates, the same space barBounds() answers in.
    void mouseDown(const juce::MouseEvent& event) override { owner.clickedAt(event.getPosition()); }

private:
    ChordChartView& owner;
};

ChordChartView::ChordChartView() : content(std::make_unique<Content>(*this))
{
    // The viewport does not own the content; the unique_ptr deletes it.
    setViewedComponent(content.get(), false);
    // Vertical scrolling only: layOut() always makes the content as wide as the visible area.
    setScrollBarsShown(true, false);
    setWantsKeyboardFocus(false);
}

ChordChartView::~ChordChartView()
{
    // Members are destroyed before the Viewport base, so the content is detached first to keep the
    // viewport from pointing at a deleted component.
    setViewedComponent(nullptr, false);
}

void ChordChartView::setChart(const ChordChart& newChart)
{
    chart = newChart;
    // The old index may not exist in the new chart; the next setPlayPosition() sets it again.
    playBar = -1;
    layOut();
}

void ChordChartView::setStyle(ChordChart::Style newStyle)
{
    style = newStyle;
    content->repaint();
}

void ChordChartView::setBarsPerRow(int bars)
{
    barsPerRow = juce::jmax(1, bars);
    layOut();
}

void ChordChartView::setLoop(juce::Range<double> seconds)
{
    if (seconds == loop)
        return;
    loop = seconds;
    content->repaint();
}

void ChordChartView::setPlayPosition(double seconds)
{
    const auto bar = seconds < 0.0 ? -1 : chart.barAt(seconds);
    if (bar == playBar)
        return;
    // The old bar is repainted before the index changes, so its highlight is cleared.
    if (playBar >= 0)
        content->repaint(barBounds(playBar));
    playBar = bar;
    if (playBar < 0)
        return;
    const auto bounds = barBounds(playBar);
    content->repaint(bounds);
    // The row being played stays in view, with the next row below it where there is room.
    const auto viewTop = getViewPositionY();
    const auto viewHeight = getMaximumVisibleHeight();
    // Example: rowHeight 40 and a 400-pixel view at 0. A bar at y 360 has 360 + 40 > 400, so the
    // view moves to 360 − 40 = 320, keeping the previous row above it.
    if (bounds.getY() < viewTop || bounds.getBottom() + rowHeight > viewTop + viewHeight)
        setViewPosition(0, juce::jmax(0, bounds.getY() - (viewHeight > 3 * rowHeight ? rowHeight : 0)));
}

juce::String ChordChartView::barText(int i) const
{
    const auto& bars = chart.getBars();
    if (i < 0 || i >= (int) bars.size())
        return {};
    const auto& bar = bars[(size_t) i];
    if (bar.repeatsPrevious)
        return "%";
    juce::StringArray names;
    for (const auto& slot : bar.chords)
        names.add(juce::String(chart.name(slot, style)));
    return names.joinIntoString(" ");
}

juce::Rectangle<int> ChordChartView::barBounds(int i) const
{
    // The rows hold bar indices; they are rebuilt on every call and scanned for i, and painting
    // and clicking call this once per bar.
    const auto rows = chart.rows(barsPerRow);
    const auto width = content->getWidth();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == i)
            {
                // Integer division spreads the leftover pixels: a width of 401 with 4 bars per row
                // gives edges 0, 100, 200, 300, 401.
                const auto x0 = (int) c * width / barsPerRow;
                const auto x1 = ((int) c + 1) * width / barsPerRow;
                return { x0, (int) r * rowHeight, x1 - x0, rowHeight };
            }
    return {};
}

float ChordChartView::nameFontHeight() const
{
    // Example: rowHeight 40 gives (40 − 12) × 0.8 = 22.4; 34 gives 17.6; 64 would give 41.6, held
    // to 26.
    return juce::jlimit(minNameHeight, 26.0f, (float) (rowHeight - numberHeight) * 0.8f);
}

void ChordChartView::resized()
{
    // The base runs first, so the maximum visible size read by layOut() is current.
    juce::Viewport::resized();
    layOut();
}

void ChordChartView::layOut()
{
    const auto numRows = (int) chart.rows(barsPerRow).size();
    const auto visibleHeight = getMaximumVisibleHeight();
    // Example: 400 visible pixels with 12 rows give 400 / 8 = 50 per row. With 3 rows, 133 is held
    // to 64. With no rows, the divisor becomes 1.
    rowHeight = juce::jlimit(minRowHeight, maxRowHeight,
                             visibleHeight / juce::jmax(1, juce::jmin(numRows, preferredVisibleRows)));
    const auto width = getMaximumVisibleWidth();
    // At least the visible height, so the empty hint and short charts fill the view; taller charts
    // scroll.
    content->setSize(width, juce::jmax(visibleHeight, numRows * rowHeight));
    content->repaint();
}

void ChordChartView::clickedAt(juce::Point<int> position)
{
    const auto& bars = chart.getBars();
    // The first bar whose rectangle holds the point is reported; a click between rows or past the
    // last bar does nothing.
    for (int i = 0; i < (int) bars.size(); ++i)
        if (barBounds(i).contains(position))
        {
            if (onBarClicked)
                onBarClicked(bars[(size_t) i].startSeconds);
            return;
        }
}

void ChordChartView::paintContent(juce::Graphics& g, juce::Rectangle<int> area)
{
    g.fillAll(background);
    const auto& bars = chart.getBars();
    if (bars.empty())
    {
        g.setColour(juce::Colours::grey);
        g.setFont(15.0f);
        g.drawText("The chart appears here once a song is analysed.", getLocalBounds(), juce::Justification::centred);
        return;
    }
    const juce::Font numberFont((float) numberHeight - 1.0f);
    const juce::Font nameFont(nameFontHeight(), juce::Font::bold);
    for (int i = 0; i < (int) bars.size(); ++i)
    {
        const auto bounds = barBounds(i);
        // Bars outside the repainted area are skipped, which keeps the single-bar repaints of
        // setPlayPosition() cheap.
        if (! bounds.intersects(area))
            continue;
        const auto& bar = bars[(size_t) i];
        if (i == playBar)
        {
            g.setColour(playColour);
            g.fillRect(bounds);
        }
        const juce::Range<double> span(bar.startSeconds, bar.endSeconds);
        if (! loop.isEmpty() && loop.intersects(span))
        {
            g.setColour(loopColour);
            g.fillRect(bounds);
            g.setColour(loopEdge);
            // The start edge is marked only in the bar where the loop begins, and the end edge
            // only where it ends; a loop inside one bar shows both.
            if (loop.getStart() >= span.getStart() && loop.getStart() < span.getEnd())
                g.fillRect(bounds.getX() + 2, bounds.getY(), 3, bounds.getHeight());
            if (loop.getEnd() > span.getStart() && loop.getEnd() <= span.getEnd())
                g.fillRect(bounds.getRight() - 5, bounds.getY(), 3, bounds.getHeight());
        }
        g.setColour(barLine);
        g.fillRect(bounds.getX(), bounds.getY() + 3, 2, bounds.getHeight() - 6);
        g.setFont(numberFont);
        g.setColour(juce::Colours::grey);
        auto numberText = juce::String(bar.number);
        // A bar whose length differs from the chart's meter shows its own, as in "12  3/4".
        if (bar.beats != chart.getBeatsPerBar())
            numberText << "  " << bar.beats << "/4";
        g.drawText(numberText, bounds.getX() + 5, bounds.getY() + 1, bounds.getWidth() - 8, numberHeight,
                   juce::Justification::topLeft);

        // Each chord from where it starts in the bar; a name that would run into the next
        // is made narrower, never cut.
        auto nameArea = bounds.withTrimmedTop(numberHeight).withTrimmedLeft(8).withTrimmedRight(4);
        g.setColour(juce::Colours::black);
        g.setFont(nameFont);
        if (bar.repeatsPrevious)
        {
            g.drawText("%", nameArea, juce::Justification::centredLeft, false);
            continue;
        }
        // Two chords share the bar in halves, as charts write them, whichever beat the second
        // comes on.
        const auto numSlots = (int) bar.chords.size();
        for (int s = 0; s < numSlots; ++s)
        {
            // Example: a 200-pixel name area with two chords gives slots 0–100 and 100–200, each
            // name drawn 2 pixels narrower than its slot.
            const auto x0 = nameArea.getX() + nameArea.getWidth() * s / numSlots;
            const auto x1 = nameArea.getX() + nameArea.getWidth() * (s + 1) / numSlots;
            g.drawFittedText(juce::String(chart.name(bar.chords[(size_t) s], style)), x0, nameArea.getY(), x1 - x0 - 2,
                             nameArea.getHeight(), juce::Justification::centredLeft, 1, 0.4f);
        }
    }
}
