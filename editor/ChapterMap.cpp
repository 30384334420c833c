/*
 * Plots a result's level and peaks over time as a filled curve on a framed background with
 * reference lines. setResult keeps a copy of the measurement and the shared history and drops the
 * level image when either changes; resized drops both images. paint recomputes the plot rectangle,
 * rebuilds any image that is missing or of the wrong physical pixel size, draws them stretched to
 * the component and then the overlay. secondsToX, binToX and dbToY map data to plot coordinates
 * for both the cached drawing and the overlay. Non-finite values from a saved state are clamped or
 * skipped at each step.
 */
#include "ChapterMap.h"

#include "QnkColours.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr float bottomDb = -72.0f;          // the plot's lowest level
    constexpr int maxImageSide = 16384;         // physical pixels; a wider map is stretched

    bool isFinite (double value) noexcept    { return std::isfinite (value); }

    // A linear amplitude or power in dB, with bottomDb for nothing measured (zero, negative,
    // NaN or infinite: a damaged saved state can carry any of them).
    float toPlotDb (float linear, float decibelsPerDecade) noexcept
    {
        // The negated comparison also catches NaN. Example: a power of 0.01 at 10 dB a decade
        // gives −20 dB, an amplitude of 0.5 at 20 gives about −6 dB, and a power of 1e-9 gives
        // −90, clamped to −72.
        if (! (linear > 0.0f) || ! std::isfinite (linear))
            return bottomDb;

        return juce::jlimit (bottomDb, 0.0f, decibelsPerDecade * std::log10 (linear));
    }
}

LexameterEditor::ChapterMap::ChapterMap() = default;

LexameterEditor::ChapterMap::~ChapterMap()
{
    backgroundImage = {};
    levelImage = {};
    history.reset();
}

// paint rebuilds both images at the new size.
void LexameterEditor::ChapterMap::resized()
{
    backgroundImage = {};
    levelImage = {};
}

void LexameterEditor::ChapterMap::setResult (const Lexameter::PassResult& result, float newMeasuringSeconds,
                                             bool newMeasuringExport)
{
    // NaN and infinity mean no running pass, like a negative time.
    const auto wholeSeconds = (newMeasuringSeconds >= 0.0f && std::isfinite (newMeasuringSeconds))
                                  ? (int) std::fmin (newMeasuringSeconds, (float) std::numeric_limits<int>::max() / 2)
                                  : -1;

    // history is compared by pointer, so the level image is rebuilt only for a different History
    // object or for changed measurement values. A change in the running time alone just repaints.
    if (result.history == history && result.measurement.toFloats() == measurement.toFloats())
    {
        if (wholeSeconds == measuringSeconds && newMeasuringExport == measuringExport)
            return;

        measuringSeconds = wholeSeconds;
        measuringExport = newMeasuringExport;
        repaint();
        return;
    }

    measurement = result.measurement;
    history = result.history;
    // Only the level image depends on the result; the background is kept.
    levelImage = {};
    measuringSeconds = wholeSeconds;
    measuringExport = newMeasuringExport;
    repaint();
}

int LexameterEditor::ChapterMap::numBins() const
{
    // The count read from history is clamped to 0..maxBins.
    return history == nullptr ? 0 : juce::jlimit (0, Lexameter::History::maxBins, history->numBins);
}

int LexameterEditor::ChapterMap::numEvents() const
{
    return history == nullptr ? 0 : juce::jlimit (0, Lexameter::History::maxEvents, history->numEvents);
}

bool LexameterEditor::ChapterMap::hasLevel() const
{
    // An rms of −99 or below counts as no level measured.
    return numBins() > 0 && isFinite (history->binSeconds)
            && std::isfinite (measurement.rms) && measurement.rms > -99.0f;
}

double LexameterEditor::ChapterMap::getSpanSeconds() const
{
    const auto measured = std::isfinite (measurement.seconds) ? (double) measurement.seconds : 0.0;
    const auto binned = history != nullptr ? numBins() * history->binSeconds : 0.0;
    // Example: a measurement of 0 s with 120 bins of 0.5 s gives a 60 s span. The 1 ms floor keeps
    // every divisor above zero.
    return std::max ({ measured, isFinite (binned) ? binned : 0.0, 0.001 });
}

float LexameterEditor::ChapterMap::secondsToX (float seconds, double span) const
{
    // Example: 15 s of a 60 s span gives 0.25, a quarter of the plot's width from its left edge;
    // NaN maps to that left edge.
    const auto fraction = std::isnan (seconds) ? 0.0 : juce::jlimit (0.0, 1.0, seconds / std::max (span, 0.001));
    return plot.getX() + (float) fraction * plot.getWidth();
}

