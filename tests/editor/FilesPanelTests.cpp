/*
 * Tests the files panel, which lists checked audio files as rows, summarises them, places buttons
 * and a scrolling table inside a centred box, and copies a text report to the clipboard. Entries
 * go in through setEntries together with a selected index; the summary and layout lines, the
 * per-row advice, the row painting and the report are all derived from that list. Clicks reach
 * onOpen, onDismiss, onAddFiles and onClear, which the editor posts so the panel is deleted only
 * after the click returns. The copy button's changed label is undone through callAfterDelay, which
 * several tests replace so they can run the restore themselves. Clipboard tests read the text back
 * through xclip and skip without it.
 */
#include "ClipboardOwner.h"
#include "ClipboardTestSupport.h"
#include "PanelTestSupport.h"
#include "TvkProperties.h"
#include "panels/FilesPanel.h"

namespace
{

using namespace Lexameter;
using namespace Lexameter::test;
using FilesPanel = LexameterEditor::FilesPanel;
using Lexameter::ClipboardOwner;
using Kind = RecordingRenderer::Kind;

// Fill of the selected row, distinct from the hover fill, which is drawn in the panel colour.
const juce::Colour selectedFill { 0xb21d3b39 };

// Makes count finished entries named /book/ch1.mp3 upwards, each passing and stereo at 44.1 kHz,
// so each counts as a pass in the summary.
std::vector<Entry> namedEntries (int count)
{
    std::vector<Entry> list;
    for (int i = 0; i < count; ++i)
        list.push_back (doneEntry ("/book/ch" + juce::String (i + 1) + ".mp3", passingMeasurement(), makeInfo (2, 44100.0f)));
    return list;
}

/** Glyphs drawn in a colour whose origin lies within [left, right) and [top, bottom). */
int glyphsIn (const RecordingRenderer& renderer, juce::Colour colour, float left, float right, float top, float bottom)
{
    int count = 0;
    for (const auto& op : renderer.glyphs())
        if (op.colour == colour && op.bounds.getX() >= left && op.bounds.getX() < right
            && op.bounds.getY() >= top && op.bounds.getY() < bottom)
            ++count;
    return count;
}

// Reading the clipboard back needs both xclip on the PATH and an X display; tests that rely on
// this skip without them.
bool hasClipboardReader()
{
    return onPath ("xclip") && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

class FilesPanelTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;

    void SetUp() override       { settleXServer(); }
    // Drains posted calls, such as closes and label restores, while the JUCE initialiser is still
    // alive.
    void TearDown() override    { dispatchPendingMessages(); }
};

//==============================================================================
TEST_F (FilesPanelTest, SummaryAndLayoutLines)
{
    // One file at a different rate, and one a tenth of a hertz below 44.1 kHz that must still
    // group with 44.1 kHz.
    auto at48k = makeInfo (2, 48000.0f);
    auto nearly44k = makeInfo (2, 44099.9f);

    // The summary counts passes, files to fix, entries waiting or checking (both reported as
    // "checking") and unreadable files. The layout line stays empty until some entry is finished,
    // and it warns when channel counts or sample rates differ among finished files.
    const struct
    {
        const char* name;
        std::vector<Entry> entries;
        std::string summary, layout;
        bool warning;
    } cases[] = {
        { "empty", {}, "No files yet: drag WAV or MP3 files onto the window, or click Add files.", "", false },
        { "one pass", namedEntries (1), "1 file  " MIDDOT "  1 pass", "Every file is stereo: good.", false },
        { "pass, waiting, checking",
          { namedEntries (1)[0], pendingEntry ("/b/2.mp3", Entry::waiting), pendingEntry ("/b/3.mp3", Entry::checking, 0.5f) },
          "3 files  " MIDDOT "  1 pass  " MIDDOT "  2 checking", "Every file is stereo: good.", false },
        { "two mono at 44.1, one stereo at 48",
          { doneEntry ("/b/1.mp3", passingMeasurement (1), makeInfo (1, 44100.0f)),
            doneEntry ("/b/2.mp3", passingMeasurement (1), makeInfo (1, 44100.0f)),
            doneEntry ("/b/3.mp3", passingMeasurement(), at48k) },
          "3 files  " MIDDOT "  2 pass  " MIDDOT "  1 to fix",
          "2 mono, 1 stereo: ACX wants every file the same.  Sample rates differ (44.1 kHz, 48 kHz).", true },
        { "44100 and 44099.9 Hz read as one rate",
          { namedEntries (1)[0], doneEntry ("/b/2.mp3", passingMeasurement(), nearly44k) },
          "2 files  " MIDDOT "  2 pass", "Every file is stereo: good.", false },
        { "mono only, rates differ",
          { doneEntry ("/b/1.mp3", passingMeasurement (1), makeInfo (1, 44100.0f)),
            doneEntry ("/b/2.mp3", passingMeasurement (1), makeInfo (1, 48000.0f)),
            pendingEntry ("/b/3.mp3", Entry::unreadable, 0.0f, "Not an audio file") },
          "3 files  " MIDDOT "  1 pass  " MIDDOT "  1 to fix  " MIDDOT "  1 unreadable",
          "Every file is mono: good.  Sample rates differ (44.1 kHz, 48 kHz).", true },
        { "nothing checked yet", { pendingEntry ("/b/1.mp3", Entry::waiting) }, "1 file  " MIDDOT "  1 checking", "", false },
    };

    // One panel serves all cases: setEntries replaces the whole list, so each case sees only its
    // own entries.
    FilesPanel panel;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        panel.setEntries (c.entries, 0);
        EXPECT_EQ (panel.getSummaryLine().toStdString(), c.summary);
        EXPECT_EQ (panel.getLayoutLine().toStdString(), c.layout);
        EXPECT_EQ (panel.isLayoutWarning(), c.warning);
        // advice holds one item per entry, so an empty list gives an empty advice list.
        EXPECT_EQ (panel.advice.size(), c.entries.size());
    }
}

