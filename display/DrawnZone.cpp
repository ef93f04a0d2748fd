/*
 * Draws one audio file as a zoomable strip: waveform thumbnail, coloured chord zones built from
 * cue points, beat ticks, bar lines with numbers, bar names, a drag selection and the play cursor.
 * Zones are child components placed at each cue point's relative position times the current width,
 * so resized and changeZoom only rescale them. fitLabel picks the form of a zone's name that fits
 * and records its textArea, which paintBarNames then avoids. Time converts to pixels through
 * lengthInSeconds and getWidth; while the length is 0, beats, bar names, selection and cursor stay
 * hidden.
 */
#include "display/DrawnZone.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float markerWidth = 1.5f;
constexpr int labelHeight = 24;
// The labels sit in this strip at the top; the waveform is drawn below it.
constexpr int waveformTop = 20;
// Source samples per waveform summary sample.
constexpr int samplesPerThumbnailSample = 128;
// Below this a drag is a click that shook.
constexpr float dragThresholdPixels = 4.0f;
const juce::Colour beatColour { 0x66000000 };
const juce::Colour barColour { 0xcc000000 };
// Closest spacing, in pixels, at which beat ticks, bar lines and bar numbers are drawn.
constexpr double minTickSpacing = 4.0;
constexpr double minBarLineSpacing = 12.0;
// A bar number needs its own width and this much space before the next one.
constexpr double barNumberGap = 6.0;
constexpr float cursorWidth = 3.0f;
constexpr float cursorHeadHalfWidth = 6.0f;
constexpr float cursorHeadHeight = 9.0f;
const juce::Colour cursorColour { 0xffffffff };
const juce::Colour cursorEdgeColour { 0xff101010 };
// Space around a label's text; narrow zones need every pixel.
constexpr int labelPadding = 2;
// Bar names keep this distance from each other and from the labels.
constexpr float barNameGap = 4.0f;
// Narrower zones show only their colour: a line at each would hide the colours.
constexpr float minZoneWidthForLine = 4.0f;
const juce::Colour selectionColour { 0x44000000 };
const juce::Colour selectionEdgeColour { 0xff202020 };
}

// The thumbnail reads through the program's format manager and announces loaded data as change
// messages, each of which repaints.
DrawnZone::DrawnZone(juce::AudioFormatManager& formatManager)
    : audioThumbnail(samplesPerThumbnailSample, formatManager, thumbnailCache)
{
    audioThumbnail.addChangeListener(this);
    // White with a dark edge: seen on the dark waveform and on every zone colour.
    currentPositionMarker.setFill(cursorColour);
    currentPositionMarker.setStrokeFill(cursorEdgeColour);
    currentPositionMarker.setStrokeType(juce::PathStrokeType(1.0f));
    // The marker child draws the cursor's full-height line; its triangular head is painted in
    // paintOverChildren, above every zone part.
    addAndMakeVisible(currentPositionMarker);
    // Until the first updateCursorPosition while playing.
    currentPositionMarker.setVisible(false);
}

DrawnZone::~DrawnZone()
{
    // Unregistering first keeps the thumbnail from calling back into this object while it is
    // destroyed.
    audioThumbnail.removeChangeListener(this);
    removeCuePoints();
}

void DrawnZone::setFile(const juce::File& file)
{
    // A folder is ignored and the previous source stays.
    if (file.isDirectory())
        return;
    // The thumbnail takes ownership of the new input source.
    audioThumbnail.setSource(new juce::FileInputSource(file, false));
}

// Clears the waveform, zoom, cursor following, length, beats and selection. Cue points and bar
// names are kept, and the component's width is not changed here.
void DrawnZone::reset()
{
    audioThumbnail.setSource(nullptr);
    zoomFactor = 1.0f;
    viewShouldFollowCursor = true;
    lengthInSeconds = 0.0;
    beatMarks.clear();
    selection = {};
    repaint();
}

juce::Font DrawnZone::labelFont()
{
    return juce::Font(14.0f, juce::Font::bold);
}

