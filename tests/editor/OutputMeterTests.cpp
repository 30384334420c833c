/*
 * Drives the editor's output meter on its own: a test fills MeterReadings, sizes the component,
 * paints it into a recording Canvas and checks the drawn shapes, glyphs and pixels. The constants
 * and segmentPixel assume the 96 × 344 editor layout, in which two bars of 60 segments cover −60
 * to 0 dB between y 46 and 306, with a readout of held peak numbers below. Painting lays out
 * meterBounds and readoutBounds, so geometry checks and clicks depend on a paint having happened.
 * Other cases cover how lit counts round, colours by level, the peak line, mono input, the click
 * area and extreme sizes.
 */
#include "OutputMeter.h"
#include "QnkColours.h"
#include "TvkFonts.h"

#include "../lookandfeel/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using Lexameter::test::Canvas;
using Kind = Lexameter::test::RecordingRenderer::Kind;

const auto nan = std::numeric_limits<float>::quiet_NaN();
const auto inf = std::numeric_limits<float>::infinity();

// Lit colours besides the qnk red and green; with the three unlit ones they let tests tell bar
// segments from other paths.
const juce::Colour lime { 0xffa3e635 }, darkGreen { 0xff3a8f63 };
const juce::Colour unlitRed { 0xff3a2226 }, unlitGreen { 0xff1f3a2a }, unlitGrey { 0xff26282e };

// In the editor's 96 × 344 area: bars from y 46 to 306, a segment every 4.35 px.
constexpr float barBottom = 306.0f;
// Segment pitch, accurate enough that the pixel reads below land inside every one of the 60
// segments.
constexpr float pitch = 4.35f;

// Two channels sharing one peak; peak and holds default to −100, which draws no peak line and a
// dashed hold number.
Lexameter::MeterReadings makeReadings (bool active, float rmsLeft, float rmsRight,
                                       float peak = -100.0f, float holdLeft = -100.0f, float holdRight = -100.0f)
{
    Lexameter::MeterReadings r;
    r.active = active;
    r.numChannels = 2;
    r.rmsDb[0] = rmsLeft;
    r.rmsDb[1] = rmsRight;
    r.peakDb[0] = r.peakDb[1] = peak;
    r.holdDb[0] = holdLeft;
    r.holdDb[1] = holdRight;
    return r;
}

class OutputMeterTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    LexameterEditor::OutputMeter meter;

    // Sizes the meter, then paints into a canvas of at least 1 × 1 px so even a 0 × 0 meter gets
    // an image; paint also fills meterBounds and readoutBounds for later checks.
    std::unique_ptr<Canvas> paintAt (int width, int height)
    {
        meter.setSize (width, height);
        auto canvas = std::make_unique<Canvas> (juce::jmax (width, 1), juce::jmax (height, 1));
        meter.paint (canvas->g);
        return canvas;
    }

    // The colour in the middle of segment j (0 the bottom) of bar i, read from the pixels.
    static juce::Colour segmentPixel (const Canvas& canvas, int bar, int j)
    {
        // Segment j's top is barBottom − (j + 1) · pitch + 1.2, and the sample row is one below
        // its floor: segment 0 gives 302.85 and row 303. x 24 and 44 are the centres of the 16 px
        // bars at x 16 and 36.
        const auto top = barBottom - (float) (j + 1) * pitch + 1.2f;
        return canvas.image.getPixelAt (24 + 20 * bar, (int) std::floor (top) + 1);
    }

    static bool isLit (juce::Colour c)
    {
        // The four colours a lit segment can show, from below the range band up to the clipping
        // zone.
        return c == qnk::colours::red || c == qnk::colours::green || c == lime || c == darkGreen;
    }

    static int countLit (const Canvas& canvas, int bar)
    {
        int lit = 0;
        // Sixty segments per bar, counted whether or not the lit ones are contiguous.
        for (int j = 0; j < 60; ++j)
            if (isLit (segmentPixel (canvas, bar, j)))
                ++lit;
        return lit;
    }

    void click (float x, float y)
    {
        const auto time = juce::Time::getCurrentTime();
        // A release at (x, y) with the meter as both event and originating component and a click
        // count of 1; mouseUp is called directly, with no mouseDown first.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {},
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &meter, &meter, time, { x, y }, time, 1, false);
        meter.mouseUp (e);
    }
};