TEST_F (FilesPanelTest, ProgressAndFileNameTexts)
{
    // Progress shows as a rounded percentage: 0.537 gives 54%, NaN reads as 0% and 7.0 is held at
    // 100%. A waiting entry shows no percentage even when progress is set.
    EXPECT_EQ (FilesPanel::getProgressText (pendingEntry ("a", Entry::checking, 0.537f)), "Checking 54%");
    EXPECT_EQ (FilesPanel::getProgressText (pendingEntry ("a", Entry::checking, 0.0f)), "Checking 0%");
    EXPECT_EQ (FilesPanel::getProgressText (pendingEntry ("a", Entry::checking, std::nanf (""))), "Checking 0%");
    EXPECT_EQ (FilesPanel::getProgressText (pendingEntry ("a", Entry::checking, 7.0f)), "Checking 100%");
    EXPECT_EQ (FilesPanel::getProgressText (pendingEntry ("a", Entry::waiting, 0.5f)), "Waiting");

    // The name is the text after the last slash, so a path ending in a slash gives an empty name.
    EXPECT_EQ (FilesPanel::getFileName ("/home/nat/Book/Chapter 1.mp3"), "Chapter 1.mp3");
    EXPECT_EQ (FilesPanel::getFileName ("Chapter 1.mp3"), "Chapter 1.mp3");
    EXPECT_EQ (FilesPanel::getFileName ("/home/nat/Book/"), "");
}

TEST_F (FilesPanelTest, ColumnsFillTheRowExactly)
{
    // The file column takes whatever the fixed columns leave. For 804 px: 804 − 34 lead − 516 of
    // fixed widths − 72 for six 12 px gaps = 182. A row 10 px narrower gives 172.
    const struct { float width, fileWidth; } cases[] = { { 804.0f, 182.0f }, { 794.0f, 172.0f } };
    const char* names[] = { "File", "Length", "Level", "Peak", "Noise", "Format", "" };
    const float fixed[] = { 0.0f, 50.0f, 54.0f, 54.0f, 54.0f, 230.0f, 74.0f };
    const bool right[] = { false, true, true, true, true, false, true };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        const auto columns = FilesPanel::getColumns ({ 10.0f, 20.0f, c.width, 34.0f });
        ASSERT_EQ (columns.size(), 7u);

        // Columns start after a 34 px lead at the row's left edge and follow each other with 12 px
        // gaps.
        float x = 10.0f + 34.0f;
        for (size_t i = 0; i < columns.size(); ++i)
        {
            EXPECT_EQ (columns[i].name, names[i]);
            EXPECT_EQ (columns[i].rightAligned, right[i]);
            EXPECT_EQ (columns[i].bounds, juce::Rectangle<float> (x, 20.0f, i == 0 ? c.fileWidth : fixed[i], 34.0f));
            x = columns[i].bounds.getRight() + 12.0f;
        }
        // The last column ends exactly at the row's right edge, so the widths add up with nothing
        // left over.
        EXPECT_FLOAT_EQ (columns.back().bounds.getRight(), 10.0f + c.width);
    }

    // A row too narrow for the table: no column gets a negative width or leaves the row.
    for (const auto& column : FilesPanel::getColumns ({ 0.0f, 0.0f, 300.0f, 34.0f }))
    {
        EXPECT_GE (column.bounds.getWidth(), 0.0f);
        EXPECT_LE (column.bounds.getRight(), 300.0f);
    }
}