float LexameterEditor::ChapterMap::binToX (int bin) const
{
    const auto binSeconds = history != nullptr ? history->binSeconds : 0.0;
    // Times are bin centres: bin 3 of 0.5 s bins is at 1.75 s.
    return secondsToX ((float) ((bin + 0.5) * binSeconds), getSpanSeconds());
}

float LexameterEditor::ChapterMap::dbToY (float decibels) const
{
    const auto clamped = std::isnan (decibels) ? bottomDb : juce::jlimit (bottomDb, 0.0f, decibels);
    // Example: −18 dB gives (−18 + 72) / 72 = 0.75, so y lies a quarter of the height below the
    // top.
    return plot.getY() + (1.0f - (clamped - bottomDb) / -bottomDb) * plot.getHeight();
}

void LexameterEditor::ChapterMap::drawDashedLine (juce::Graphics& g, float decibels, juce::Colour colour) const
{
    g.setColour (colour.withAlpha ((juce::uint8) 0x66));
    const auto y = dbToY (decibels);

    // Each dash is 3 px long every 7 px, and the negated comparison also ends the loop on NaN.
    for (int i = 0;; ++i)
    {
        const auto x = plot.getX() + 7.0f * (float) i;
        if (! (x < plot.getRight()))
            break;
        g.fillRect (x, y, 3.0f, 1.0f);
    }
}

//==============================================================================
void LexameterEditor::ChapterMap::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Physical pixels per component unit; a zero, negative or non-finite scale falls back to 1.
    auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        scale = 1.0f;

    // Example: 300 × 100 units at scale 2 give a 600 × 200 image, and each side is clamped to
    // 1..16384.
    const auto pixelWidth = juce::jlimit (1, maxImageSide, juce::roundToInt (w * scale));
    const auto pixelHeight = juce::jlimit (1, maxImageSide, juce::roundToInt (h * scale));
    const juce::Rectangle<int> pixelSize (pixelWidth, pixelHeight);

    // Leaves 14 px margins at the sides, 24 px at the top for the header and 22 px at the bottom
    // for axis labels.
    plot = { 14.0f, 24.0f, std::max (0.0f, w - 28.0f), std::max (0.0f, std::max (0.0f, h - 24.0f) - 22.0f) };

    // A new background drops the level image too, so both are rebuilt at the same size.
    if (backgroundImage.isNull() || backgroundImage.getBounds() != pixelSize)
    {
        backgroundImage = makeImage (pixelSize, scale, false);
        levelImage = {};
    }

    const auto area = getLocalBounds().toFloat();
    g.drawImage (backgroundImage, area, juce::RectanglePlacement::stretchToFit);

    if (hasLevel())
    {
        // The level image is built only when a level exists.
        if (levelImage.isNull() || levelImage.getBounds() != pixelSize)
            levelImage = makeImage (pixelSize, scale, true);

        g.drawImage (levelImage, area, juce::RectanglePlacement::stretchToFit);
        paintOverlay (g, true);
    }
    else
    {
        paintOverlay (g, false);
    }
}

juce::Image LexameterEditor::ChapterMap::makeImage (juce::Rectangle<int> pixelSize, float scale, bool level) const
{
    juce::Image image (juce::Image::ARGB, pixelSize.getWidth(), pixelSize.getHeight(), true);

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (w <= 0.0f || h <= 0.0f)
        return image;

    // A map wider or taller than the largest image is drawn at the scale that fits.
    if (juce::roundToInt (w * scale) > maxImageSide || juce::roundToInt (h * scale) > maxImageSide)
        scale = std::min ((float) pixelSize.getWidth() / w, (float) pixelSize.getHeight() / h);

    juce::Graphics g (image);
    // Scaling lets the drawing code work in component units.
    g.addTransform (juce::AffineTransform::scale (scale));

    if (level)
        drawLevel (g);
    else
        drawBackground (g);

    return image;
}

void LexameterEditor::ChapterMap::drawBackground (juce::Graphics& g) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (w <= 0.0f || h <= 0.0f)
        return;

    constexpr float corner = 2.8f;
    const auto well = qnk::colours::well;
    const auto black = juce::Colours::black;
    const auto transparent = black.withAlpha ((juce::uint8) 0);

    g.setGradientFill (juce::ColourGradient::vertical (well.darker (0.55f), 0.0f, well, 0.55f * h));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path frame;
        frame.addRoundedRectangle (0.0f, 0.0f, w, h, corner);
        // The shadows and edge lines are clipped to the rounded frame.
        g.reduceClipRegion (frame);

        const auto topShadow = std::min (0.5f * h, 11.0f);
        g.setGradientFill (juce::ColourGradient::vertical (black.withAlpha ((juce::uint8) 0x9e), 0.0f, transparent, topShadow));
        g.fillRect (0.0f, 0.0f, w, topShadow);

        const auto leftShadow = std::min (0.4f * w, 7.0f);
        g.setGradientFill (juce::ColourGradient::horizontal (black.withAlpha ((juce::uint8) 0x4c), 0.0f, transparent, leftShadow));
        g.fillRect (0.0f, 0.0f, leftShadow, h);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x13));
        g.fillRect (0.0f, h - 1.0f, w, 1.0f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x09));
        g.fillRect (w - 1.0f, 0.0f, 1.0f, h);

        g.setColour (black.withAlpha ((juce::uint8) 0x8c));
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), corner, 1.0f);
    }

    g.setColour (qnk::colours::green.withAlpha (0.06f));
    // The band between −18 and −23 dB is tinted; its height is positive because −23 lies lower.
    g.fillRect (plot.getX(), dbToY (-18.0f), plot.getWidth(), dbToY (-23.0f) - dbToY (-18.0f));

    drawDashedLine (g, -3.0f, qnk::colours::red);
    drawDashedLine (g, -18.0f, qnk::colours::green);
    drawDashedLine (g, -23.0f, qnk::colours::green);
    drawDashedLine (g, -60.0f, qnk::colours::amber);
}

