/*
 * Tests the export requirements panel. getRequirements returns seven rows, each with a title, a
 * detail and a status, built from the panel's measurement and fileInfo fields; each test sets
 * those fields directly before asking for rows, the footer or a paint. In the paint test, status 2
 * rows come out as amber discs, status 1 rows as green discs and status 0 rows as small faint
 * dots, told apart by their place in one column. A close request goes through onClose, which the
 * host posts, so the panel is deleted only after the click that asked for it has returned.
 */
#include "PanelTestSupport.h"
#include "panels/ExportPanel.h"

#include <cmath>
#include <optional>

namespace
{

using namespace Lexameter;
using namespace Lexameter::test;
using ExportPanel = LexameterEditor::ExportPanel;

// These titles are reused across expectations; only the first four rows change their detail with
// what was measured.
const char* const mp3Title = "MP3, 192 kbps or higher, at a constant bit rate (CBR), not variable (VBR)";
const char* const rateTitle = "44.1 kHz";
const char* const layoutTitle = "All mono or all stereo, the same for every file in the book";
const char* const lengthTitle = "One chapter or section per file, 120 minutes at most";
// Row 3 shows this detail for every two-channel measurement whose channels are not marked
// identical.
const char* const stereoText = "This chapter is stereo: export every chapter as stereo.";

// Holds the expected detail and status of one row. Status 0 means the row is not judged, 1 that
// the requirement is met and 2 that it is not, matching the green and amber discs in the paint
// test.
struct Row { std::string detail; int status; };

// Builds a finished measurement of the given length, channel count and rate. The kind defaults to
// an export; passing Measurement::playback shows that a live playback is judged differently.
Measurement exportOf (float seconds, int channels, float sampleRate, int kind = Measurement::exported)
{
    Measurement m;
    m.kind = kind;
    m.finished = true;
    m.seconds = seconds;
    m.channels = channels;
    m.sampleRate = sampleRate;
    return m;
}

class ExportPanelTest : public ::testing::Test
{
protected:
    // Starts the JUCE message system, which the panels and every posted call need for the whole
    // test.
    juce::ScopedJuceInitialiser_GUI gui;

    // Drains anything still queued, such as posted closes, before the gui member is destroyed.
    void TearDown() override    { dispatchPendingMessages(); }
};

TEST_F (ExportPanelTest, FixedRowsAndTitles)
{
    ExportPanel panel;
    const auto rows = panel.getRequirements();
    // There are always seven rows, whatever was measured; the case test asserts this for every
    // case too.
    ASSERT_EQ (rows.size(), 7u);

    const std::vector<std::string> titles {
        mp3Title, rateTitle, layoutTitle, lengthTitle,
        "Room tone: 0.5 to 1 s at the start, 1 to 5 s at the end",
        "Each file named with its section header, such as \"Chapter 1\", in plain letters and numbers",
        "The book also needs opening and closing credits, and a retail sample of 5 minutes or less",
    };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].title.toStdString(), titles[i]) << i;

    // Row 5 is the only fixed row with a detail. Rows 6 and 7 have none, and all three are
    // unjudged, which gives the three faint dots counted in the paint test.
    EXPECT_EQ (rows[4].detail, "Measured on every export: see ROOM TONE in the window.");
    EXPECT_EQ (rows[4].status, 0);
    EXPECT_EQ (rows[5].detail, "");
    EXPECT_EQ (rows[6].detail, "");
    EXPECT_EQ (rows[5].status + rows[6].status, 0);
}