TEST_F (FilesPanelTest, ChildrenPlacedAndDressedInTheEditorsBounds)
{
    // OverlayHost parents the panel in an editor-sized component; the 860 by 640 box centred at
    // (45, 80) means a 950 by 800 host.
    OverlayHost<FilesPanel> host;
    auto& panel = *host.panel;

    // Box at (45, 80); content from (73, 104).
    EXPECT_EQ (panel.getBox(), juce::Rectangle<float> (45.0f, 80.0f, 860.0f, 640.0f));
    // The buttons sit right-aligned with 8 px gaps. Clear ends at 877, the content's right edge
    // (73 + 804), and each button to its left ends 8 px before the next one starts.
    EXPECT_EQ (panel.copyReportButton.getBounds(), juce::Rectangle<int> (599, 106, 104, 26));
    EXPECT_EQ (panel.addFilesButton.getBounds(), juce::Rectangle<int> (711, 106, 96, 26));
    EXPECT_EQ (panel.clearButton.getBounds(), juce::Rectangle<int> (815, 106, 62, 26));
    EXPECT_EQ (panel.viewport.getBounds(), juce::Rectangle<int> (73, 196, 804, 474));
    // The rows component is 10 px narrower than the viewport and, with no entries, exactly as tall
    // as it.
    EXPECT_EQ (panel.rows.getBounds(), juce::Rectangle<int> (0, 0, 794, 474));   // an empty list still fills the viewport

    EXPECT_EQ (panel.copyReportButton.getTooltip(), "Copy a summary of every file, to paste into an email.");
    for (auto* button : { &panel.copyReportButton, &panel.addFilesButton, &panel.clearButton })
    {
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (button->getProperties()[tvk::properties::voiceStyle].toString(), "listen");
        // The arc colour is stored as an int property, so it is cast back to 32 bits before
        // comparing.
        EXPECT_EQ ((juce::uint32) (int) button->getProperties()[tvk::properties::arcColour], 0xffe8e8ecu);
    }
    EXPECT_EQ (panel.copyReportButton.getButtonText(), "Copy report");
    EXPECT_EQ (panel.addFilesButton.getButtonText(), "Add files...");
    EXPECT_EQ (panel.clearButton.getButtonText(), "Clear");

    EXPECT_TRUE (panel.viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (panel.viewport.isHorizontalScrollBarShown());
    EXPECT_EQ (panel.viewport.getScrollBarThickness(), 8);
    EXPECT_EQ (panel.viewport.getViewedComponent(), &panel.rows);

    // Twenty files make a 680 px table that scrolls, and it keeps its scroll position on refresh.
    panel.setEntries (namedEntries (20), 3);
    // Twenty rows of 34 px make 680 px, taller than the 474 px viewport, so the table scrolls.
    EXPECT_EQ (panel.rows.getHeight(), 680);
    panel.viewport.setViewPosition (0, 150);
    // Refreshing with the same entries and a new selection keeps the scroll offset and takes the
    // new index.
    panel.setEntries (panel.entries, 4);
    EXPECT_EQ (panel.viewport.getViewPositionY(), 150);
    EXPECT_EQ (panel.selectedIndex, 4);

    // In a smaller editor the box stays centred and the children follow it.
    host.setSize (700, 500);
    panel.setBounds (host.getLocalBounds());
    // (700 − 860) / 2 = −80 and (500 − 640) / 2 = −70, so the box may start off the top-left. The
    // viewport keeps its offset of (28, 116) from the box.
    EXPECT_EQ (panel.getBox(), juce::Rectangle<float> (-80.0f, -70.0f, 860.0f, 640.0f));
    EXPECT_EQ (panel.viewport.getBounds(), juce::Rectangle<int> (-52, 46, 804, 474));
}

TEST_F (FilesPanelTest, ClickOutsideTheBoxDismissesAndInsideDoesNothing)
{
    // The box spans x from 45 up to but not including 905, and y from 80 up to 720. A point on the
    // near edge counts as inside; a point on the far edge dismisses.
    const struct { float x, y; bool dismisses; } cases[] = {
        { 10.0f, 10.0f, true },     { 44.9f, 400.0f, true },  { 45.0f, 400.0f, false },
        { 904.9f, 400.0f, false },  { 905.0f, 400.0f, true }, { 400.0f, 79.0f, true },
        { 400.0f, 719.5f, false },  { 400.0f, 720.0f, true }, { 475.0f, 400.0f, false },
    };

    FilesPanel panel;
    panel.setBounds (0, 0, 950, 800);
    int dismissed = 0;
    panel.onDismiss = [&] { ++dismissed; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.x << ", " << c.y);
        dismissed = 0;
        panel.mouseUp (mouseAt (panel, { c.x, c.y }));
        EXPECT_EQ (dismissed, c.dismisses ? 1 : 0);
    }

    // Without callbacks, clicks on the backdrop, a row and the buttons do nothing.
    FilesPanel bare;
    bare.setBounds (0, 0, 950, 800);
    bare.setEntries (namedEntries (2), 0);
    bare.mouseUp (mouseAt (bare, { 5.0f, 5.0f }));
    bare.rows.mouseUp (mouseAt (bare.rows, { 50.0f, 40.0f }));
    bare.addFilesButton.onClick();
    bare.clearButton.onClick();
    // With no onClear, the list stays as it was: clearing the entries is left entirely to the
    // callback.
    EXPECT_EQ (bare.entries.size(), 2u);
}

