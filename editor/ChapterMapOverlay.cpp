// The chapter map's parts that are drawn fresh on every paint, and its mouse handling.
#include "ChapterMap.h"

#include "QnkColours.h"
#include "TextFormat.h"

#include <cmath>

namespace
{
    using tvk::fonts::Weight;

    constexpr juce::uint32 copiedMilliseconds = 1500;      // how long "Copied" stays after a click
    constexpr int maxAxisLabels = 1000;                     // bounds the axis of a damaged, endless span

    juce::String overMinus3Db()  { return " over " + Lexameter::minusSign() + "3 dB"; }

    // Example: a plot at x 14 with width 200 puts x 64 at 0.25; a zero or NaN width gives 0.
    float fractionAcross (float x, juce::Rectangle<float> plot) noexcept
    {
        if (! (plot.getWidth() > 0.0f))
            return 0.0f;

        return juce::jlimit (0.0f, 1.0f, (x - plot.getX()) / plot.getWidth());
    }

    juce::String axisLabel (double seconds)
    {
        // Truncates to whole seconds: 3725 gives "1:02:05" and 125 gives "2:05".
        const auto s = (juce::int64) seconds;
        const auto hours = (int) (s / 3600);
        const auto minutes = (int) (s / 60 % 60);
        const auto secs = (int) (s % 60);

        if (hours > 0)
            return juce::String::formatted ("%d:%02d:%02d", hours, minutes, secs);

        return juce::String::formatted ("%d:%02d", minutes, secs);
    }

    double axisStep (double span) noexcept
    {
        // Picks the smallest step giving at most 7 intervals. A 100 s span takes 15 s (100 / 10 =
        // 10 is too many), and spans beyond 25200 s fall back to 3600.
        for (double step : { 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0 })
            if (span / step <= 7.0)
                return step;

        return 3600.0;
    }
}

void LexameterEditor::ChapterMap::paintOverlay (juce::Graphics& g, bool levelDrawn)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto measuring = measuringSeconds >= 0;

    // The header runs from y 4 to at most y 22, above the plot's top at 24.
    const juce::Rectangle<float> header (14.0f, 4.0f, std::max (0.0f, w - 28.0f),
                                         std::max (0.0f, std::min (std::max (0.0f, h), 22.0f) - 4.0f));
    g.setFont (uiFont (11.5f, Weight::medium));

    g.setColour (qnk::colours::textDim);
    const auto title = (levelDrawn && measurement.kind == Lexameter::Measurement::playback) ? "Level across what you played"
                     : filesMode ? "Level across the file"
                                 : "Level across the chapter";
    g.drawText (title, header, juce::Justification::centredLeft, false);

    if (measuring)
    {
        auto status = juce::String (measuringExport ? "Measuring an export  " : "Measuring playback  ")
                        + Lexameter::formatTime ((float) measuringSeconds);
        // The UTF-8 bytes are a middle dot used as a separator.
        if (levelDrawn)
            status << juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7")) << "  this map is the last one";

        g.setColour (qnk::colours::amber);
        g.drawText (status, header, juce::Justification::centredRight, false);
    }
    else if (levelDrawn)
    {
        // The count comes from eventsTotal, not from the clamped numEvents used for drawing.
        const auto total = history->eventsTotal;

        if (total <= 0)
        {
            g.setColour (qnk::colours::green.withAlpha ((juce::uint8) 0xcc));
            g.drawText ("No peaks" + overMinus3Db(), header, juce::Justification::centredRight, false);
        }
        else
        {
            g.setColour (qnk::colours::red);
            g.drawText (juce::String (total) + (total == 1 ? " peak" : " peaks") + overMinus3Db(),
                        header, juce::Justification::centredRight, false);
        }
    }

    // Without a level only the drop hint or a waiting message is drawn; labels, axis and hover are
    // skipped.
    if (! levelDrawn)
    {
        if (showDropHint)
        {
            g.setColour (qnk::colours::text);
            g.setFont (uiFont (22.0f, Weight::bold));
            g.drawText ("Drop your chapters here", juce::Rectangle<float> (0.0f, 0.0f, w, std::max (0.0f, h - 28.0f)),
                        juce::Justification::centred, false);

            g.setColour (qnk::colours::textDim);
            g.setFont (uiFont (13.5f, Weight::regular));
            g.drawText ("WAV or MP3: one chapter, several, or a whole folder",
                        juce::Rectangle<float> (0.0f, 34.0f, w, std::max (0.0f, h - 34.0f)),
                        juce::Justification::centred, false);
        }
        else
        {
            g.setColour (qnk::colours::textFaint);
            g.setFont (uiFont (12.0f, Weight::regular));
            const auto text = measuring ? "The map draws when it finishes."
                            : filesMode ? "The file's level draws here once it's checked."
                                        : "The chapter's level draws here when an export (or playback) finishes.";
            g.drawText (text, plot, juce::Justification::centred, false);
        }

        return;
    }

    // −20.5 dB lies midway between the band's edges at −18 and −23.
    drawLineLabel (g, -20.5f, qnk::colours::green, "ACX level");
    drawLineLabel (g, -60.0f, qnk::colours::amber, "Noise limit " + Lexameter::minusSign() + "60");

    const auto span = getSpanSeconds();
    const auto step = axisStep (span);
    g.setColour (qnk::colours::textFaint);
    g.setFont (uiFont (10.0f, Weight::regular));

    // Labels run from 0 to the span with 1 ms of tolerance. Example: a 100 s span with a 15 s step
    // labels 0, 15, …, 90. The first label is left-aligned at its tick so it stays within the
    // plot, and the others are centred in 60 px.
    for (int i = 0; i < maxAxisLabels; ++i)
    {
        const auto t = i * step;
        if (! (t <= span + 0.001))
            break;

        const auto x = secondsToX ((float) t, span);
        const auto top = plot.getBottom() + 5.0f;

        if (i == 0)
            g.drawText (axisLabel (t), juce::Rectangle<float> (x, top, 60.0f, 14.0f), juce::Justification::centredLeft, false);
        else
            g.drawText (axisLabel (t), juce::Rectangle<float> (x - 30.0f, top, 60.0f, 14.0f), juce::Justification::centred, false);
    }

    // The readout shows only while the mouse is over the plot's width.
    if (hoverX >= plot.getX() && hoverX <= plot.getRight())
        paintHover (g, span);
}