void LexameterEditor::ChapterMap::drawLevel (juce::Graphics& g) const
{
    if (! hasLevel())
        return;

    const auto span = getSpanSeconds();
    // −100 dB clamps to the plot's bottom, where the filled area opens and closes.
    const auto bottom = dbToY (-100.0f);
    const auto& map = *history;
    const auto bins = numBins();

    // Only exports shade the leading and trailing room tone, from each edge to head seconds in and
    // tail seconds from the end.
    if (measurement.kind == Lexameter::Measurement::exported)
    {
        g.setColour (qnk::colours::textDim.withAlpha (0.14f));

        // Room tone that is not a finite length counts as not measured.
        if (std::isfinite (measurement.head) && measurement.head > 0.0f)
            g.fillRect (plot.withRight (secondsToX (measurement.head, span)));

        if (std::isfinite (measurement.tail) && measurement.tail > 0.0f)
            g.fillRect (plot.withLeft (secondsToX ((float) (span - measurement.tail), span)));
    }

    juce::Path area, levelLine, peakLine;
    area.preallocateSpace (3 * bins + 9);
    levelLine.preallocateSpace (3 * bins + 3);
    peakLine.preallocateSpace (3 * bins + 3);
    // The area runs up from the bottom at the first bin's centre, through each level point, back
    // down at the last bin's centre, and closes.
    area.startNewSubPath (binToX (0), bottom);

    for (int i = 0; i < bins; ++i)
    {
        const auto x = secondsToX ((float) ((i + 0.5) * map.binSeconds), span);
        // power is read at 10 dB a decade and peak amplitude at 20.
        const auto levelY = dbToY (toPlotDb (map.power[i], 10.0f));
        const auto peakY = dbToY (toPlotDb (map.peak[i], 20.0f));

        area.lineTo (x, levelY);

        if (i == 0)
        {
            levelLine.startNewSubPath (x, levelY);
            peakLine.startNewSubPath (x, peakY);
        }
        else
        {
            levelLine.lineTo (x, levelY);
            peakLine.lineTo (x, peakY);
        }
    }

    area.lineTo (binToX (bins - 1), bottom);
    area.closeSubPath();

    const auto teal = Lexameter::colours::teal;
    const auto tealLight = Lexameter::colours::tealLight;

    // The faint peak line is drawn first, so the fill and the level line lie over it.
    g.setColour (tealLight.withAlpha (0.28f));
    g.strokePath (peakLine, juce::PathStrokeType (1.0f));

    if (plot.getHeight() > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient::vertical (teal.withAlpha (0.5f), plot.getY(),
                                                           teal.withAlpha (0.03f), plot.getBottom()));
        g.fillPath (area);
    }

    g.setColour (tealLight);
    g.strokePath (levelLine, juce::PathStrokeType (1.2f));

    const auto red = qnk::colours::red;
    const auto limitY = dbToY (-3.0f);

    for (int i = 0; i < numEvents(); ++i)
    {
        // An event without a finite time or peak cannot be placed: it is not drawn.
        if (! std::isfinite (map.eventSeconds[i]) || ! std::isfinite (map.eventPeak[i]))
            continue;

        const auto x = secondsToX (map.eventSeconds[i], span);
        const auto y = dbToY (toPlotDb (map.eventPeak[i], 20.0f));

        g.setColour (red);
        // A red stem joins the −3 dB line to the event only when its peak lies above that line.
        if (limitY > y)
            g.fillRect (x - 1.0f, y, 2.0f, limitY - y);

        g.setColour (red.withAlpha (0.3f));
        g.fillEllipse (x - 6.0f, y - 6.0f, 12.0f, 12.0f);

        g.setColour (red);
        g.fillEllipse (x - 2.5f, y - 2.5f, 5.0f, 5.0f);
    }
}