//==============================================================================
TEST_F (OutputMeterTest, GeometryInTheEditorsArea)
{
    const auto canvas = paintAt (96, 344);

    // 8 px margins give an 80 px wide bar area from y 46 to 306 and a 28 px readout below it that
    // ends 10 px above the bottom.
    EXPECT_EQ (meter.meterBounds, juce::Rectangle<float> (8.0f, 46.0f, 80.0f, 260.0f));
    EXPECT_EQ (meter.readoutBounds, juce::Rectangle<float> (8.0f, 306.0f, 80.0f, 28.0f));

    // The card, then the chip centred over the inner width from y 10 to 36.
    const auto paths = canvas->renderer.paths();
    ASSERT_GE (paths.size(), 2u);
    // The card background is the first path drawn and covers the whole component.
    EXPECT_EQ (paths[0].colour, qnk::colours::panel);
    EXPECT_EQ (paths[0].bounds, juce::Rectangle<float> (0.0f, 0.0f, 96.0f, 344.0f));

    const auto chips = [&] { std::vector<juce::Rectangle<float>> v;
                             // The chip is the only path in this colour.
                             for (const auto& p : paths) if (p.colour == juce::Colour (0xff0b0c0e)) v.push_back (p.bounds);
                             return v; }();
    ASSERT_EQ (chips.size(), 1u);
    EXPECT_FLOAT_EQ (chips[0].getY(), 10.0f);
    EXPECT_FLOAT_EQ (chips[0].getHeight(), 26.0f);
    EXPECT_NEAR (chips[0].getCentreX(), 48.0f, 0.01f);

    // Sixty segments per bar, 16 × 3.15 px every 4.35 px, at x 16 and 36.
    std::vector<juce::Rectangle<float>> segments;
    for (const auto& p : paths)
        if (p.colour == unlitGrey || p.colour == unlitGreen || p.colour == unlitRed)
            segments.push_back (p.bounds);
    // With default readings every segment is drawn unlit, 60 per bar, bottom first, left bar
    // first.
    ASSERT_EQ (segments.size(), 120u);
    EXPECT_NEAR (segments[0].getX(), 16.0f, 0.01f);
    // The bottom segment spans 302.85 to 306: a 3.15 px fill plus a 1.2 px gap in each step.
    EXPECT_NEAR (segments[0].getY(), 302.85f, 0.01f);
    EXPECT_NEAR (segments[0].getHeight(), 3.15f, 0.01f);
    EXPECT_NEAR (segments[0].getWidth(), 16.0f, 0.01f);
    EXPECT_NEAR (segments[1].getY(), 302.85f - 4.35f, 0.01f);
    // The top segment starts exactly at the bar's top, y 46.
    EXPECT_NEAR (segments[59].getY(), 46.0f, 0.01f);
    EXPECT_NEAR (segments[60].getX(), 36.0f, 0.01f);

    // The level range and clipping marks beside the bars.
    int marks = 0;
    for (const auto& p : paths)
    {
        if (p.colour == qnk::colours::green.withAlpha ((juce::uint8) 0xcc))
        {
            ++marks;
            // The range mark runs from −18 dB, 0.7 of the −60 to 0 range at y 124, down to −23 dB,
            // 37/60 of it at about y 145.67.
            EXPECT_NEAR (p.bounds.getY(), 306.0f - 0.7f * 260.0f, 0.01f);
            EXPECT_NEAR (p.bounds.getBottom(), 306.0f - 0.6166667f * 260.0f, 0.01f);
        }
        else if (p.colour == qnk::colours::red.withAlpha ((juce::uint8) 0xcc))
        {
            ++marks;
            // The clipping mark covers the top 13 px (3 dB out of 60 over 260 px) in a 3 px strip
            // at the bar area's left edge.
            EXPECT_NEAR (p.bounds.getY(), 46.0f, 0.01f);
            EXPECT_NEAR (p.bounds.getHeight(), 13.0f, 0.01f);
            EXPECT_NEAR (p.bounds.getX(), 8.0f, 0.01f);
            EXPECT_NEAR (p.bounds.getWidth(), 3.0f, 0.01f);
        }
    }
    EXPECT_EQ (marks, 2);

    // Scale texts end at x 88; −3 in red, −18 and −23 in green.
    int red = 0, green = 0;
    for (const auto& glyph : canvas->renderer.glyphs())
    {
        // Scale labels are the only glyphs at 9.5 px.
        if (std::abs (glyph.font.getHeight() - 9.5f) > 0.001f)
            continue;
        EXPECT_LT (glyph.bounds.getX(), 88.0f);
        EXPECT_GT (glyph.bounds.getX(), 66.0f);
        red += glyph.colour == qnk::colours::red ? 1 : 0;
        green += glyph.colour == qnk::colours::green ? 1 : 0;
    }
    EXPECT_EQ (red, 2);         // minus and 3
    EXPECT_EQ (green, 6);       // minus, 1, 8, minus, 2, 3
}