TEST_F (FilesPanelTest, RowClickOpensTheFileAfterTheClickHasReturned)
{
    OverlayHost<FilesPanel> host;
    int opened = -1;

    host.panel->setEntries (namedEntries (3), 0);
    host.panel->onOpen = [&host, &opened] (int row)
    {
        // The open is posted, so the panel is deleted and the row recorded only when the message
        // loop runs.
        host.post ([row, &opened] (OverlayHost<FilesPanel>& h) { h.panel.reset(); opened = row; });
    };

    auto* panel = host.panel.get();
    // y 73 falls in row 2, because rows are 34 px tall (73 / 34 ≈ 2.1).
    panel->rows.mouseUp (mouseAt (panel->rows, { 100.0f, 34.0f * 2 + 5.0f }));

    EXPECT_EQ (host.panel.get(), panel);    // still there: the click's own handling is not over
    EXPECT_EQ (opened, -1);

    dispatchPendingMessages();
    EXPECT_EQ (host.panel, nullptr);
    EXPECT_EQ (opened, 2);
}

TEST_F (FilesPanelTest, RowClicksMapToTheirRowsAndMissBelowTheLast)
{
    FilesPanel panel;
    panel.setBounds (0, 0, 950, 800);
    panel.setEntries (namedEntries (3), 0);

    std::vector<int> opened;
    panel.onOpen = [&] (int row) { opened.push_back (row); };

    // With 34 px rows, y 0 and 33 hit row 0, 34 hits row 1 and 101 hits row 2. y 102 is past the
    // third row, and negative y misses too, so neither calls onOpen.
    for (const int y : { 0, 33, 34, 101, 102, 300, 473, -1, -30 })
        panel.rows.mouseUp (mouseAt (panel.rows, { 100.0f, (float) y }));

    EXPECT_EQ (opened, (std::vector<int> { 0, 0, 1, 2 }));
}