void DrawnZone::setBarNames(std::vector<BarName> names)
{
    barNames = std::move(names);
    repaint();
}

void DrawnZone::setBeatMarks(std::vector<BeatMark> marks)
{
    beatMarks = std::move(marks);
    // The means drive the thinning in paintBeatMarks. Example: 9 marks over 8 s give 1 s per beat;
    // if 3 of them start bars, 8 / 2 = 4 s per bar. With one mark, or fewer than two bars, a mean
    // stays 0, which turns thinning off.
    meanBeatSeconds = meanBarSeconds = 0.0;
    if (beatMarks.size() > 1)
    {
        const auto span = beatMarks.back().seconds - beatMarks.front().seconds;
        meanBeatSeconds = span / (double) (beatMarks.size() - 1);
        const auto numBars =
            std::count_if(beatMarks.begin(), beatMarks.end(), [](const BeatMark& mark) { return mark.barNumber > 0; });
        if (numBars > 1)
            meanBarSeconds = span / (double) (numBars - 1);
    }
    repaint();
}

// -1 for an index out of range; otherwise the mark's pixel column, rounded down.
int DrawnZone::getBeatMarkX(int i) const
{
    if (i < 0 || i >= (int) beatMarks.size())
        return -1;
    return (int) std::floor(xAtSeconds(beatMarks[(size_t) i].seconds));
}

// Both conversions return 0 while the width or the length is 0, so neither divides by zero.
double DrawnZone::secondsAtX(float x) const
{
    return getWidth() > 0 ? (double) (x / (float) getWidth()) * lengthInSeconds : 0.0;
}

float DrawnZone::xAtSeconds(double seconds) const
{
    return lengthInSeconds > 0.0 ? (float) getWidth() * (float) (seconds / lengthInSeconds) : 0.0f;
}

void DrawnZone::setSelection(juce::Range<double> seconds)
{
    // The range is clamped to the file. A range left with no length, because it is outside the
    // file or a single point, clears the selection.
    const auto clamped = seconds.getIntersectionWith({ 0.0, lengthInSeconds });
    selection = clamped.getLength() > 0.0 ? clamped : juce::Range<double>();
    repaint();
}

// Each call extends the chain to the right: the previous zone is cut to end at the new position,
// and the new zone reaches the right edge. Example: at width 1000, a cue point at 0.2 spans
// 200–1000 until one at 0.5 arrives; then it spans 200–500 and the new one 500–1000.
void DrawnZone::addCuePointRelative(float position, juce::Colour colour, juce::String description,
                                    juce::StringArray shorterNames)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto x = position * w;

    cuepoints.emplace_back(position, colour, description);
    cuepoints.back().shorterNames = std::move(shorterNames);
    const auto count = cuepoints.size();

    if (count > 1)
    {
        auto& previous = *cuepointsDrawn.back();
        const auto previousX = cuepoints[count - 2].position * w;
        previous.zone->setRectangle(juce::Rectangle<float>(previousX, 0.0f, x - previousX, h));
        // Labels start 3 px right of their zone's marker line.
        fitLabel((int) count - 2, { (int) (previousX + 3.0f), 0, (int) (x - previousX), labelHeight });
        previous.line->setVisible(x - previousX >= minZoneWidthForLine);
    }

    auto line = std::make_unique<juce::DrawableRectangle>();
    line->setRectangle(juce::Rectangle<float>(x, 0.0f, markerWidth, h));
    addAndMakeVisible(*line);
    line->setFill(juce::Colours::red);

    auto zoneArea = std::make_unique<juce::DrawableRectangle>();
    zoneArea->setRectangle(juce::Rectangle<float>(x, 0.0f, w - x, h));
    zoneArea->setFill(colour);
    addAndMakeVisible(*zoneArea);

    auto label = std::make_unique<juce::Label>();
    label->setFont(labelFont());
    label->setColour(juce::Label::textColourId, juce::Colours::black);
    label->setBorderSize({ 0, labelPadding, 0, labelPadding });
    label->setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(*label);
    label->setTooltip(description);
    // A click on a label seeks like a click anywhere else in the zone.
    label->addMouseListener(this, false);

    cuepointsDrawn.push_back(std::make_unique<CuepointDrawn>(std::move(line), std::move(zoneArea), std::move(label)));
    fitLabel((int) count - 1, { (int) (x + 3.0f), 0, (int) (w - x), labelHeight });

    // Keep the cursor above every cue point part.
    removeChildComponent(&currentPositionMarker);
    addChildComponent(currentPositionMarker);
}