TEST_F (ExportPanelTest, FirstFourRowsForEachCase)
{
    // When makeInfo is given only channels and rate, it yields an MP3 at 192 kbps CBR, as the
    // expected details below show; later arguments pick WAV, another bit rate or VBR.
    const auto stereoWav48k = makeInfo (2, 48000.0f, FileInfo::wav);

    // Each case gives the expected detail and status for rows 1 to 4. Lengths are shown in whole
    // minutes: 61.4 minutes reads 61, and 7230 s (120.5 minutes) reads 120 yet fails because it
    // exceeds 7200 s, while exactly 7200 s passes. A 59 s file still reads 1 minute. A rate of
    // 44100.9 Hz passes as 44.1 kHz, but 44102 Hz fails, and a NaN rate leaves row 2 empty.
    const struct
    {
        const char* name;
        Measurement measurement;
        // With a file, the details speak of "this file". Without one, they speak of the export or
        // the project, and row 1 stays unjudged advice about making MP3s. A playback also leaves
        // the length row empty and unjudged.
        std::optional<FileInfo> file;
        Row rows[4];
    } cases[] = {
        { "nothing measured", Measurement {}, std::nullopt,
          { { "Most DAWs export WAV; if yours can't make MP3s, convert the WAV with an MP3 encoder.", 0 },
            { "", 0 }, { "", 0 }, { "", 0 } } },

        { "WAV at 48 kHz, stereo, 61.4 minutes", exportOf (61.4f * 60.0f, 2, 48000.0f), stereoWav48k,
          { { "This file: WAV " MIDDOT " 48 kHz " MIDDOT " stereo. Make the MP3 from it.", 2 },
            { "This file is 48 kHz: choose 44.1 kHz when you export.", 2 },
            { stereoText, 1 },
            { "This file is 61 minutes.", 1 } } },

        { "MP3 at 192 kbps CBR, mono", exportOf (1800.0f, 1, 44100.0f), makeInfo (1, 44100.0f),
          { { "This file: MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 44.1 kHz " MIDDOT " mono.", 1 },
            { "This file is 44.1 kHz.", 1 },
            { "This chapter is mono.", 1 },
            { "This file is 30 minutes.", 1 } } },

        { "the same MP3 as VBR", exportOf (1800.0f, 1, 44100.0f), makeInfo (1, 44100.0f, FileInfo::mp3, 192, false),
          { { "This file: MP3 " MIDDOT " 192\xe2\x80\x93" "320 kbps VBR " MIDDOT " 44.1 kHz " MIDDOT " mono.", 2 },
            { "This file is 44.1 kHz.", 1 },
            { "This chapter is mono.", 1 },
            { "This file is 30 minutes.", 1 } } },

        { "MP3 at 128 kbps", exportOf (59.0f, 2, 44100.0f), makeInfo (2, 44100.0f, FileInfo::mp3, 128),
          { { "This file: MP3 " MIDDOT " 128 kbps CBR " MIDDOT " 44.1 kHz " MIDDOT " stereo.", 2 },
            { "This file is 44.1 kHz.", 1 }, { stereoText, 1 }, { "This file is 1 minute.", 1 } } },

        { "an export of 20 s at 44100.9 Hz", exportOf (20.0f, 2, 44100.9f), std::nullopt,
          { { "Most DAWs export WAV; if yours can't make MP3s, convert the WAV with an MP3 encoder.", 0 },
            { "This project runs at 44.1 kHz.", 1 }, { stereoText, 1 }, { "This export is 1 minute.", 1 } } },

        { "a playback at 44102 Hz", exportOf (300.0f, 2, 44102.0f, Measurement::playback), std::nullopt,
          { { "Most DAWs export WAV; if yours can't make MP3s, convert the WAV with an MP3 encoder.", 0 },
            { "This project runs at 44.1 kHz: choose 44.1 kHz when you export.", 2 }, { stereoText, 1 }, { "", 0 } } },

        { "a file of 7230 s", exportOf (7230.0f, 2, 44100.0f), makeInfo (2, 44100.0f),
          { { "This file: MP3 " MIDDOT " 192 kbps CBR " MIDDOT " 44.1 kHz " MIDDOT " stereo.", 1 },
            { "This file is 44.1 kHz.", 1 }, { stereoText, 1 },
            { "This file is 120 minutes. Split it into two files.", 2 } } },

        { "exactly 7200 s, two identical channels", [] { auto m = exportOf (7200.0f, 2, 44100.0f); m.sameChannels = true; return m; }(),
          std::nullopt,
          { { "Most DAWs export WAV; if yours can't make MP3s, convert the WAV with an MP3 encoder.", 0 },
            { "This project runs at 44.1 kHz.", 1 },
            { "This chapter is mono in a stereo channel (left and right are identical). Export mono or stereo, as long as every chapter matches.", 1 },
            { "This export is 120 minutes.", 1 } } },

        { "a length that is not a number", exportOf (std::nanf (""), 1, std::nanf ("")), std::nullopt,
          { { "Most DAWs export WAV; if yours can't make MP3s, convert the WAV with an MP3 encoder.", 0 },
            { "", 0 }, { "This chapter is mono.", 1 }, { "This export is 1 minute.", 1 } } },

        { "an endless length", exportOf (INFINITY, 1, 44100.0f), std::nullopt,
          { { "Most DAWs export WAV; if yours can't make MP3s, convert the WAV with an MP3 encoder.", 0 },
            { "This project runs at 44.1 kHz.", 1 }, { "This chapter is mono.", 1 }, { "This export is 1 minute.", 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh panel, so no state from an earlier case carries over.
        ExportPanel panel;
        panel.measurement = c.measurement;
        panel.fileInfo = c.file;

        const auto rows = panel.getRequirements();
        ASSERT_EQ (rows.size(), 7u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (rows[i].detail.toStdString(), c.rows[i].detail) << "row " << i + 1;
            EXPECT_EQ (rows[i].status, c.rows[i].status) << "row " << i + 1;
        }
    }
}

TEST_F (ExportPanelTest, FooterNamesWhatWasChecked)
{
    ExportPanel panel;
    // There are three footers: a plugin with no file, which says only the project was heard; a
    // standalone panel with no file; and the standalone panel once a file is loaded.
    EXPECT_EQ (panel.getFooter(), "From ACX's audio submission requirements (April 2026). The plugin hears your project, "
                                  "not the file your DAW writes: drop the finished file on the window to check its format.");
    panel.isStandalone = true;
    EXPECT_EQ (panel.getFooter(), "From ACX's audio submission requirements (updated April 2026). "
                                  "Drop a finished file on the window to check it against these.");
    panel.fileInfo = makeInfo (2, 44100.0f);
    EXPECT_EQ (panel.getFooter(), "From ACX's audio submission requirements (updated April 2026). Checked from the file itself.");
}

TEST_F (ExportPanelTest, PaintsOneGlyphPerRequirementDownTheColumn)
{
    ExportPanel panel;
    // At 950 by 800, the 620 by 450 box is centred at ((950 − 620) / 2, (800 − 450) / 2) = (165,
    // 175), the origin the checks below assume.
    panel.setBounds (0, 0, 950, 800);
    // This is the 48 kHz stereo WAV case from above: rows 1 and 2 at status 2, rows 3 and 4 at
    // status 1, rows 5 to 7 at status 0.
    panel.measurement = exportOf (61.4f * 60.0f, 2, 48000.0f);
    panel.fileInfo = makeInfo (2, 48000.0f, FileInfo::wav);

    Canvas canvas (950, 800);
    panel.paint (canvas.g);
    const auto& r = canvas.renderer;

    // Box at (165, 175); the column starts at y 259 with the glyphs at x 197.
    std::vector<juce::Rectangle<float>> amber, green, dots;
    for (const auto& op : r.paths())
    {
        // Keeps only small paths in the glyph column: anything wider than 21 px, or starting
        // outside x 196 to 204, belongs to other drawing.
        if (op.bounds.getWidth() > 21.0f || op.bounds.getX() < 196.0f || op.bounds.getX() > 204.0f)
            continue;
        if (op.colour == qnk::colours::amber)      amber.push_back (op.bounds);
        if (op.colour == qnk::colours::green)      green.push_back (op.bounds);
        if (op.colour == qnk::colours::textFaint)  dots.push_back (op.bounds);
    }

    // Discs are the 20 px wide fills; the marks inside them are smaller.
    const auto discs = [] (const std::vector<juce::Rectangle<float>>& found)
    {
        std::vector<float> tops;
        for (const auto& b : found)
            if (b.getWidth() >= 19.0f)
                tops.push_back (b.getY());
        return tops;
    };

    const auto amberTops = discs (amber), greenTops = discs (green);
    ASSERT_EQ (amberTops.size(), 2u);
    ASSERT_EQ (greenTops.size(), 2u);
    // The first disc sits at the top of the column, and the order amber, amber, green, green
    // follows rows 1 to 4 downwards.
    EXPECT_NEAR (amberTops[0], 259.0f, 0.5f);
    EXPECT_LT (amberTops[0], amberTops[1]);
    EXPECT_LT (amberTops[1], greenTops[0]);
    EXPECT_LT (greenTops[0], greenTops[1]);

    // Three 8 px dots for the rows that are not judged, below the ticks and inside the column.
    std::vector<float> dotTops;
    // The dots are 8 px wide at x 203, so they centre on the same point as the 20 px discs at x
    // 197: 197 + 10 = 203 + 4.
    for (const auto& b : dots)
        if (std::abs (b.getWidth() - 8.0f) < 0.5f && std::abs (b.getX() - 203.0f) < 0.5f)
            dotTops.push_back (b.getY());
    ASSERT_EQ (dotTops.size(), 3u);
    EXPECT_GT (dotTops[0], greenTops[1]);
    EXPECT_LT (dotTops[2], 599.0f);

    // Every text lies inside the box.
    for (const auto& op : r.glyphs())
        EXPECT_TRUE (juce::Rectangle<float> (165.0f, 175.0f, 620.0f, 450.0f).contains (op.bounds.getPosition()));
}

TEST_F (ExportPanelTest, AnyClickAsksToCloseAndAPostedCloseIsSafe)
{
    OverlayHost<ExportPanel> host;
    // The close callback posts its work instead of deleting at once, so the panel outlives the
    // click that asked to close.
    host.panel->onClose = host.postedClose();

    auto* panel = host.panel.get();
    panel->mouseUp (mouseAt (*panel, { 475.0f, 400.0f }));     // inside the box
    panel->mouseUp (mouseAt (*panel, { 3.0f, 790.0f }));       // on the backdrop
    // Two clicks have posted two closes, yet the panel is still alive until the queue is drained.
    EXPECT_EQ (host.panel.get(), panel);

    dispatchPendingMessages();
    EXPECT_EQ (host.panel, nullptr);
    EXPECT_EQ (host.closes, 1);     // the second close finds the panel gone

    // A close still queued when the editor goes does nothing.
    expectCloseQueuedAfterTheHostWentDoesNothing<ExportPanel>();

    // Without a callback a click does nothing.
    ExportPanel bare;
    // onClose is empty here, so the click must not call it; the test passes if nothing fails.
    bare.mouseUp (mouseAt (bare, { 1.0f, 1.0f }));
}

} // namespace
