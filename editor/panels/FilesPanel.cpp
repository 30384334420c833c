/*
 * Shows the checked batch as an overlay: a centred box with counts, a layout warning, a column
 * header, a scrolled table and three buttons. setEntries copies the list and judges each done
 * entry once, keeping advice index-aligned with entries. The summary lines, the rows and the
 * report all read those two vectors. Callbacks are copied before they run, since running one may
 * destroy the panel.
 */
#include "FilesPanel.h"
#include "OverlayBox.h"

#include "ClipboardOwner.h"
#include "QnkColours.h"
#include "QnkFonts.h"
#include "TextFormat.h"
#include "TvkProperties.h"

#include <algorithm>
#include <limits>

namespace
{
// Content starts 28 px in from the box's left and 24 px down, so it is 860 − 2 × 28 = 804 px wide.
constexpr float boxWidth = 860.0f, boxHeight = 640.0f;
constexpr float contentWidth = 804.0f;
}

LexameterEditor::FilesPanel::FilesPanel()
{
    rows.owner = this;

    copyReportButton.setTooltip ("Copy a summary of every file, to paste into an email.");

    for (auto* button : { &copyReportButton, &addFilesButton, &clearButton })
    {
        button->getProperties().set (tvk::properties::voiceStyle, "listen");
        button->getProperties().set (tvk::properties::arcColour, (int) qnk::colours::text.getARGB());
        addAndMakeVisible (*button);
    }

    // Each callback may close or replace this panel: nothing here touches the panel after it.
    copyReportButton.onClick = [this] { copyReport(); };
    // The local copy keeps the callable alive even if running it destroys the panel, and
    // onAddFiles with it.
    addFilesButton.onClick = [this]
    {
        if (auto callback = onAddFiles)
            callback();
    };
    clearButton.onClick = [this]
    {
        if (auto callback = onClear)
            callback();
    };

    // Vertical bar only. setEntries makes rows 10 px narrower than the viewport so the 8 px bar
    // does not cover it.
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (8);
    viewport.setViewedComponent (&rows, false);
    addAndMakeVisible (viewport);
}

LexameterEditor::FilesPanel::~FilesPanel()
{
    // rows is declared after viewport and so is destroyed first; detaching it here means the
    // viewport no longer refers to it by then.
    viewport.setViewedComponent (nullptr, false);
}

juce::Rectangle<float> LexameterEditor::FilesPanel::getBox() const
{
    return Lexameter::overlay::getCentredBox (getLocalBounds(), boxWidth, boxHeight);
}

void LexameterEditor::FilesPanel::resized()
{
    const auto box = getBox();
    const int x0 = juce::roundToInt (box.getX() + 28.0f);
    const int y0 = juce::roundToInt (box.getY() + 24.0f);

    // Clear ends at x0 + 742 + 62 = 804, the content's right edge. The viewport's 474 px run from
    // 92 to 566, 6 px above the footer that paint draws at 572.
    copyReportButton.setBounds (x0 + 526, y0 + 2, 104, 26);
    addFilesButton.setBounds (x0 + 638, y0 + 2, 96, 26);
    clearButton.setBounds (x0 + 742, y0 + 2, 62, 26);
    viewport.setBounds (x0, y0 + 92, 804, 474);

    setEntries (entries, selectedIndex);
}

void LexameterEditor::FilesPanel::setEntries (const std::vector<Lexameter::FileBatch::Entry>& newEntries, int newSelectedIndex)
{
    // resized passes the panel's own entries back in to resize rows; this check skips copying a
    // vector onto itself.
    if (&newEntries != &entries)
        entries = newEntries;

    selectedIndex = newSelectedIndex;

    // advice is rebuilt whole so its size equals entries.size(). An entry not yet done gets an
    // empty Advice, which counts no failed check.
    advice.clear();
    advice.reserve (entries.size());

    for (const auto& entry : entries)
        advice.push_back (entry.state == Lexameter::FileBatch::Entry::done
                              ? Lexameter::createAdvice (entry.measurement, entry.history.get(), &entry.info)
                              : Lexameter::Advice {});

    // 34 px a row, capped at int's range before the cast: 20 files give 680 px, more than the 474
    // px viewport, so the table scrolls.
    const auto tableHeight = (int) std::min<size_t> (entries.size() * (size_t) Rows::rowHeight,
                                                     (size_t) std::numeric_limits<int>::max());
    // rows is never shorter than the viewport, so hover and clicks below the last row still reach
    // it, where getRowAt gives −1.
    rows.setSize (std::max (0, viewport.getWidth() - 10), std::max (viewport.getHeight(), tableHeight));
    rows.repaint();
    repaint();
}

void LexameterEditor::FilesPanel::mouseUp (const juce::MouseEvent& e)
{
    if (getBox().contains (e.position))
        return;

    if (auto callback = onDismiss)
        callback();
}

void LexameterEditor::FilesPanel::copyReport()
{
    auto& owner = clipboard != nullptr ? *clipboard : Lexameter::ClipboardOwner::getShared();
    copyReportButton.setButtonText (owner.copy (createReport()) ? "Copied" : "Couldn't copy");

    // The SafePointer is null once the panel is deleted, so a restore due after that does nothing.
    callAfterDelay (copiedMilliseconds, [panel = juce::Component::SafePointer<FilesPanel> (this)]
    {
        if (panel != nullptr)
            panel->copyReportButton.setButtonText ("Copy report");
    });
}