// Each CuepointDrawn's parts leave this component as they are destroyed, last zone first.
// shrink_to_fit then releases the vectors' storage.
void DrawnZone::removeCuePoints()
{
    while (! cuepointsDrawn.empty())
        cuepointsDrawn.pop_back();
    cuepointsDrawn.shrink_to_fit();
    cuepoints.clear();
    cuepoints.shrink_to_fit();
}

// Tries the description, then each shorter name, keeping the first non-empty one whose width fits
// in bounds less padding; with none, the label is emptied and textArea cleared. textArea covers
// only the text plus padding. Example: bounds 64 px wide give room 60. With an 80 px description
// and shorter names of 50 and 20 px, the 50 px form shows and textArea is 54 px wide.
void DrawnZone::fitLabel(int i, juce::Rectangle<int> bounds)
{
    auto& drawn = *cuepointsDrawn[(size_t) i];
    const auto& cuepoint = cuepoints[(size_t) i];
    const auto font = drawn.label->getFont();
    const auto room = (float) (bounds.getWidth() - 2 * labelPadding);
    juce::String text;
    juce::StringArray forms { cuepoint.description };
    forms.addArray(cuepoint.shorterNames);
    for (const auto& form : forms)
        if (form.isNotEmpty() && font.getStringWidthFloat(form) <= room)
        {
            text = form;
            break;
        }
    const auto old = drawn.textArea;
    drawn.label->setBounds(bounds);
    drawn.label->setText(text, juce::dontSendNotification);
    drawn.textArea = text.isEmpty()
                         ? juce::Rectangle<int>()
                         : bounds.withWidth((int) std::ceil(font.getStringWidthFloat(text)) + 2 * labelPadding);
    // The bar names avoid the labels: they are drawn again where a label came or went.
    if (! barNames.empty() && old != drawn.textArea)
    {
        // Both areas are widened by 200 px each side to cover bar names placed differently now
        // that the label changed.
        repaint(old.expanded(200, 0));
        repaint(drawn.textArea.expanded(200, 0));
    }
}

// Places zone i between x0 and x1: line at x0, label inset by 3 px, zone fill across the span.
void DrawnZone::layOutCuePoint(int i, float x0, float x1)
{
    auto& drawn = *cuepointsDrawn[(size_t) i];
    const auto h = (float) getHeight();
    drawn.line->setRectangle(juce::Rectangle<float>(x0, 0.0f, markerWidth, h));
    fitLabel(i, { (int) (x0 + 3.0f), 0, (int) (x1 - x0), labelHeight });
    drawn.zone->setRectangle(juce::Rectangle<float>(x0, 0.0f, x1 - x0, h));
    drawn.line->setVisible(x1 - x0 >= minZoneWidthForLine);
}

// Lays out every zone again from its relative position at the current width; the last one runs to
// the right edge.
void DrawnZone::reDrawCuePoints()
{
    const auto w = (float) getWidth();
    const auto count = (int) cuepoints.size();
    for (int i = 0; i < count; ++i)
    {
        const auto x0 = w * cuepoints[(size_t) i].position;
        const auto x1 = i + 1 < count ? w * cuepoints[(size_t) i + 1].position : w;
        layOutCuePoint(i, x0, x1);
    }
}