TEST_F (FilesPanelTest, HoverFollowsTheMouseAndStopsPastTheLastRow)
{
    FilesPanel panel;
    panel.setBounds (0, 0, 950, 800);
    panel.setEntries (namedEntries (3), 0);
    auto& rows = panel.rows;

    // Hover uses the same 34 px rows as clicks; a point past the last row sets it to −1.
    const struct { float y; int hovered; } moves[] = { { 40.0f, 1 }, { 101.0f, 2 }, { 102.0f, -1 }, { 400.0f, -1 }, { 5.0f, 0 } };
    for (const auto& move : moves)
    {
        rows.mouseMove (mouseAt (rows, { 300.0f, move.y }));
        EXPECT_EQ (rows.hoveredRow, move.hovered) << move.y;
    }

    // Leaving the component clears the hover, wherever the exit point is.
    rows.mouseExit (mouseAt (rows, { 300.0f, -5.0f }));
    EXPECT_EQ (rows.hoveredRow, -1);

    // Paints the rows and collects the fills in the panel colour (hover) and in the selected
    // colour.
    const auto panelFills = [&rows]
    {
        Canvas canvas (rows.getWidth(), rows.getHeight());
        rows.paint (canvas.g);
        std::vector<juce::Rectangle<float>> panelColour, selectedColour;
        for (const auto& op : canvas.renderer.paths())
        {
            if (op.colour == qnk::colours::panel)    panelColour.push_back (op.bounds);
            if (op.colour == selectedFill)           selectedColour.push_back (op.bounds);
        }
        return std::make_pair (panelColour, selectedColour);
    };

    // Hovering row 1 with row 0 selected: both highlights, each in its own colour.
    rows.mouseMove (mouseAt (rows, { 300.0f, 40.0f }));
    auto [hover, selected] = panelFills();
    ASSERT_EQ (hover.size(), 1u);
    // Highlights start 2 px into their 34 px row and are 30 px tall: row 1 gives y 36 and row 0
    // gives y 2, each across the full 794 px width.
    EXPECT_EQ (hover[0], juce::Rectangle<float> (0.0f, 36.0f, 794.0f, 30.0f));
    ASSERT_EQ (selected.size(), 1u);
    EXPECT_EQ (selected[0], juce::Rectangle<float> (0.0f, 2.0f, 794.0f, 30.0f));

    // Hovering the selected row keeps the selected colour; past the last row nothing is hovered.
    for (const float y : { 5.0f, 200.0f })
    {
        // At y 5 the hovered row is the selected one, so only the selected fill shows; at y 200 no
        // row is hovered.
        rows.mouseMove (mouseAt (rows, { 300.0f, y }));
        auto [h, s] = panelFills();
        EXPECT_TRUE (h.empty()) << y;
        EXPECT_EQ (s.size(), 1u) << y;
    }
}

TEST_F (FilesPanelTest, RowColoursFollowTheChecks)
{
    // Levels at −100 dB fail the level, peak and noise checks, but not the length check.
    auto silent = passingMeasurement();
    silent.rms = silent.peak = silent.truePeak = silent.noise = -100.0f;

    auto tooLong = passingMeasurement();
    // 7300 s exceeds the 7200 s that one file may last.
    tooLong.seconds = 7300.0f;

    FilesPanel panel;
    panel.setBounds (0, 0, 950, 800);
    // A selected index of −1 selects no row.
    panel.setEntries ({ doneEntry ("/b/silent.mp3", silent, makeInfo (2, 44100.0f)),
                        doneEntry ("/b/long.mp3", tooLong, makeInfo (2, 44100.0f, FileInfo::mp3, 128)),
                        pendingEntry ("/b/broken.mp3", Entry::unreadable, 0.0f, "Not an audio file"),
                        pendingEntry ("/b/busy.mp3", Entry::checking, 0.3f) },
                      -1);

    Canvas canvas (panel.rows.getWidth(), panel.rows.getHeight());
    panel.rows.paint (canvas.g);
    const auto& r = canvas.renderer;
    // Column bounds for a row at the origin, matching the 794 px width of the painted rows.
    const auto columns = FilesPanel::getColumns ({ 0.0f, 0.0f, 794.0f, 34.0f });
    // Each span is widened by 1 px so that glyphsIn's half-open test still includes the column's
    // right edge.
    const auto span = [&columns] (int i) { return std::make_pair (columns[(size_t) i].bounds.getX(), columns[(size_t) i].bounds.getRight() + 1.0f); };

    // Silent file, row 0: level, peak and noise in red, the length in the text colour.
    const auto red = qnk::colours::red;
    // Each row is a 34 px band: row 0 spans y 0 to 34, row 1 spans 34 to 68, and so on.
    for (int column : { 2, 3, 4 })
        EXPECT_GT (glyphsIn (r, red, span (column).first, span (column).second, 0.0f, 34.0f), 0) << column;
    EXPECT_GT (glyphsIn (r, qnk::colours::text, span (1).first, span (1).second, 0.0f, 34.0f), 0);
    EXPECT_EQ (glyphsIn (r, red, span (1).first, span (1).second, 0.0f, 34.0f), 0);

    // Too long at 128 kbps, row 1: the length, the format and the verdict in red; level, peak and noise not.
    for (int column : { 1, 5, 6 })
        EXPECT_GT (glyphsIn (r, red, span (column).first, span (column).second, 34.0f, 68.0f), 0) << column;
    for (int column : { 2, 3, 4 })
        EXPECT_EQ (glyphsIn (r, red, span (column).first, span (column).second, 34.0f, 68.0f), 0) << column;

    // Unreadable and checking rows write their text across Length to Format, dim and amber.
    EXPECT_GT (glyphsIn (r, qnk::colours::textDim, span (1).first, span (5).second, 68.0f, 102.0f), 0);
    EXPECT_GT (glyphsIn (r, qnk::colours::amber, span (1).first, span (5).second, 102.0f, 136.0f), 0);
    // Neither the unreadable row nor the checking row uses red anywhere across the row.
    EXPECT_EQ (glyphsIn (r, red, 0.0f, 794.0f, 68.0f, 136.0f), 0);
}

