/*
 * Tests the room tone strip that the editor paints with paintRoomToneCard and paintRoomToneRow.
 * Each test paints into a recording canvas, then looks up the recorded paths and glyphs by bounds,
 * font, text and colour. The fixture finds each of the three columns (Start, End, Gaps) from fixed
 * strip geometry and checks its status disc, label, hint and value. The cases cover how the view
 * and the advice choose each column's status and wording, how damaged times read as not measured,
 * the chip and card fill, and areas or column widths too small or too large.
 */
#include "CardPainting.h"

#include <functional>
#include <limits>

namespace
{

using namespace Lexameter::test;

// Non-finite values stand for damaged measurement fields in the damaged-times test.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// findText matches on font as well as text, so these must be the exact fonts the strip paints
// with.
juce::Font labelFont() { return LexameterEditor::uiFont (11.5f, tvk::fonts::semiBold); }
juce::Font hintFont()  { return LexameterEditor::uiFont (11.5f, tvk::fonts::regular); }
juce::Font valueFont() { return LexameterEditor::uiFont (14.0f, tvk::fonts::bold); }

// The values index statusFill, so their order must match the order of its fills.
enum Status { passes = 0, fails = 1, warning = 2, notMeasured = 3 };

// The status must be 0 to 3; it is used unchecked as an array index.
juce::Colour statusFill (int status)
{
    const juce::Colour fills[] = { colours::green, colours::red, colours::amber, colours::well };
    return fills[status];
}

// What one column must show.
struct Expected
{
    int status;
    juce::String value;     // empty: "--"
    juce::String hint;
};

// Column names in drawing order; the index is the column number passed to expectColumn.
const juce::String labels[] = { "Start", "End", "Gaps" };

class RoomToneStripTest : public EditorPaintTest
{
protected:
    // The strip of the 950 x 800 window: (24, 418, 794, 52), the chip 132 px, three columns of 210 px from x 172.
    static constexpr float columnsLeft = 24.0f + 16.0f + 132.0f;
    // The 32 is a 16 px margin on each side of the strip, so 630 px is shared by three columns.
    static constexpr float columnWidth = (794.0f - 32.0f - 132.0f) / 3.0f;

    // A new canvas per call, so lookups see only this paint's operations; expectColumn reads this
    // canvas, so paint must run first.
    Canvas& paint (const View& view, const Advice& advice)
    {
        canvas = std::make_unique<Canvas> (950, 800);
        editor->paintRoomToneCard (canvas->g, view, advice);
        return *canvas;
    }

    // Column 1, for example, starts at cx = 172 + 210 = 382, and its text starts 36 px further
    // right, at tx = 418.
    void expectColumn (int column, const Expected& expected)
    {
        SCOPED_TRACE (labels[column].toStdString());
        const auto& r = canvas->renderer;
        const auto cx = columnsLeft + (float) column * columnWidth;
        const auto tx = cx + 36.0f;

        // 431 is the strip's top 418 plus (52 - 26) / 2, so the 26 px disc is vertically centred
        // in the 52 px strip.
        const auto disc = pathsAt (r, { cx, 431.0f, 26.0f, 26.0f });
        ASSERT_FALSE (disc.empty());
        EXPECT_EQ (disc.front().colour, statusFill (expected.status));

        // Counts only draws in this column's text span, from tx (with 0.5 px slack) to the
        // column's right edge cx + columnWidth, and only in the given colour, so equal text drawn
        // in another column is not counted.
        const auto inColumn = [tx] (const std::vector<DrawnText>& found, juce::Colour colour)
        {
            int count = 0;
            for (const auto& drawn : found)
                if (drawn.origin.x >= tx - 0.5f && drawn.origin.x < tx + columnWidth - 36.0f && drawn.colour == colour)
                    ++count;
            return count;
        };

        EXPECT_EQ (inColumn (findText (r, labelFont(), labels[column]), colours::textDim), 1);
        EXPECT_EQ (inColumn (findText (r, hintFont(), expected.hint), colours::textFaint), 1) << expected.hint;

        // With no value, the faint placeholder must be drawn in place of a value in the normal
        // text colour.
        if (expected.value.isEmpty())
        {
            EXPECT_EQ (inColumn (findText (r, valueFont(), "--"), colours::textFaint), 1);
        }
        else
        {
            EXPECT_EQ (inColumn (findText (r, valueFont(), expected.value), colours::text), 1) << expected.value;
        }

        // The label sits on the upper half, the value starts just below it.
        for (const auto& drawn : findText (r, valueFont(), expected.value.isEmpty() ? "--" : expected.value))
            if (std::abs (drawn.origin.x - tx) < 0.5f)
            {
                // 445 is just below the strip's vertical middle at 418 + 26 = 444.
                EXPECT_GT (drawn.origin.y, 445.0f);
            }
    }