TEST_F (OutputMeterTest, SegmentsFollowTheRmsReading)
{
    // Lit count is the RMS plus 60, rounded half to even and clamped to 0..60: −23.4 gives 36.6 →
    // 37, −17.6 gives 42.4 → 42, −59.5 gives 0.5 → 0 and −58.5 gives 1.5 → 2. NaN and infinities
    // light nothing, while a finite 1e30 fills the bar.
    const struct
    {
        Lexameter::MeterReadings readings;
        int litLeft, litRight;
        juce::Colour topLeft;       // colour of the top lit segment on the left, if any
    } cases[] {
        { makeReadings (true, -23.4f, -23.4f), 37, 37, darkGreen },     // top centred at −23.5
        { makeReadings (true, -20.0f, -60.0f), 40, 0, qnk::colours::green },
        { makeReadings (true, -10.0f, -17.6f), 50, 42, lime },
        { makeReadings (true, -1.0f, 3.0f), 59, 60, qnk::colours::red },
        { makeReadings (true, -61.0f, -100.0f), 0, 0, {} },
        { makeReadings (true, -59.5f, -58.5f), 0, 2, {} },              // halves go to the even neighbour
        { makeReadings (false, -10.0f, -10.0f), 0, 0, {} },             // no audio for 300 ms
        { makeReadings (true, nan, inf), 0, 0, {} },                    // unreadable: not measured
        { makeReadings (true, -inf, 1.0e30f), 0, 60, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.readings.rmsDb[0] << " / " << c.readings.rmsDb[1]
                                         << (c.readings.active ? "" : " inactive"));
        meter.readings = c.readings;
        const auto canvas = paintAt (96, 344);

        EXPECT_EQ (countLit (*canvas, 0), c.litLeft);
        EXPECT_EQ (countLit (*canvas, 1), c.litRight);

        // Lit segments are the bottom ones.
        for (int bar = 0; bar < 2; ++bar)
        {
            const auto lit = bar == 0 ? c.litLeft : c.litRight;
            // Lit segments must form one run from the bottom with no gaps.
            for (int j = 0; j < 60; ++j)
                ASSERT_EQ (isLit (segmentPixel (*canvas, bar, j)), j < lit) << bar << " " << j;
        }

        if (c.litLeft > 0)
        {
            // Segment litLeft − 1 is the highest lit one.
            EXPECT_EQ (segmentPixel (*canvas, 0, c.litLeft - 1), c.topLeft);
        }
    }
}