//==============================================================================
TEST_F (FilesPanelTest, CopyReportPutsTheReportOnTheClipboardAndSaysCopiedFor1500ms)
{
    if (! hasClipboardReader())
        GTEST_SKIP() << "needs xclip and an X display";

    std::vector<std::pair<int, std::function<void()>>> delayed;

    auto panel = std::make_unique<FilesPanel>();
    // Records each requested delay and restore instead of waiting, so the test decides when the
    // label comes back.
    panel->callAfterDelay = [&delayed] (int ms, std::function<void()> f) { delayed.emplace_back (ms, std::move (f)); };
    panel->setEntries (namedEntries (2), 0);

    // Read by another program: JUCE's own reader would wait for this thread to answer.
    panel->copyReportButton.onClick();
    EXPECT_EQ (pasteWithXclip(), panel->createReport().toStdString());
    EXPECT_EQ (panel->copyReportButton.getButtonText(), "Copied");

    // A second click within the time copies again; the first restore still comes first.
    // JUCE's claim goes out on its own connection, sent by the round trip of its read.
    juce::SystemClipboard::copyTextToClipboard ("something else");
    ASSERT_EQ (juce::SystemClipboard::getTextFromClipboard(), "something else");
    panel->copyReportButton.onClick();
    EXPECT_EQ (pasteWithXclip(), panel->createReport().toStdString());
    // Two clicks have queued two restores, each due after 1500 ms.
    ASSERT_EQ (delayed.size(), 2u);
    EXPECT_EQ (delayed[0].first, 1500);

    // Running the first restore puts the label back, even though the second copy's time has not
    // run out.
    delayed[0].second();
    EXPECT_EQ (panel->copyReportButton.getButtonText(), "Copy report");

    // A restore that comes after the panel has gone does nothing.
    panel->copyReportButton.onClick();
    // The restores from the second and third clicks then run after the panel is destroyed.
    panel.reset();
    for (auto& [ms, restore] : delayed)
        restore();
    // Reaching this point without a crash is the whole check.
    SUCCEED();
}

TEST_F (FilesPanelTest, CopiedReturnsThroughTheMessageLoop)
{
    // callAfterDelay keeps its built-in behaviour here, so the restore must arrive through the
    // message loop.
    FilesPanel panel;
    panel.setEntries (namedEntries (1), 0);

    panel.copyReportButton.onClick();
    ASSERT_EQ (panel.copyReportButton.getButtonText(), "Copied");

    // dispatchUntil pumps messages until the label reads "Copy report" again, and fails if its
    // limit of 20000 runs out first.
    EXPECT_TRUE (dispatchUntil ([&] { return panel.copyReportButton.getButtonText() == "Copy report"; }, 20000));
}