// Moves the label of the zone containing viewX to start there, so a zone scrolled partly out of
// view shows its name at the visible edge. The 3 px inset on each side takes 6 px from the width.
// When viewX lies exactly on a marker line, the earlier zone takes it. The last zone is relabelled
// only if its line is at or left of viewX.
void DrawnZone::replaceDescription(int viewX)
{
    const auto count = (int) cuepoints.size();
    if (count == 0)
        return;

    const auto w = (float) getWidth();
    for (int i = 0; i + 1 < count; ++i)
    {
        const auto lineX = cuepointsDrawn[(size_t) i]->line->getX();
        const auto nextLineX = cuepointsDrawn[(size_t) i + 1]->line->getX();
        if (lineX <= viewX && viewX <= nextLineX)
        {
            const auto end = w * cuepoints[(size_t) i + 1].position;
            fitLabel(i, { viewX + 3, 0, (int) (end - (float) viewX - 6.0f), labelHeight });
            return;
        }
    }

    auto& last = *cuepointsDrawn.back();
    if (last.line->getX() <= viewX)
        fitLabel(count - 1, { viewX + 3, 0, (int) (w - (float) viewX - 6.0f), labelHeight });
}

void DrawnZone::changeZoom(float delta)
{
    zoomFactor = juce::jmin(100.0f, juce::jmax(1.0f, zoomFactor + delta * zoomFactor));
    setSize((int) ((float) getParentWidth() * zoomFactor), getHeight());
    updateCursorPosition();
    if (isPlaying)
        viewShouldFollowCursor = false;
}

void DrawnZone::updateCursorPosition()
{
    // Nothing loaded (length 0): there is no position to show.
    if (! isPlaying || lengthInSeconds <= 0.0)
    {
        currentPositionMarker.setVisible(false);
        return;
    }
    const auto headArea = [this](float x) {
        return juce::Rectangle<float>(x - cursorHeadHalfWidth - 2.0f, 0.0f, 2.0f * cursorHeadHalfWidth + 4.0f,
                                      cursorHeadHeight + 2.0f)
            .getSmallestIntegerContainer();
    };
    // Example: 30 s into a 120 s file on a 2000 px strip puts the cursor at 500 px.
    const auto x = (float) getWidth() * (float) (playPosition / lengthInSeconds);
    // This component paints the head, not the marker child. So when the cursor moved or was
    // hidden, both the old and the new head areas are repainted.
    if (x != cursorX || ! currentPositionMarker.isVisible())
    {
        repaint(headArea(cursorX));
        repaint(headArea(x));
    }
    cursorX = x;
    currentPositionMarker.setVisible(true);
    currentPositionMarker.setRectangle(
        juce::Rectangle<float>(x - cursorWidth / 2.0f, 0.0f, cursorWidth, (float) getHeight()));
}

void DrawnZone::paintCursorHead(juce::Graphics& g)
{
    if (! currentPositionMarker.isVisible())
        return;
    juce::Path head;
    head.addTriangle(cursorX - cursorHeadHalfWidth, 0.0f, cursorX + cursorHeadHalfWidth, 0.0f, cursorX,
                     cursorHeadHeight);
    g.setColour(cursorColour);
    g.fillPath(head);
    g.setColour(cursorEdgeColour);
    g.strokePath(head, juce::PathStrokeType(1.0f));
}

// The waveform fills the area below the label strip; a component no taller than the strip draws
// none.
void DrawnZone::drawChannels(juce::Graphics& g)
{
    if (getHeight() <= waveformTop)
        return;
    audioThumbnail.drawChannels(g, { 0, waveformTop, getWidth(), getHeight() - waveformTop }, 0.0,
                                audioThumbnail.getTotalLength(), 1.0f);
}

int DrawnZone::getNumOfCuepoints() const
{
    return (int) cuepoints.size();
}

float DrawnZone::getCuepointPositionRelative(int i) const
{
    return isValidIndex(i) ? cuepoints[(size_t) i].position : 0.0f;
}

float DrawnZone::getCuepointPositionInSec(int i) const
{
    return isValidIndex(i) ? (float) (cuepoints[(size_t) i].position * lengthInSeconds) : 0.0f;
}

int DrawnZone::getCurrentPositionMarkerPosX() const
{
    return (int) cursorX;
}

void DrawnZone::setIsPlaying(bool playing)
{
    // Starting playback makes the view follow the cursor again.
    if (playing && ! isPlaying)
        viewShouldFollowCursor = true;
    isPlaying = playing;
}