TEST_F (OutputMeterTest, SegmentColoursByLevel)
{
    // Left at 0 dB lights all 60 and right at −100 lights none, so each row compares one segment's
    // lit and unlit colours.
    meter.readings = makeReadings (true, 0.0f, -100.0f);
    const auto canvas = paintAt (96, 344);

    // Segment j is centred at −59.5 + j dB: 0 to 36 lie below −23, 37 to 41 between −23 and −18,
    // 42 to 56 up to −3, and 57 to 59 above it.
    const struct { int segment; juce::Colour lit, unlit; } cases[] {
        { 0, darkGreen, unlitGrey },        // −59.5
        { 36, darkGreen, unlitGrey },       // −23.5
        { 37, qnk::colours::green, unlitGreen },    // −22.5
        { 41, qnk::colours::green, unlitGreen },    // −18.5
        { 42, lime, unlitGrey },            // −17.5
        { 56, lime, unlitGrey },            // −3.5
        { 57, qnk::colours::red, unlitRed },        // −2.5
        { 59, qnk::colours::red, unlitRed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.segment);
        EXPECT_EQ (segmentPixel (*canvas, 0, c.segment), c.lit);
        EXPECT_EQ (segmentPixel (*canvas, 1, c.segment), c.unlit);
    }
}

TEST_F (OutputMeterTest, PeakLineShowsTheTwoSecondPeakWhileActive)
{
    // Peak lines are the text colour at alpha 0xd9, drawn as rectangles or paths.
    const auto peakLines = [] (const Canvas& canvas)
    {
        std::vector<juce::Rectangle<float>> found;
        for (const auto& op : canvas.renderer.operations)
            if (op.colour == qnk::colours::text.withAlpha ((juce::uint8) 0xd9)
                && (op.kind == Kind::rectangle || op.kind == Kind::path))
                found.push_back (op.bounds);
        return found;
    };

    // The line is 2 px high around the peak: −6 dB is 0.9 of the range, 306 − 234 = 72, so its top
    // is at 71; above 0 dB it pins to the bar top, at 45. A hold alone never draws a line.
    const struct { bool active; float peak, hold; int lines; float y; } cases[] {
        { true, -6.0f, -100.0f, 2, 306.0f - 0.9f * 260.0f - 1.0f },
        { true, 5.0f, -100.0f, 2, 45.0f },         // above 0 dB: at the top
        { true, -60.0f, -1.0f, 0, 0.0f },          // not above −60: no line, whatever the hold
        { false, -6.0f, -1.0f, 0, 0.0f },
        { true, nan, -1.0f, 0, 0.0f },
        { true, inf, -1.0f, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.peak << (c.active ? "" : " inactive"));
        // Both channels get the same peak, hence two lines, at x 16 and 36.
        meter.readings = makeReadings (c.active, -30.0f, -30.0f, c.peak, c.hold, c.hold);
        const auto canvas = paintAt (96, 344);
        const auto lines = peakLines (*canvas);
        ASSERT_EQ ((int) lines.size(), c.lines);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_NEAR (lines[i].getY(), c.y, 0.01f);
            EXPECT_NEAR (lines[i].getHeight(), 2.0f, 0.01f);
            EXPECT_NEAR (lines[i].getX(), i == 0 ? 16.0f : 36.0f, 0.01f);
        }
    }
}