TEST_F (FilesPanelTest, AddFilesAndClearOnlyCallTheirCallbacks)
{
    OverlayHost<FilesPanel> host;
    int added = 0, cleared = 0;

    // As the editor does it: a replacement panel is posted, never made inside the click.
    host.panel->onAddFiles = [&] { ++added; host.post ([] (OverlayHost<FilesPanel>& h) { h.open(); }); };
    // The clear callback closes through a posted call, the same way as the dismiss path.
    host.panel->onClear = [&] { ++cleared; host.postedClose()(); };

    auto* first = host.panel.get();
    // triggerClick posts the click, so nothing happens until the queue is drained.
    first->addFilesButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (added, 1);
    EXPECT_NE (host.panel.get(), nullptr);
    // The panel made by open() is parented to the host, just like the first one.
    EXPECT_EQ (host.panel->getParentComponent(), &host);

    // The replacement is a new panel, so its clear callback has to be set again here.
    host.panel->onClear = [&] { ++cleared; host.postedClose()(); };
    host.panel->clearButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (cleared, 1);
    EXPECT_EQ (host.panel, nullptr);
    EXPECT_EQ (host.closes, 1);
}

TEST_F (FilesPanelTest, ButtonsSurviveACallbackThatDeletesThePanel)
{
    // Even a callback that deletes the panel at once finds nothing of it touched afterwards.
    for (int button = 0; button < 2; ++button)
    {
        SCOPED_TRACE (button);
        OverlayHost<FilesPanel> host;
        host.panel->setEntries (namedEntries (2), 0);
        int calls = 0;
        std::string capture = "kept alive";

        // The callback resets the panel, destroying the button that is running it, and then still
        // reads its own copied string.
        const auto deleteAtOnce = [&host, &calls, capture]
        {
            host.panel.reset();
            ++calls;
            EXPECT_EQ (capture, "kept alive");      // the callback's own state outlives the panel
        };

        (button == 0 ? host.panel->onAddFiles : host.panel->onClear) = deleteAtOnce;
        (button == 0 ? host.panel->addFilesButton : host.panel->clearButton).triggerClick();
        // triggerClick posts the click, so the deleting callback runs during this drain.
        dispatchPendingMessages();

        EXPECT_EQ (calls, 1);
        EXPECT_EQ (host.panel, nullptr);
    }

    OverlayHost<FilesPanel> host;
    host.panel->setEntries (namedEntries (2), 0);
    host.panel->onOpen = [&host] (int) { host.panel.reset(); };
    auto* panel = host.panel.get();
    // Row clicks call onOpen directly, so here the panel is gone before mouseUp returns.
    panel->rows.mouseUp (mouseAt (panel->rows, { 100.0f, 40.0f }));
    EXPECT_EQ (host.panel, nullptr);
}

TEST_F (FilesPanelTest, PostedCloseAfterTheHostIsGoneDoesNothing)
{
    int opened = -1;
    // Records the delivered count so far, so only this test's posted calls are measured.
    const int deliveredBefore = deliveredCalls();
    {
        OverlayHost<FilesPanel> host;
        host.panel->setEntries (namedEntries (2), 0);
        host.panel->onDismiss = host.postedClose();
        host.panel->onOpen = [&host, &opened] (int row) { host.post ([row, &opened] (auto&) { opened = row; }); };

        // (2, 2) is on the backdrop, so this posts a close; the row click then posts the open.
        host.panel->mouseUp (mouseAt (*host.panel, { 2.0f, 2.0f }));
        host.panel->rows.mouseUp (mouseAt (host.panel->rows, { 100.0f, 40.0f }));
    }

    // The host is gone: both posted calls are delivered, but neither acts, and opened stays −1.
    dispatchPendingMessages();
    EXPECT_EQ (deliveredCalls() - deliveredBefore, 2);
    EXPECT_EQ (opened, -1);
}