    std::unique_ptr<Canvas> canvas;
};

TEST_F (RoomToneStripTest, ColumnsFollowTheViewAndTheAdvice)
{
    // Each case edits a fresh default result view and lists what all three columns must show.
    struct Case
    {
        const char* name;
        std::function<void (View&)> setUp;
        Expected start, end, gaps;
    };

    // In the passing expectations, 0.8 s and 3.0 s are what the untouched view shows, as the
    // damaged-times test also expects.
    const Expected startUnknown { notMeasured, {}, "0.5 to 1 s" };
    const Expected endUnknown { notMeasured, {}, "5 s at most" };
    const Expected startPass { passes, "0.8 s", "0.5 to 1 s" };
    const Expected endPass { passes, "3.0 s", "5 s at most" };
    const Expected gapsUnknown { notMeasured, {}, "room tone, not silence" };
    const Expected gapsPass { passes, "room tone", "room tone, not silence" };

    // The cases also pin rounding to one decimal: 0.94 shows "0.9 s", 4.96 shows "5.0 s" and still
    // passes, and gaps of 0.05 show "0.1 s silent".
    const Case cases[] = {
        { "no result", [] (View& v) { v = View {}; }, startUnknown, endUnknown, gapsUnknown },
        { "a playback on the Playback tab", [] (View& v) { v = makeResultView (Measurement::playback); },
          { notMeasured, {}, "export to check" }, { notMeasured, {}, "export to check" }, gapsPass },
        { "room tone that passes", [] (View& v) { v.current.measurement.head = 0.94f; v.current.measurement.tail = 4.96f; },
          { passes, "0.9 s", "0.5 to 1 s" }, { passes, "5.0 s", "5 s at most" }, gapsPass },
        { "a long head", [] (View& v) { v.current.measurement.head = 2.34f; },
          { warning, "2.3 s", "0.5 to 1 s" }, endPass, gapsPass },
        { "a short silent head", [] (View& v) { v.current.measurement.head = 0.4f; v.current.measurement.headSilent = true; },
          { warning, "0.4 s silence", "0.5 to 1 s" }, endPass, gapsPass },
        { "a head too long, a silent tail", [] (View& v) { v.current.measurement.head = 6.2f; v.current.measurement.tailSilent = true; },
          { fails, "6.2 s", "0.5 to 1 s" }, { passes, "3.0 s silence", "5 s at most" }, gapsPass },
        { "a short tail", [] (View& v) { v.current.measurement.tail = 0.5f; },
          startPass, { warning, "0.5 s", "5 s at most" }, gapsPass },
        { "no room tone found", [] (View& v) { v.current.measurement.head = -1.0f; v.current.measurement.tail = -1.0f; },
          startUnknown, endUnknown, gapsPass },
        { "an export being measured", [] (View& v) { v.live = true; v.current.measurement.finished = false; },
          startPass, { notMeasured, {}, "at the end" }, gapsPass },
        { "silent gaps", [] (View& v) { v.current.measurement.gapSilence = 1.23f; },
          startPass, endPass, { warning, "1.2 s silent", "room tone, not silence" } },
        { "gaps flagged by a masked noise floor", [] (View& v) { v.current.measurement.gapSilence = 0.02f; v.current.measurement.noiseGated = true; },
          startPass, endPass, { warning, "silent", "room tone, not silence" } },
        { "gaps of exactly 0.05 s", [] (View& v) { v.current.measurement.gapSilence = 0.05f; v.current.measurement.noiseGated = true; },
          startPass, endPass, { warning, "0.1 s silent", "room tone, not silence" } },
        { "a silent file", [] (View& v) { v.current.measurement.rms = -100.0f; },
          startUnknown, endUnknown, gapsUnknown },
        { "a checked file", [] (View& v) { v.filesMode = true; v.current.measurement.head = 1.0f; },
          { passes, "1.0 s", "0.5 to 1 s" }, endPass, gapsPass },
    };

    // A fresh view per case keeps edits from carrying over, and the advice is derived from the
    // edited view so the two agree.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        auto view = makeResultView();
        testCase.setUp (view);
        paint (view, adviceFor (view));

        expectColumn (0, testCase.start);
        expectColumn (1, testCase.end);
        expectColumn (2, testCase.gaps);
    }
}