TEST_F (OutputMeterTest, HeldPeakNumbers)
{
    // Prefix of every negative held number, matched glyph for glyph.
    const auto minus = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const auto mono = tvk::fonts::monoFont (10.0f);

    // Colour follows the number as rounded to one decimal: −2.96 reads −3.0 and keeps the text
    // colour while −2.9 turns red. Zero and above are red, positive values carry a plus sign, and
    // −99, −100 and non-finite holds show two dashes.
    const struct { float hold; juce::String text; juce::Colour colour; } cases[] {
        { -12.3f, minus + "12.3", qnk::colours::text },
        { -2.9f, minus + "2.9", qnk::colours::red },
        { -3.0f, minus + "3.0", qnk::colours::text },
        { -2.96f, minus + "3.0", qnk::colours::text },     // colour as the number reads
        { 1.0f, "+1.0", qnk::colours::red },
        { 0.0f, "0.0", qnk::colours::red },
        { -99.0f, "--", qnk::colours::textFaint },
        { -100.0f, "--", qnk::colours::textFaint },
        { nan, "--", qnk::colours::textFaint },
        { inf, "--", qnk::colours::textFaint },
        { -inf, "--", qnk::colours::textFaint },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text + " " + juce::String (c.hold));
        // Inactive readings still show the hold; the right channel holds something else.
        meter.readings = makeReadings (false, -100.0f, -100.0f, -100.0f, c.hold, -40.0f);
        const auto canvas = paintAt (96, 344);

        juce::Array<int> expectedGlyphs;
        juce::Array<float> offsets;
        // Glyph ids the mono font gives the expected text; drawn glyphs are compared by id, not as
        // strings.
        mono.getGlyphPositions (c.text, expectedGlyphs, offsets);

        std::vector<int> left, right;
        for (const auto& glyph : canvas->renderer.glyphs())
        {
            // Only 10 px mono glyphs belong to the held numbers.
            if (std::abs (glyph.font.getHeight() - 10.0f) > 0.001f || glyph.font.getTypefacePtr() != mono.getTypefacePtr())
                continue;
            // Every number glyph sits in the readout band, rows 306 to 320.
            EXPECT_GE (glyph.bounds.getY(), 306.0f);
            EXPECT_LE (glyph.bounds.getY(), 320.0f);
            // x 48 splits the readout into the left and right channel halves.
            if (glyph.bounds.getX() < 48.0f)
            {
                left.push_back (glyph.glyph);
                EXPECT_EQ (glyph.colour, c.colour);
            }
            else
            {
                right.push_back (glyph.glyph);
                EXPECT_EQ (glyph.colour, qnk::colours::text);
            }
        }

        // The left glyphs, in draw order, must spell the expected text.
        EXPECT_EQ (left, std::vector<int> (expectedGlyphs.begin(), expectedGlyphs.end()));
        EXPECT_EQ (right.size(), 5u);                  // −40.0
    }
}

TEST_F (OutputMeterTest, MonoReadingsShowTheSameOnBothSides)
{
    // −20 RMS lights 40 segments, as in the stereo cases.
    auto readings = makeReadings (true, -20.0f, -20.0f, -8.0f, -6.5f, -6.5f);
    // With one channel, the left channel's readings are drawn on both sides.
    readings.numChannels = 1;
    meter.readings = readings;
    const auto canvas = paintAt (96, 344);

    EXPECT_EQ (countLit (*canvas, 0), 40);

    // The right bar and number are the left ones moved 20 and 40 px.
    for (int y = 46; y < 306; ++y)
        for (int x = 16; x < 32; ++x)
            ASSERT_EQ (canvas->image.getPixelAt (x, y), canvas->image.getPixelAt (x + 20, y)) << x << ", " << y;

    std::vector<Lexameter::test::RecordingRenderer::Operation> left, right;
    for (const auto& glyph : canvas->renderer.glyphs())
        if (glyph.font.getTypefacePtr() == tvk::fonts::monoFont (10.0f).getTypefacePtr())
            (glyph.bounds.getX() < 48.0f ? left : right).push_back (glyph);

    ASSERT_EQ (left.size(), 4u);                        // −6.5
    ASSERT_EQ (right.size(), left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        EXPECT_EQ (right[i].glyph, left[i].glyph);
        EXPECT_EQ (right[i].colour, left[i].colour);
        // Same glyph and colour, exactly 40 px further right.
        EXPECT_FLOAT_EQ (right[i].bounds.getX(), left[i].bounds.getX() + 40.0f);
    }
}