TEST_F (FilesPanelTest, ReportReachesOtherProgramsThroughTheX11Clipboard)
{
    if (! hasClipboardReader())
        GTEST_SKIP() << "needs xclip and an X display";

    FilesPanel panel;
    panel.setBounds (0, 0, 950, 800);
    panel.setEntries ({ doneEntry ("/book/ch01.mp3", passingMeasurement(), makeInfo (2, 44100.0f)),
                        pendingEntry ("/book/ch02.mp3", Entry::unreadable, 0.0f, "Not an audio file") },
                      0);
    panel.copyReportButton.onClick();

    // xclip asks this process for the selection, which the message loop answers.
    const auto pasted = pasteWithXclip();
    ASSERT_TRUE (pasted.has_value()) << "xclip got no answer";
    EXPECT_EQ (*pasted, panel.createReport().toStdString());
    // The report carries each file's format and level in the same notation the panel displays.
    EXPECT_NE (pasted->find ("MP3 " MIDDOT " 192 kbps"), std::string::npos);
    EXPECT_NE (pasted->find ("level " MINUS "20.0 dB"), std::string::npos);
}

TEST_F (FilesPanelTest, ReportOfALargeBookReachesOtherProgramsWhole)
{
    if (! hasClipboardReader())
        GTEST_SKIP() << "needs xclip and an X display";

    // Chapters that each need fixing, as in a book read in a noisy room, and some unreadable.
    auto noisy = passingMeasurement();
    noisy.noise = -52.0f;
    noisy.rms = -24.5f;

    // 12000 chapters: every 50th is unreadable, every 7th is mono, and all are noisy 128 kbps
    // MP3s, so every readable row needs fixing and the report grows past 3 MB.
    std::vector<Entry> book;
    for (int i = 1; i <= 12000; ++i)
    {
        const auto name = "/home/narrator/Books/The Long Book/Part " + juce::String (i / 100 + 1) + "/chapter "
                          + juce::String (i).paddedLeft ('0', 5) + ".mp3";
        book.push_back (i % 50 == 0 ? pendingEntry (name, Entry::unreadable, 0.0f, "Not an audio file")
                                    : doneEntry (name, noisy, makeInfo (i % 7 == 0 ? 1 : 2, 44100.0f, FileInfo::mp3, 128)));
    }

    std::vector<std::pair<int, std::function<void()>>> delayed;
    FilesPanel panel;
    panel.callAfterDelay = [&delayed] (int ms, std::function<void()> f) { delayed.emplace_back (ms, std::move (f)); };
    panel.setEntries (book, 0);

    const auto report = panel.createReport().toStdString();
    // This guard makes sure the copied report is large enough to test a big transfer.
    ASSERT_GT (report.size(), (size_t) 3000000);

    panel.copyReportButton.onClick();
    EXPECT_EQ (panel.copyReportButton.getButtonText(), "Copied");

    const auto pasted = pasteWithXclip();
    ASSERT_TRUE (pasted.has_value()) << "xclip got no answer";
    EXPECT_EQ (pasted->size(), report.size());
    // Checking the size first gives a short message if the text was cut; the equality then
    // compares every byte.
    EXPECT_TRUE (*pasted == report) << "the pasted report differs from the one copied";
}

TEST_F (FilesPanelTest, CopyThatCannotBeMadeSaysSoAndLeavesTheClipboardAlone)
{
    if (! hasClipboardReader())
        GTEST_SKIP() << "needs xclip and an X display";

    // Searches for a display number with no X socket, so the owner below points at a display that
    // does not exist.
    int number = 4242;
    while (juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists())
        ++number;
    ClipboardOwner unreachable ("unix:" + juce::String (number));

    // Puts known text on the clipboard before the copy that is meant to fail.
    juce::SystemClipboard::copyTextToClipboard ("earlier");

    std::vector<std::pair<int, std::function<void()>>> delayed;
    FilesPanel panel;
    panel.callAfterDelay = [&delayed] (int ms, std::function<void()> f) { delayed.emplace_back (ms, std::move (f)); };
    // The panel copies through this owner, which has no server to reach, so the copy fails.
    panel.clipboard = &unreachable;
    panel.setEntries (namedEntries (2), 0);

    panel.copyReportButton.onClick();
    EXPECT_EQ (panel.copyReportButton.getButtonText(), "Couldn't copy");
    // The failed copy leaves the earlier text on the clipboard.
    EXPECT_EQ (pasteWithXclip(), std::optional<std::string> ("earlier"));

    // A failure still schedules exactly one restore of the label, after 1500 ms.
    ASSERT_EQ (delayed.size(), 1u);
    EXPECT_EQ (delayed[0].first, 1500);
    delayed[0].second();
    EXPECT_EQ (panel.copyReportButton.getButtonText(), "Copy report");
}

} // namespace