bool DrawnZone::isLineVisible(int i) const
{
    return isValidIndex(i) && cuepointsDrawn[(size_t) i]->line->isVisible();
}

juce::Rectangle<float> DrawnZone::getLineRectangle(int i) const
{
    return isValidIndex(i) ? cuepointsDrawn[(size_t) i]->line->getRectangle().getBoundingBox()
                           : juce::Rectangle<float>();
}

juce::Rectangle<float> DrawnZone::getZoneRectangle(int i) const
{
    return isValidIndex(i) ? cuepointsDrawn[(size_t) i]->zone->getRectangle().getBoundingBox()
                           : juce::Rectangle<float>();
}

juce::Rectangle<int> DrawnZone::getLabelBounds(int i) const
{
    return isValidIndex(i) ? cuepointsDrawn[(size_t) i]->label->getBounds() : juce::Rectangle<int>();
}

juce::String DrawnZone::getLabelText(int i) const
{
    return isValidIndex(i) ? cuepointsDrawn[(size_t) i]->label->getText() : juce::String();
}

void DrawnZone::mouseDown(const juce::MouseEvent& event)
{
    const auto x = (float) event.getEventRelativeTo(this).x;
    // Every press asks for a seek: the position in seconds is stored and a change message is sent.
    newPlayPosition = (x / (float) getWidth()) * lengthInSeconds;
    viewShouldFollowCursor = true;
    dragStartX = x;
    dragging = false;
    selectionClearedOnDown = false;
    // A press outside the selection clears it and notes that, so mouseUp reports the change even
    // without a drag.
    if (! selection.isEmpty() && ! selection.contains(newPlayPosition))
    {
        selection = {};
        selectionClearedOnDown = true;
        repaint();
    }
    sendChangeMessage();
}

void DrawnZone::mouseDrag(const juce::MouseEvent& event)
{
    // Clamped to the component, so a drag past either edge selects up to the file's start or end.
    const auto x = juce::jlimit(0.0f, (float) getWidth(), event.getEventRelativeTo(this).position.x);
    if (! dragging && std::abs(x - dragStartX) < dragThresholdPixels)
        return;
    dragging = true;
    // The selection always runs between the press point and the current point, whichever way the
    // drag goes.
    setSelection({ secondsAtX(juce::jmin(x, dragStartX)), secondsAtX(juce::jmax(x, dragStartX)) });
}

void DrawnZone::mouseUp(const juce::MouseEvent&)
{
    // The selection listener hears once per gesture: after a drag, or after a press that only
    // cleared a selection.
    if ((dragging || selectionClearedOnDown) && onSelectionChanged)
        onSelectionChanged();
    dragging = false;
    selectionClearedOnDown = false;
}

void DrawnZone::paint(juce::Graphics& g)
{
    drawChannels(g);
}

// Painted over the zone children, so the selection shading, beat marks, bar names and cursor head
// all lie on top of the zone colours.
void DrawnZone::paintOverChildren(juce::Graphics& g)
{
    const auto h = (float) getHeight();
    if (! selection.isEmpty())
    {
        const auto x0 = xAtSeconds(selection.getStart());
        const auto x1 = xAtSeconds(selection.getEnd());
        g.setColour(selectionColour);
        g.fillRect(juce::Rectangle<float>(x0, 0.0f, x1 - x0, h));
        g.setColour(selectionEdgeColour);
        g.fillRect(juce::Rectangle<float>(x0, 0.0f, 2.0f, h));
        g.fillRect(juce::Rectangle<float>(x1 - 2.0f, 0.0f, 2.0f, h));
    }

    paintBeatMarks(g);
    paintBarNames(g);
    paintCursorHead(g);
}