TEST_F (OutputMeterTest, OnlyAClickOnTheReadoutCounts)
{
    int clicks = 0;
    meter.onClick = [&clicks] { ++clicks; };

    click (48.0f, 310.0f);
    EXPECT_EQ (clicks, 0) << "no click counts before the first paint";

    // Painting at the editor size sets the readout to (8, 306, 80, 28).
    paintAt (96, 344);

    // Hits follow the readout rectangle as a half-open box: left and top edges inside, the right
    // edge at 88 and the bottom at 334 outside.
    const struct { float x, y; bool counts; } cases[] {
        { 48.0f, 20.0f, false },        // the chip
        { 24.0f, 150.0f, false },       // a bar
        { 48.0f, 305.9f, false },
        { 48.0f, 312.0f, true },        // the numbers
        { 48.0f, 327.0f, true },        // the label
        { 8.0f, 306.0f, true },         // top-left corner included
        { 87.9f, 333.9f, true },
        { 88.0f, 320.0f, false },       // right and bottom edges excluded
        { 48.0f, 334.0f, false },
        { 4.0f, 320.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.x << ", " << c.y);
        const auto before = clicks;
        click (c.x, c.y);
        EXPECT_EQ (clicks - before, c.counts ? 1 : 0);
    }

    // With no callback a readout click must do nothing; the total stays at the four hits above.
    meter.onClick = nullptr;
    click (48.0f, 312.0f);             // nobody listening: nothing happens
    EXPECT_EQ (clicks, 4);
}

TEST_F (OutputMeterTest, AnySizePaintsWithoutInvertedShapes)
{
    // Levels, peak and holds that would light and draw everything when there is room.
    meter.readings = makeReadings (true, -10.0f, -20.0f, -5.0f, -4.0f, -4.0f);

    // The bar gets height − 84 px: 260 at 344, 70 at 154 where no segment is drawn, 71 at 155
    // where they appear.
    const struct { int width, height; bool segments; } cases[] {
        { 0, 0, false },
        { 1, 1, false },
        { 96, 20, false },
        { 96, 100, false },
        { 96, 154, false },             // 70 px of bar: the segments have no room
        { 96, 155, true },
        { 10, 344, true },              // narrower than the bars
        { 4000, 344, true },
        { 96, 6000, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height);
        const auto canvas = paintAt (c.width, c.height);

        EXPECT_GE (meter.meterBounds.getWidth(), 0.0f);
        EXPECT_GE (meter.meterBounds.getHeight(), 0.0f);
        EXPECT_GE (meter.readoutBounds.getWidth(), 0.0f);

        int segments = 0;
        for (const auto& op : canvas->renderer.operations)
        {
            // Every recorded shape must have finite coordinates and a non-negative size.
            EXPECT_TRUE (std::isfinite (op.bounds.getX()) && std::isfinite (op.bounds.getY())
                         && std::isfinite (op.bounds.getWidth()) && std::isfinite (op.bounds.getHeight()));
            EXPECT_GE (op.bounds.getWidth(), 0.0f);
            EXPECT_GE (op.bounds.getHeight(), 0.0f);
            // Nothing may reach more than 40 px below the component.
            EXPECT_LT (op.bounds.getBottom(), (float) c.height + 40.0f);
            // Segments are counted only by colours no other shape here uses.
            if (op.kind == Kind::path && (op.colour == unlitGrey || op.colour == unlitGreen || op.colour == unlitRed
                                          || op.colour == lime || op.colour == darkGreen))
            {
                ++segments;
            }
        }
        // Segments appear exactly when the case says the bar has room for them.
        EXPECT_EQ (segments > 0, c.segments);
    }
}

} // namespace
