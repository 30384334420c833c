/*
 * Paints and hit-tests the body of the Files table, one 34 px row per entry, reading the owning
 * panel's entries, advice and selectedIndex through owner. The hovered row is kept in hoveredRow,
 * and releasing over a row passes its index to the owner's onOpen. A row shows a status glyph and
 * the file name. It then shows the read error, the progress text, or the coloured values and the
 * verdict.
 */
#include "FilesPanel.h"

#include "QnkColours.h"
#include "QnkFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour selectedRowFill { 0xb21d3b39 };
}

LexameterEditor::FilesPanel::Rows::~Rows() = default;

// For example, y = 70 lies in row 2, which spans 68 to 101. A row at or past the entry count, or
// any row without an owner, gives −1.
int LexameterEditor::FilesPanel::Rows::getRowAt (int y) const
{
    // Floor division: a release dragged above the table is no row, not the first one.
    const int row = y >= 0 ? y / rowHeight : -1;
    const int count = owner != nullptr ? (int) owner->entries.size() : 0;
    return row < count ? row : -1;
}

juce::String LexameterEditor::FilesPanel::getProgressText (const Lexameter::FileBatch::Entry& entry)
{
    if (entry.state != Lexameter::FileBatch::Entry::checking)
        return "Waiting";

    // NaN or infinite progress shows as 0; 0.537 shows as Checking 54%.
    const float progress = std::isfinite (entry.progress) ? juce::jlimit (0.0f, 1.0f, entry.progress) : 0.0f;
    return "Checking " + juce::String (juce::roundToInt (progress * 100.0f)) + "%";
}

void LexameterEditor::FilesPanel::Rows::mouseMove (const juce::MouseEvent& e)
{
    const int row = getRowAt (e.getPosition().y);

    // Repaints only when the hovered row changes.
    if (row != hoveredRow)
    {
        hoveredRow = row;
        repaint();
    }
}

void LexameterEditor::FilesPanel::Rows::mouseExit (const juce::MouseEvent&)
{
    hoveredRow = -1;
    repaint();
}

void LexameterEditor::FilesPanel::Rows::mouseUp (const juce::MouseEvent& e)
{
    const int row = getRowAt (e.getPosition().y);

    // A release below the last row, or before owner is set, opens nothing.
    if (row < 0 || owner == nullptr)
        return;

    // The callback may close the panel: call a copy and touch nothing afterwards.
    if (auto callback = owner->onOpen)
        callback (row);
}

void LexameterEditor::FilesPanel::Rows::paint (juce::Graphics& g)
{
    if (owner == nullptr)
        return;

    const auto width = (float) getWidth();
    const auto clip = g.getClipBounds();

    // Painting stops at the shorter of the two vectors, so paintRow's indexing into both stays in
    // range.
    const auto count = (int) std::min (owner->entries.size(), owner->advice.size());

    // Only rows meeting the clip are painted, so a scrolled long list redraws just those in view.
    for (int i = 0; i < count; ++i)
        if (clip.intersects (juce::Rectangle<int> (0, i * rowHeight, getWidth(), rowHeight)))
            paintRow (g, i, width);
}

void LexameterEditor::FilesPanel::Rows::paintRow (juce::Graphics& g, int i, float width) const
{
    using Entry = Lexameter::FileBatch::Entry;
    using Check = Lexameter::Advice::Check;

    const auto& entry = owner->entries[(size_t) i];
    const auto& rowAdvice = owner->advice[(size_t) i];
    const auto y = (float) (i * rowHeight);

    // The selection fill wins over hover. Either fill is 30 px tall, inset 2 px in the 34 px row,
    // like the 22 px glyph inset 6 px.
    if (i == owner->selectedIndex || i == hoveredRow)
    {
        g.setColour (i == owner->selectedIndex ? selectedRowFill : qnk::colours::panel);
        g.fillRoundedRectangle (0.0f, y + 2.0f, width, 30.0f, 4.0f);
    }

    const auto columns = getColumns ({ 0.0f, y, width, (float) rowHeight });
    const int failed = rowAdvice.countFailedChecks();

    const juce::Rectangle<float> glyphArea (6.0f, y + 6.0f, 22.0f, 22.0f);
    // Unreadable and unfinished entries are tested before the failed count, since their empty
    // Advice counts 0 and would draw a tick.
    if (entry.state == Entry::unreadable)
        drawStatusGlyph (g, glyphArea, crossGlyph, qnk::colours::textFaint, qnk::colours::background);
    else if (entry.state != Entry::done)
        drawStatusGlyph (g, glyphArea, dashGlyph, qnk::colours::well, qnk::colours::textFaint);
    else if (failed == 0)
        drawStatusGlyph (g, glyphArea, tickGlyph, qnk::colours::green, juce::Colour (0xff0f1a12));
    else
        drawStatusGlyph (g, glyphArea, crossGlyph, qnk::colours::red, juce::Colour (0xff1d0f0f));

    g.setColour (qnk::colours::text);
    g.setFont (uiFont (13.0f, tvk::fonts::semiBold));
    g.drawText (getFileName (entry.path), columns[0].bounds, juce::Justification::centredLeft, true);

    g.setFont (uiFont (12.5f, tvk::fonts::regular));
    // Length through Format as one area, for the text of an entry without values.
    const auto span = columns[1].bounds.getUnion (columns[5].bounds);

    if (entry.state == Entry::unreadable)
    {
        g.setColour (qnk::colours::textDim);
        g.drawText (entry.error, span, juce::Justification::centredLeft, true);
        return;
    }

    if (entry.state != Entry::done)
    {
        g.setColour (qnk::colours::amber);
        g.drawText (getProgressText (entry), span, juce::Justification::centredLeft, false);
        return;
    }

    const auto& checks = rowAdvice.checks;
    const auto& m = entry.measurement;
    const auto colourFor = [] (bool red) { return red ? qnk::colours::red : qnk::colours::text; };
    const auto right = juce::Justification::centredRight;

    // Length is red only when it was measured and failed. Level, peak and noise are red whenever
    // their passes flag is false.
    g.setColour (colourFor (checks[Check::lengthMeasured] && ! checks[Check::lengthPasses]));
    g.drawText (formatLength (m.seconds), columns[1].bounds, right, false);
    g.setColour (colourFor (! checks[Check::levelPasses]));
    g.drawText (formatSignedNumber (m.rms), columns[2].bounds, right, false);
    g.setColour (colourFor (! checks[Check::peakPasses]));
    g.drawText (formatSignedNumber (m.peak), columns[3].bounds, right, false);
    g.setColour (colourFor (! checks[Check::noisePasses]));
    g.drawText (m.noiseGated ? juce::String ("silent") : formatSignedNumber (m.noise), columns[4].bounds, right, false);

    // Format is red only when MP3 settings were measured and failed.
    g.setColour (checks[Check::mp3SettingsMeasured] && ! checks[Check::mp3SettingsPass] ? qnk::colours::red
                                                                                         : qnk::colours::textDim);
    g.drawText (entry.info.getDescription(), columns[5].bounds, juce::Justification::centredLeft, true);

    g.setFont (uiFont (12.5f, tvk::fonts::bold));
    // For example, level and peak both failing give 2 TO FIX.
    g.setColour (failed == 0 ? qnk::colours::green : qnk::colours::red);
    g.drawText (failed == 0 ? juce::String ("PASS") : juce::String (failed) + " TO FIX", columns[6].bounds, right, false);
}