// Rebuilds drawnBarNames on each paint. Candidates are named bars whose zone shows no label of its
// own. A bar is dropped when it repeats the previous candidate's first name and that candidate's
// zone is also unlabelled. Each candidate gets the longest form fitting before both the next label
// and the next candidate, else the shortest form fitting before the next label. It is skipped if
// it would come within the gap of the previous name, overlap a label or pass the right edge.
void DrawnZone::paintBarNames(juce::Graphics& g)
{
    drawnBarNames.clear();
    if (barNames.empty() || lengthInSeconds <= 0.0 || cuepoints.empty())
        return;
    const auto font = labelFont();
    g.setFont(font);
    const auto w = (float) getWidth();
    // A bar gets its name only where its chord's zone is too narrow for the zone's own.
    const auto hasOwnLabel = [&](double seconds) {
        const auto position = (float) (seconds / lengthInSeconds);
        int zone = -1;
        // The zone is the last cue point at or before the bar's time; the small tolerance keeps a
        // bar lying exactly on a zone start inside that zone despite float rounding.
        for (int i = 0; i < (int) cuepoints.size() && cuepoints[(size_t) i].position <= position + 1.0e-6f; ++i)
            zone = i;
        return zone >= 0 && ! cuepointsDrawn[(size_t) zone]->textArea.isEmpty();
    };
    std::vector<size_t> candidates;
    for (size_t i = 0; i < barNames.size(); ++i)
    {
        if (barNames[i].names.isEmpty() || hasOwnLabel(barNames[i].seconds))
            continue;
        if (! candidates.empty() && barNames[candidates.back()].names[0] == barNames[i].names[0]
            && ! hasOwnLabel(barNames[candidates.back()].seconds))
            continue;
        candidates.push_back(i);
    }
    const auto nextLabelAfter = [&](float x) {
        auto end = w;
        for (const auto& drawn : cuepointsDrawn)
            if (! drawn->textArea.isEmpty() && (float) drawn->textArea.getX() >= x)
                end = juce::jmin(end, (float) drawn->textArea.getX());
        return end;
    };
    const auto overlapsLabel = [&](juce::Rectangle<float> area) {
        for (const auto& drawn : cuepointsDrawn)
            if (! drawn->textArea.isEmpty() && drawn->textArea.toFloat().intersects(area))
                return true;
        return false;
    };
    const auto clip = g.getClipBounds().toFloat();
    auto lastEnd = -1.0e9f;
    for (size_t c = 0; c < candidates.size(); ++c)
    {
        const auto& bar = barNames[candidates[c]];
        // Names start 2 px right of their bar's position.
        const auto x = xAtSeconds(bar.seconds) + 2.0f;
        if (x < lastEnd + barNameGap)
            continue;
        const auto labelEnd = nextLabelAfter(x);
        const auto nextBar = c + 1 < candidates.size() ? xAtSeconds(barNames[candidates[c + 1]].seconds) : w;
        const auto room = juce::jmin(labelEnd, nextBar) - x - barNameGap;
        // The longest form that leaves the next bar its place, else the shortest that fits at all.
        juce::String text;
        for (const auto& form : bar.names)
            if (font.getStringWidthFloat(form) + 4.0f <= room)
            {
                text = form;
                break;
            }
        if (text.isEmpty()
            && font.getStringWidthFloat(bar.names[bar.names.size() - 1]) + 4.0f <= labelEnd - x - barNameGap)
            text = bar.names[bar.names.size() - 1];
        if (text.isEmpty())
            continue;
        const juce::Rectangle<float> area(x, 1.0f, font.getStringWidthFloat(text) + 4.0f, (float) waveformTop - 2.0f);
        if (overlapsLabel(area) || area.getRight() > w)
            continue;
        lastEnd = area.getRight();
        drawnBarNames.add(text);
        // Placement is decided even outside the clip, so lastEnd and drawnBarNames come out the
        // same for a partial repaint.
        if (! area.intersects(clip))
            continue;
        g.setColour(juce::Colours::white.withAlpha(0.85f));
        g.fillRoundedRectangle(area, 3.0f);
        g.setColour(juce::Colours::black);
        g.drawText(text, area, juce::Justification::centred, false);
    }
}