// Each damaged field must read as not measured even when the advice is forced to say it was
// measured and passed.
TEST_F (RoomToneStripTest, DamagedTimesReadAsNotMeasuredWhateverTheAdviceSays)
{
    struct Case
    {
        const char* name;
        // A pointer to member selects which float of the measurement gets the damaged value.
        float Measurement::* field;
        float value;
    };

    const Case cases[] = {
        { "head NaN", &Measurement::head, nan },
        { "head +inf", &Measurement::head, inf },
        { "tail +inf", &Measurement::tail, inf },
        { "tail -inf", &Measurement::tail, -inf },
        { "gaps NaN", &Measurement::gapSilence, nan },
        { "gaps +inf", &Measurement::gapSilence, inf },
        { "rms NaN", &Measurement::rms, nan },
        { "rms +inf", &Measurement::rms, inf },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        auto view = makeResultView();
        view.current.measurement.*testCase.field = testCase.value;

        // Let the advice claim everything was measured and flagged, as a damaged record could make it.
        auto advice = adviceFor (view);
        // Forces every room tone check to claim a measured, passing result, so only the strip's
        // own check of the numbers can mark the damaged field.
        advice.checks[Advice::startRoomToneMeasured] = advice.checks[Advice::endRoomToneMeasured] = true;
        advice.checks[Advice::startRoomTonePasses] = advice.checks[Advice::endRoomTonePasses] = true;
        advice.checks[Advice::startRoomToneShort] = advice.checks[Advice::endRoomToneShort] = false;
        advice.checks[Advice::soundsEdited] = true;
        paint (view, advice);

        // Damaged rms also makes the gaps column not measured; the gaps column is checked only in
        // those cases.
        const bool head = testCase.field == &Measurement::head;
        const bool tail = testCase.field == &Measurement::tail;
        const bool rms = testCase.field == &Measurement::rms;
        const bool gaps = testCase.field == &Measurement::gapSilence || rms;

        expectColumn (0, head ? Expected { notMeasured, {}, "0.5 to 1 s" } : Expected { passes, "0.8 s", "0.5 to 1 s" });
        expectColumn (1, tail ? Expected { notMeasured, {}, "5 s at most" } : Expected { passes, "3.0 s", "5 s at most" });

        if (gaps)
            expectColumn (2, { notMeasured, {}, "room tone, not silence" });

        // Every case must also pass expectSaneGeometry on the recorded operations.
        expectSaneGeometry (canvas->renderer);
    }
}

// Checks the chip's text and colour and that the card behind it has the panel fill.
TEST_F (RoomToneStripTest, ChipStandsAtTheLeftInTeal)
{
    auto& c = paint (makeResultView(), adviceFor (makeResultView()));
    const auto chip = findText (c.renderer, LexameterEditor::uiFont (12.0f, tvk::fonts::semiBold), "ROOM TONE");
    // The chip text is expected to be drawn five times; the last draw must be in brightened teal.
    ASSERT_EQ (chip.size(), 5u);
    EXPECT_EQ (chip.back().colour, Lexameter::colours::teal.brighter (0.15f));

    // The card behind: panel fill over the whole strip.
    EXPECT_FALSE (pathsAt (c.renderer, editor->roomToneArea.toFloat()).empty());
    // The first path recorded over the whole strip area must be the panel fill.
    EXPECT_EQ (pathsAt (c.renderer, editor->roomToneArea.toFloat()).front().colour, colours::panel);
}

TEST_F (RoomToneStripTest, AnyAreaSizeDrawsWithoutNegativeSizes)
{
    // Areas range from empty, one pixel wide or a few pixels tall, to very wide or very tall.
    const juce::Rectangle<int> areas[] = { { 24, 418, 0, 0 }, { 24, 418, 1, 52 }, { 24, 418, 40, 52 },
                                           { 24, 418, 200, 52 }, { 24, 418, 794, 0 }, { 24, 418, 794, 3 },
                                           { 0, 418, 500000, 52 }, { 24, 0, 794, 2000 } };

    for (const auto& area : areas)
    {
        SCOPED_TRACE (area.toString().toStdString());
        editor->roomToneArea = area;
        auto view = makeResultView();
        paint (view, adviceFor (view));
        expectSaneGeometry (canvas->renderer);

        // Every status disc is 26 px across, whatever room the columns have.
        int discs = 0;
        // The default view passes all three columns, so exactly three green 26 px paths are
        // expected whatever the area.
        for (const auto& op : canvas->renderer.paths())
            if (op.colour == colours::green && std::abs (op.bounds.getWidth() - 26.0f) < 0.01f)
                ++discs;
        EXPECT_EQ (discs, 3);
    }
}

// Calls paintRoomToneRow directly for column 1 with a given column width, in a row three columns
// wide.
TEST_F (RoomToneStripTest, ARowGivenNoRoomKeepsItsDiscAndDrawsNothingLeftOfItsColumn)
{
    for (const float width : { -40.0f, 0.0f, 12.0f, 30.0f })
    {
        SCOPED_TRACE (width);
        Canvas c (300, 100);
        LexameterEditor::paintRoomToneRow (c.g, { 100.0f, 20.0f, 3.0f * width, 52.0f }, width, 1, "End", "3.0 s",
                                           passes, "5 s at most");
        expectSaneGeometry (c.renderer);

        // Negative widths count as zero, and the disc's slot is at most 26 px wide.
        const auto colW = juce::jmax (width, 0.0f);
        const auto gw = juce::jmin (colW, 26.0f);
        // The 26 px disc is centred on its slot at the column's left edge: for width 12 it starts
        // at 100 + 12 + (12 - 26) / 2 = 105, and its top is 20 + 13 = 33.
        const auto disc = pathsAt (c.renderer, { 100.0f + colW + (gw - 26.0f) / 2.0f, 33.0f, 26.0f, 26.0f });
        ASSERT_FALSE (disc.empty());
        EXPECT_EQ (disc.front().colour, colours::green);

        // No glyph may start left of column 1's left edge, even when the column has no room.
        for (const auto& op : c.renderer.glyphs())
            EXPECT_GE (op.bounds.getX(), 100.0f + colW - 0.01f);
    }
}

} // namespace
