/*
 * Paints the status bar: a state dot, a shaded well behind the file cells when running as a
 * plug-in, a result badge, and a lead word followed by detail text. The text row runs from just
 * after the file controls to 10 px before the all-files or clear button. Each badge is drawn at
 * the row's right end, and removeBadge then narrows the row so the text cannot run under it.
 * Positions are read from child components' current bounds, so those components must already be
 * laid out.
 */
#include "LexameterEditor.h"

#include "QnkColours.h"

namespace
{
    /** Takes a badge's width plus 12 px off the row's right end. */
    void removeBadge (juce::Rectangle<float>& row, float badgeWidth)
    {
        // The row never shrinks below zero width. For example, a 300 px row and a 90 px badge
        // leave 198 px.
        row.setWidth (row.getWidth() - juce::jmin (row.getWidth(), badgeWidth + 12.0f));
    }
}

void LexameterEditor::paintStatusBar (juce::Graphics& g, const View& view, const Lexameter::Advice& advice)
{
    const auto area = statusBarArea.toFloat();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const bool hasResult = view.current.measurement.kind != Lexameter::Measurement::none;

    drawCard (g, area, qnk::colours::panel);

    // The dot is amber while measuring, teal once a result exists, and faint otherwise.
    const auto dotColour = view.live ? qnk::colours::amber
                         : hasResult ? Lexameter::colours::teal
                                     : qnk::colours::textFaint;
    // The 9 px dot is centred in a 10 px slot that starts 14 px from the bar's left edge, so a
    // wide bar puts it at x + 14.5. It is also centred vertically.
    const juce::Rectangle<float> dot (x + 14.0f + (juce::jmin (juce::jmax (w - 28.0f, 0.0f), 10.0f) - 9.0f) / 2.0f,
                                      y + (juce::jmax (h, 0.0f) - 9.0f) / 2.0f, 9.0f, 9.0f);

    if (hasResult)
    {
        g.setColour (dotColour.withAlpha (0.25f));
        // A 17 px translucent halo, 4 px wider than the dot on each side, marks that a result
        // exists.
        g.fillEllipse (dot.getX() - 4.0f, dot.getY() - 4.0f, 17.0f, 17.0f);
    }

    g.setColour (dotColour);
    g.fillEllipse (dot);

    if (! isStandalone)
    {
        // The well covers the union of both cells, or whichever one alone is non-empty.
        auto cells = lastExportCell;
        if (cells.isEmpty())
            cells = filesCell;
        else if (! filesCell.isEmpty())
            cells = cells.getUnion (filesCell);

        g.setColour (qnk::colours::well);
        g.fillRoundedRectangle (cells.toFloat(), 2.4f);
    }

    const float x0 = nextFileButton.isVisible() ? (float) nextFileButton.getRight() + 10.0f
                                                : (float) filesCell.getRight() + (isStandalone ? 4.0f : 16.0f);
    const float r = (float) (filesMode ? allFilesButton.getX() : clearButton.getX()) - 10.0f;
    // If the right limit falls left of the start, the row collapses to zero width at the right
    // limit.
    juce::Rectangle<float> row (juce::jmin (x0, r), y, juce::jmax (r - x0, 0.0f), h);

    if (hasResult && ! view.live)
    {
        // A badge is shown only for a finished result, never during a live pass. A pass badge
        // appears only on the export tab; other tabs get a neutral badge.
        const int failed = advice.countFailedChecks();

        if (! advice.checks[0] || failed > 0)
            removeBadge (row, drawPill (g, row, juce::String (failed) + " TO FIX", qnk::colours::red, juce::Colour (0xff1d0f0f), 1.0f, 32.0f));
        else if (view.exportTab)
            removeBadge (row, drawPill (g, row, "PASSES ACX", qnk::colours::green, juce::Colour (0xff0f1a12), 1.0f, 32.0f));
        else
            removeBadge (row, drawPill (g, row, "PLAYBACK ONLY", qnk::colours::well, qnk::colours::textDim, 1.0f, 32.0f));
    }

    juce::String lead, detail;

    if (view.filesMode)
    {
        if (view.fileCount > 0)
        {
            // fileIndex counts from zero, so index 2 of 5 reads "3 of 5". The counter is left out
            // when there is only one file.
            if (view.fileCount > 1)
                lead << (view.fileIndex + 1) << " of " << view.fileCount;

            detail = view.fileName;

            if (view.pending)
            {
                // Progress is clamped to 0 to 1 and shown as a whole percentage, so 0.456 reads
                // 46%.
                detail << middleDotSeparator << "checking " << juce::roundToInt (juce::jlimit (0.0f, 1.0f, view.progress) * 100.0f) << "%";
            }
            else if (view.error.isNotEmpty())
            {
                removeBadge (row, drawPill (g, row, "CAN'T READ", qnk::colours::well, qnk::colours::textDim, 1.0f, 32.0f));
            }
        }
    }
    else if (! hasResult)
    {
        lead = "Waiting";
        detail = view.exportTab ? "Export a chapter" : "Play a chapter";
    }
    else if (view.live)
    {
        lead = "Measuring";
        detail = formatLength (view.current.measurement.seconds) + " so far";
    }
    else
    {
        detail = formatLength (view.current.measurement.seconds) + (view.exportTab ? " long" : " played");

        // finishedAt is read as juce::Time milliseconds, shown as a 24-hour hour and minute. A
        // value of zero or less shows no time.
        if (view.current.finishedAt > 0)
            detail << middleDotSeparator << (view.exportTab ? "finished " : "stopped ")
                   << juce::Time (view.current.finishedAt).formatted ("%H:%M");
    }

    if (lead.isNotEmpty())
    {
        const auto leadFont = uiFont (12.5f, tvk::fonts::semiBold);
        g.setFont (leadFont);
        g.setColour (view.live ? qnk::colours::amber : qnk::colours::textDim);
        g.drawText (lead, row, juce::Justification::centredLeft, false);

        // The detail text starts 12 px after the lead's measured width, and never further than the
        // row's end.
        const auto shift = juce::jmin (row.getWidth(), getTextWidth (leadFont, lead) + 12.0f);
        row.removeFromLeft (shift);
    }

    g.setFont (uiFont (12.5f, tvk::fonts::regular));
    g.setColour (qnk::colours::textDim);
    // The detail is the only text drawn with ellipses when it doesn't fit.
    g.drawText (detail, row, juce::Justification::centredLeft, true);
}