void LexameterEditor::ChapterMap::drawLineLabel (juce::Graphics& g, float decibels, juce::Colour colour,
                                                 const juce::String& text) const
{
    const auto font = uiFont (10.0f, Weight::semiBold);
    const auto pillWidth = getTextWidth (font, text) + 12.0f;
    const juce::Rectangle<float> pill (plot.getRight() - pillWidth, dbToY (decibels) - 7.0f, pillWidth, 14.0f);

    g.setColour (juce::Colour (0xd90b0c0eu));
    g.fillRoundedRectangle (pill, 2.0f);

    g.setFont (font);
    g.setColour (colour.withAlpha ((juce::uint8) 0xd9));
    g.drawText (text, pill, juce::Justification::centred, false);
}

void LexameterEditor::ChapterMap::paintHover (juce::Graphics& g, double span)
{
    if (! hasLevel())
        return;

    const auto& map = *history;
    const auto frac = fractionAcross (hoverX, plot);
    auto t = span * frac;

    int chosen = -1;
    float chosenX = 0.0f;

    // When several drawn events lie within 6 px of the mouse, the last one wins, and the readout
    // then shows its exact time and peak.
    for (int i = 0; i < numEvents(); ++i)
    {
        // Events that are not drawn are not snapped to either.
        if (! std::isfinite (map.eventSeconds[i]) || ! std::isfinite (map.eventPeak[i]))
            continue;

        const auto x = secondsToX (map.eventSeconds[i], span);
        if (std::abs (x - hoverX) <= 6.0f)
        {
            chosen = i;
            chosenX = x;
        }
    }

    if (chosen >= 0)
        t = map.eventSeconds[chosen];

    const auto binSeconds = map.binSeconds;
    // The bin is clamped to the held range. Example: 7.3 s with 0.5 s bins gives 14.6, truncated
    // to bin 14.
    const auto bin = binSeconds > 0.0 ? (int) juce::jlimit (0.0, (double) (numBins() - 1), t / binSeconds) : 0;

    const auto cursorX = chosen >= 0 ? chosenX : hoverX;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x40));
    g.fillRect (cursorX, plot.getY(), 1.0f, plot.getHeight());

    auto line1 = Lexameter::formatTime ((float) t);
    // Project time is added only when the pass started more than 50 ms in; mouseUp applies the
    // same rule.
    if (std::isfinite (measurement.startSeconds) && measurement.startSeconds > 0.05f)
        line1 << "   project " << Lexameter::formatTime ((float) (t + measurement.startSeconds));

    const auto linearToDb = [] (float linear, float decibelsPerDecade)
    {
        // Nothing measured reads as −100 dB here, and the readout is not clamped to the plot's
        // −72.
        return (linear > 0.0f && std::isfinite (linear)) ? decibelsPerDecade * std::log10 (linear) : -100.0f;
    };

    const auto line2 = chosen >= 0 ? "Peak " + Lexameter::formatSignedDb (linearToDb (map.eventPeak[chosen], 20.0f))
                                   : "Level " + Lexameter::formatSignedDb (linearToDb (map.power[bin], 10.0f));
    const auto line2Colour = chosen >= 0 ? qnk::colours::red : qnk::colours::textDim;

    // The unsigned subtraction still gives the elapsed time when the millisecond counter wraps.
    const auto copied = copiedAt != 0 && juce::Time::getMillisecondCounter() - copiedAt < copiedMilliseconds;

    const auto line1Font = uiFont (12.0f, Weight::semiBold);
    // The box is at least 168 px wide and flips to the cursor's left when it would pass the plot's
    // right edge.
    const auto boxWidth = std::max (150.0f, getTextWidth (line1Font, line1)) + 18.0f;
    auto boxX = cursorX + 10.0f;
    if (boxX + boxWidth > plot.getRight())
        boxX = cursorX - 10.0f - boxWidth;
    const juce::Rectangle<float> box (boxX, plot.getY() + 4.0f, boxWidth, 50.0f);

    g.setColour (juce::Colour (0xf20b0c0eu));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (juce::Colour (0xff000000u));
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, std::max (0.0f, boxWidth - 1.0f), 49.0f, 4.0f, 1.0f);

    const auto textX = box.getX() + 9.0f;
    const auto textWidth = std::max (0.0f, boxWidth - 18.0f);

    g.setColour (qnk::colours::text);
    g.setFont (line1Font);
    g.drawText (line1, juce::Rectangle<float> (textX, box.getY() + 6.0f, textWidth, 13.0f), juce::Justification::centredLeft, false);

    g.setColour (line2Colour);
    g.setFont (uiFont (11.5f, Weight::regular));
    g.drawText (line2, juce::Rectangle<float> (textX, box.getY() + 19.0f, textWidth, 13.0f), juce::Justification::centredLeft, false);

    g.setColour (copied ? qnk::colours::green : qnk::colours::textFaint);
    g.setFont (uiFont (10.5f, Weight::regular));
    g.drawText (copied ? "Copied" : "Click to copy the time",
                juce::Rectangle<float> (textX, box.getY() + 32.0f, textWidth, 12.0f), juce::Justification::centredLeft, false);
}

//==============================================================================
void LexameterEditor::ChapterMap::mouseMove (const juce::MouseEvent& e)
{
    hoverX = (float) e.x;
    // Any movement clears the "Copied" note.
    copiedAt = 0;
    repaint();
}

void LexameterEditor::ChapterMap::mouseExit (const juce::MouseEvent&)
{
    hoverX = -1.0f;
    repaint();
}

void LexameterEditor::ChapterMap::mouseUp (const juce::MouseEvent& e)
{
    // With no bins a click copies nothing.
    if (numBins() == 0)
        return;

    // Copies the time under the pointer, not a snapped event's time.
    auto t = getSpanSeconds() * fractionAcross ((float) e.x, plot);
    if (std::isfinite (measurement.startSeconds) && measurement.startSeconds > 0.05f)
        t += measurement.startSeconds;

    juce::SystemClipboard::copyTextToClipboard (Lexameter::formatTime ((float) t));
    copiedAt = juce::Time::getMillisecondCounter();
    repaint();
}