void DrawnZone::paintBeatMarks(juce::Graphics& g)
{
    if (beatMarks.empty() || lengthInSeconds <= 0.0)
        return;
    // Zoomed out on a long file, beats and bars come closer than a pixel and would paint the
    // zones black: ticks only with room between them, and only every 2nd, 4th, 8th... bar
    // line and number when bars are tight.
    const auto pixelsPerSecond = (double) getWidth() / lengthInSeconds;
    const bool showTicks = meanBeatSeconds <= 0.0 || meanBeatSeconds * pixelsPerSecond >= minTickSpacing;
    // Doubles the step until bars that far apart are at least minSpacing pixels apart; the 2^24
    // cap ends the loop. Example: 0.5 s bars at 10 px per second are 5 px apart. Step 1, then 2,
    // then 4 gives 20 px ≥ 12, so every 4th bar line is drawn.
    const auto everyNthBar = [&](double minSpacing) {
        int step = 1;
        while (meanBarSeconds > 0.0 && (double) step * meanBarSeconds * pixelsPerSecond < minSpacing
               && step < (1 << 24))
            step *= 2;
        return step;
    };
    const juce::Font numberFont(12.0f, juce::Font::bold);
    // At least one mark exists here, because of the return above.
    const auto lastBar = std::max_element(beatMarks.begin(), beatMarks.end(), [](const BeatMark& a, const BeatMark& b) {
                             return a.barNumber < b.barNumber;
                         })->barNumber;
    // Spacing for numbers is the widest bar number plus the gap. Both steps are powers of two, and
    // numberStep is at least lineStep. Numbers therefore fall only on bars that also get a line.
    const auto minBarNumberSpacing = (double) numberFont.getStringWidthFloat(juce::String(lastBar)) + barNumberGap;
    const int lineStep = everyNthBar(minBarLineSpacing);
    const int numberStep = std::max(lineStep, everyNthBar(minBarNumberSpacing));

    // Where the tempo is faster than the mean, marks may still crowd: each one keeps its
    // distance from the last one drawn. Decided from the first mark on, so that a repaint of
    // part of the view draws the same marks.
    // Ticks stay below the label strip; bar lines run the full height, numbers at the bottom.
    const auto clip = g.getClipBounds();
    g.setFont(numberFont);
    double lastTick = -1.0e9, lastLine = -1.0e9, lastNumber = -1.0e9;
    for (int i = 0; i < (int) beatMarks.size(); ++i)
    {
        const auto x = getBeatMarkX(i);
        if (x > clip.getRight())
            break;
        // Marks up to 30 px left of the clip are still drawn, so a bar number starting there can
        // reach into the repainted area.
        const bool visible = x >= clip.getX() - 30;
        const auto bar = beatMarks[(size_t) i].barNumber;
        if (bar > 0 && (bar - 1) % lineStep == 0 && x - lastLine >= minBarLineSpacing)
        {
            lastLine = x;
            const bool withNumber = (bar - 1) % numberStep == 0 && x - lastNumber >= minBarNumberSpacing;
            if (withNumber)
                lastNumber = x;
            if (! visible)
                continue;
            g.setColour(barColour);
            g.fillRect(x, 0, 2, getHeight());
            if (withNumber)
            {
                // On a light patch, so the number reads over the waveform and every colour.
                const auto text = juce::String(bar);
                const juce::Rectangle<int> area(x + 3, getHeight() - 15,
                                                (int) std::ceil(numberFont.getStringWidthFloat(text)) + 3, 14);
                g.setColour(juce::Colours::white.withAlpha(0.75f));
                g.fillRect(area);
                g.setColour(juce::Colours::black);
                g.drawText(text, area, juce::Justification::centred, false);
            }
        }
        else if (bar <= 0 && showTicks && x - lastTick >= minTickSpacing)
        {
            lastTick = x;
            if (! visible)
                continue;
            g.setColour(beatColour);
            g.fillRect(x, waveformTop, 1, getHeight() - waveformTop);
        }
    }
}

void DrawnZone::resized()
{
    // A new size, from zooming or the parent, rescales every zone from its relative position.
    reDrawCuePoints();
}

void DrawnZone::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Only the thumbnail's change messages repaint, as more of the waveform becomes available.
    if (source == &audioThumbnail)
        repaint();
}