std::vector<LexameterEditor::FilesPanel::Column> LexameterEditor::FilesPanel::getColumns (juce::Rectangle<float> row)
{
    // The fixed columns take 50 + 3 × 54 + 230 + 74 = 516 px, plus 72 px for the six gaps between
    // seven columns: 588. File gets the rest after the 34 px glyph margin, e.g. 804 − 34 − 588 =
    // 182 px in the header.
    constexpr float glyphMargin = 34.0f, gap = 12.0f, fixedWidths = 588.0f;

    const struct { const char* name; float width; bool rightAligned; } layout[] = {
        { "File",   row.getWidth() - glyphMargin - fixedWidths, false },
        { "Length", 50.0f,  true },
        { "Level",  54.0f,  true },
        { "Peak",   54.0f,  true },
        { "Noise",  54.0f,  true },
        { "Format", 230.0f, false },
        { "",       74.0f,  true },
    };

    // Every removal is clamped to what remains, so a too-narrow row yields zero-width columns,
    // never negative ones.
    row.removeFromLeft (std::min (glyphMargin, row.getWidth()));

    std::vector<Column> columns;
    columns.reserve (std::size (layout));

    for (const auto& c : layout)
    {
        columns.push_back ({ c.name, row.removeFromLeft (juce::jlimit (0.0f, row.getWidth(), c.width)), c.rightAligned });
        row.removeFromLeft (std::min (gap, row.getWidth()));
    }

    return columns;
}

LexameterEditor::FilesPanel::Counts LexameterEditor::FilesPanel::countEntries() const
{
    Counts counts;
    counts.files = (int) entries.size();

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];

        switch (entry.state)
        {
            case Lexameter::FileBatch::Entry::done:
            {
                // An entry without advice counts as passing rather than indexing past the end of
                // advice.
                const bool passes = i >= advice.size() || advice[i].countFailedChecks() == 0;
                ++(passes ? counts.pass : counts.toFix);
                ++(entry.info.channels == 1 ? counts.mono : counts.stereo);
                // Rates are told apart by their kilohertz text, so rates that format alike count
                // once.
                counts.rates.addIfNotAlreadyThere (Lexameter::formatKilohertz (entry.info.sampleRate));
                break;
            }

            case Lexameter::FileBatch::Entry::unreadable:
                ++counts.unreadable;
                break;

            default:
                ++counts.checking;
                break;
        }
    }

    return counts;
}

juce::String LexameterEditor::FilesPanel::getSummaryLine() const
{
    if (entries.empty())
        return "No files yet: drag WAV or MP3 files onto the window, or click Add files.";

    const auto counts = countEntries();

    juce::StringArray parts;
    parts.add (juce::String (counts.files) + (counts.files == 1 ? " file" : " files"));

    // Zero counts are dropped. Three files, two passing and one being read, give "3 files", "2
    // pass" and "1 checking", joined with middleDotSeparator.
    const std::pair<int, const char*> optional[] = { { counts.pass, " pass" }, { counts.toFix, " to fix" },
                                                     { counts.checking, " checking" }, { counts.unreadable, " unreadable" } };
    for (const auto& [count, word] : optional)
        if (count > 0)
            parts.add (juce::String (count) + word);

    return parts.joinIntoString (middleDotSeparator);
}

juce::String LexameterEditor::FilesPanel::getLayoutLine() const
{
    const auto counts = countEntries();
    juce::String line;

    // With no done entry both counts are zero and the line stays empty.
    if (counts.mono > 0 && counts.stereo > 0)
        line << counts.mono << " mono, " << counts.stereo << " stereo: ACX wants every file the same.";
    else if (counts.mono > 0)
        line << "Every file is mono: good.";
    else if (counts.stereo > 0)
        line << "Every file is stereo: good.";

    if (counts.rates.size() >= 2)
        line << "  Sample rates differ (" << counts.rates.joinIntoString (", ") << ").";

    return line;
}

bool LexameterEditor::FilesPanel::isLayoutWarning() const
{
    const auto counts = countEntries();
    return (counts.mono > 0 && counts.stereo > 0) || counts.rates.size() >= 2;
}

juce::String LexameterEditor::FilesPanel::getFileName (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false);
}

void LexameterEditor::FilesPanel::paint (juce::Graphics& g)
{
    const auto box = Lexameter::overlay::drawDimmedBackdropAndBox (g, getLocalBounds(), boxWidth, boxHeight);

    const float x0 = box.getX() + 28.0f, y0 = box.getY() + 24.0f;

    Lexameter::overlay::drawTitle (g, { x0, y0, contentWidth, 30.0f }, 18.0f, "ALL", "FILES");

    g.setColour (qnk::colours::text);
    g.setFont (uiFont (13.0f, tvk::fonts::semiBold));
    g.drawText (getSummaryLine(), juce::Rectangle<float> (x0, y0 + 36.0f, contentWidth, 18.0f),
                juce::Justification::centredLeft, true);

    // getSummaryLine, isLayoutWarning and getLayoutLine each call countEntries, so a paint walks
    // the list three times.
    g.setColour (isLayoutWarning() ? qnk::colours::amber : qnk::colours::textDim);
    g.setFont (uiFont (12.0f, tvk::fonts::regular));
    g.drawText (getLayoutLine(), juce::Rectangle<float> (x0, y0 + 54.0f, contentWidth, 20.0f),
                juce::Justification::centredLeft, true);

    g.setColour (qnk::colours::textFaint);
    g.setFont (uiFont (11.0f, tvk::fonts::medium));
    for (const auto& column : getColumns ({ x0, y0 + 78.0f, contentWidth, 20.0f }))
        g.drawText (column.name, column.bounds,
                    column.rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft, false);

    g.setFont (uiFont (11.5f, tvk::fonts::regular));
    g.drawText ("Click a file to open it. The list isn't saved: drop the files in again next time.",
                juce::Rectangle<float> (x0, y0 + 572.0f, contentWidth, 20.0f), juce::Justification::bottomLeft, false);
}
