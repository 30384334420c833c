/*
 * Checks LexameterEditor's static text formatters and drawing helpers. The formatter tests compare
 * strings directly, covering rounding, signs and non-finite input. The drawing tests paint into a
 * Canvas and read back what its RecordingRenderer logged. Path operations are picked out by their
 * exact colour with pathsIn, and their bounds are compared within a tolerance by expectNear. Glyph
 * operations give colour, font and position, and some tests also sample pixels of the canvas
 * image. Tests that draw or measure text use the DrawingHelpersTest fixture, which keeps JUCE's
 * GUI subsystem initialised while they run.
 */
#include "LexameterEditor.h"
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
using Operation = Lexameter::test::RecordingRenderer::Operation;

// NaN and infinity feed every "unreadable input" case below; each formatter answers them with the
// dash glyph, and each drawing helper draws nothing.
const auto nan = std::numeric_limits<float>::quiet_NaN();
const auto inf = std::numeric_limits<float>::infinity();

juce::String utf8 (const char* text)    { return juce::String (juce::CharPointer_UTF8 (text)); }

// Negative numbers are expected to carry this character rather than an ASCII hyphen, so the
// expectations build it from the same UTF-8 bytes.
const juce::String minus = utf8 ("\xe2\x88\x92");

// Compares the four components separately, so a failure names the one that is off; the tolerance
// absorbs stroke widths and floating-point layout.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance);
}

// Keeps the recorded paths whose colour matches exactly, in drawing order, so a test can index
// them (for example disc first, then marks).
std::vector<Operation> pathsIn (const Canvas& canvas, juce::Colour colour)
{
    std::vector<Operation> found;
    for (const auto& op : canvas.renderer.paths())
        if (op.colour == colour)
            found.push_back (op);
    return found;
}

// Holds a GUI initialiser for each fixture test's lifetime, since those tests measure fonts or
// render glyphs.
class DrawingHelpersTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

//==============================================================================
TEST (DrawingHelperTexts, ConstantsAreTheirCharacters)
{
    // Pins each constant to its exact UTF-8 bytes, so a change of character shows up here before
    // it shows up in any drawing test.
    EXPECT_EQ (LexameterEditor::tickGlyph, utf8 ("\xe2\x9c\x93"));
    EXPECT_EQ (LexameterEditor::crossGlyph, utf8 ("\xe2\x9c\x95"));
    EXPECT_EQ (LexameterEditor::dashGlyph, utf8 ("\xe2\x80\x93"));
    EXPECT_EQ (LexameterEditor::middleDotSeparator, utf8 ("  \xc2\xb7  "));
    // Five characters from seven bytes: the two escaped bytes must decode as a single character
    // between two pairs of spaces.
    EXPECT_EQ (LexameterEditor::middleDotSeparator.length(), 5);
}

TEST (DrawingHelperTexts, SignedNumbers)
{
    // Each value is rounded to one decimal before choosing the sign. For -0.04 the result is 0.0,
    // so no sign is shown, while 1.25 becomes "+1.3".
    const struct { float value; juce::String text; } cases[] {
        { 1.25f, "+1.3" },
        { -0.04f, "0.0" },                  // rounds to zero: no sign
        { -0.0f, "0.0" },
        { 0.0f, "0.0" },
        { -3.0f, minus + "3.0" },
        { 12.44f, "+12.4" },
        { -0.05f, minus + "0.1" },          // halves away from zero
        { 0.05f, "+0.1" },
        { -100.0f, minus + "100.0" },
        { nan, LexameterEditor::dashGlyph },
        { inf, LexameterEditor::dashGlyph },
        { -inf, LexameterEditor::dashGlyph },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // SCOPED_TRACE above labels any failure with the input value, since the loop otherwise
        // reports every case at this one line.
        EXPECT_EQ (LexameterEditor::formatSignedNumber (c.value), c.text);
    }

    // The largest floats overflow when scaled by ten; they still read as a number.
    const auto largest = LexameterEditor::formatSignedNumber (std::numeric_limits<float>::max());
    // The prefix checks the leading digits of the float maximum and the suffix that one decimal is
    // still printed, without pinning the exact long string.
    EXPECT_TRUE (largest.startsWith ("+3402823")) << largest;
    EXPECT_TRUE (largest.endsWith (".0")) << largest;
}

TEST (DrawingHelperTexts, Lengths)
{
    // Whole seconds come from rounding with ties to even, so 2.5 gives 2 and 3.5 gives 4. Hours
    // appear only from 3600 onward: 3599.6 rounds to 3600 and gives "1:00:00". Negative lengths
    // read as zero.
    const struct { float seconds; juce::String text; } cases[] {
        { 0.0f, "0:00" },
        { 59.4f, "0:59" },
        { 59.6f, "1:00" },
        { 2.5f, "0:02" },                   // ties go to the even neighbour
        { 3.5f, "0:04" },
        { 3599.4f, "59:59" },
        { 3599.6f, "1:00:00" },
        { 3660.0f, "1:01:00" },
        { 7384.0f, "2:03:04" },
        { 360000.0f, "100:00:00" },
        { -5.0f, "0:00" },
        { 1.0e12f, "596523:14:07" },        // the longest an int holds
        { nan, LexameterEditor::dashGlyph },
        { inf, LexameterEditor::dashGlyph },
        { -inf, LexameterEditor::dashGlyph },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_EQ (LexameterEditor::formatLength (c.seconds), c.text);
    }
}

TEST (DrawingHelperTexts, ClockTimeIsLocalTwentyFourHour)
{
    // Hours and minutes are always zero-padded to two digits, so 9:05 in the morning reads
    // "09:05".
    const struct { int hours, minutes; const char* text; } cases[] {
        { 14, 7, "14:07" },
        { 9, 5, "09:05" },
        { 0, 0, "00:00" },
        { 23, 59, "23:59" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Built in local time with 42 seconds and 500 ms, so the expectations also show that
        // seconds and milliseconds are dropped rather than rounded into the minute.
        const juce::Time local (2026, 4, 3, c.hours, c.minutes, 42, 500, true);
        EXPECT_EQ (LexameterEditor::formatClockTime (local.toMilliseconds()), c.text);
    }

    // Even the extreme millisecond counts give a five-character hh:mm, never an empty or
    // overflowing string.
    for (const auto extreme : { std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max() })
        EXPECT_EQ (LexameterEditor::formatClockTime (extreme).length(), 5);
}

TEST_F (DrawingHelpersTest, TextWidthCountsWhitespaceAndScalesWithTheFont)
{
    const auto font = tvk::fonts::uiFont (12.0f, tvk::fonts::semiBold);

    EXPECT_EQ (LexameterEditor::getTextWidth (font, {}), 0.0f);
    EXPECT_GT (LexameterEditor::getTextWidth (font, "a"), 0.0f);
    // Two trailing spaces must add more than 3 px, so the measurement counts whitespace instead of
    // trimming it.
    EXPECT_GT (LexameterEditor::getTextWidth (font, "a  "), LexameterEditor::getTextWidth (font, "a") + 3.0f);
    EXPECT_GT (LexameterEditor::getTextWidth (font, "OUTPUT"), LexameterEditor::getTextWidth (font, "OUT"));

    const auto small = LexameterEditor::getTextWidth (font, "Room tone");
    const auto large = LexameterEditor::getTextWidth (font.withHeight (24.0f), "Room tone");
    // Doubling the font height from 12 to 24 must double the width within 2.5 %.
    EXPECT_NEAR (large / small, 2.0f, 0.05f);

    const auto kerned = LexameterEditor::getTextWidth (font.withExtraKerningFactor (0.1f), "OUTPUT");
    // An extra kerning factor of 0.1 on a 12 px font adds 1.2 px per character: 6 × 1.2 = 7.2 px
    // more for "OUTPUT".
    EXPECT_NEAR (kerned - LexameterEditor::getTextWidth (font, "OUTPUT"), 6 * 1.2f, 0.5f);
}

//==============================================================================
TEST_F (DrawingHelpersTest, StatusGlyphsDrawStrokedMarksOrBoldText)
{
    // The fill colour marks the disc and the mark colour marks the strokes and glyphs, so pathsIn
    // can tell the two apart.
    const juce::Colour fill { 0xff4ade80 }, mark { 0xff0f1a12 };
    const juce::Rectangle<float> disc { 0.0f, 0.0f, 100.0f, 100.0f };

    const struct
    {
        juce::String glyph;
        // A value of 0 here means the glyph is drawn as stroked paths. Any other text is drawn as
        // that many bold glyphs and has no mark paths.
        std::vector<juce::Rectangle<float>> markBounds;  // stroked with 12 px round caps (curves reach a little further)
        int glyphs;
    } cases[] {
        { LexameterEditor::tickGlyph, { { 23.0f, 29.0f, 55.0f, 43.0f } }, 0 },
        { LexameterEditor::crossGlyph, { { 28.0f, 28.0f, 44.0f, 44.0f } }, 0 },
        { LexameterEditor::dashGlyph, { { 29.0f, 44.0f, 42.0f, 12.0f } }, 0 },
        { "!", { { 44.0f, 23.0f, 12.0f, 37.0f }, { 43.0f, 62.0f, 14.0f, 14.0f } }, 0 },
        { "A", {}, 1 },
        { "10", {}, 2 },
        { {}, {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.glyph);
        Canvas canvas (100, 100);
        LexameterEditor::drawStatusGlyph (canvas.g, disc, c.glyph, fill, mark);

        // Each case draws exactly one disc filling the given rectangle, whatever the glyph,
        // including the empty string.
        const auto discs = pathsIn (canvas, fill);
        ASSERT_EQ (discs.size(), 1u);
        expectNear (discs[0].bounds, disc, 0.01f);

        const auto marks = pathsIn (canvas, mark);
        ASSERT_EQ (marks.size(), c.markBounds.size());
        for (size_t i = 0; i < marks.size(); ++i)
            expectNear (marks[i].bounds, c.markBounds[i], 1.5f);

        const auto glyphs = canvas.renderer.glyphs();
        ASSERT_EQ ((int) glyphs.size(), c.glyphs);
        for (const auto& glyph : glyphs)
        {
            EXPECT_EQ (glyph.colour, mark);
            // Text glyphs are drawn bold at 0.55 of the disc's height (55 px on a 100 px disc).
            EXPECT_FLOAT_EQ (glyph.font.getHeight(), 55.0f);
            EXPECT_EQ (glyph.font.getTypefacePtr(), tvk::fonts::getTypeface (tvk::fonts::bold));
        }
    }
}

// The mark geometry is relative to the disc. On a 20 px disc at (10, 10), the dash's 100 px bounds
// {29, 44, 42, 12} scale by 0.2 and shift by 10, giving {15.8, 18.8, 8.4, 2.4}.
TEST_F (DrawingHelpersTest, StatusGlyphMarksScaleWithTheWidth)
{
    Canvas canvas (40, 40);
    LexameterEditor::drawStatusGlyph (canvas.g, { 10.0f, 10.0f, 20.0f, 20.0f }, LexameterEditor::dashGlyph,
                                      juce::Colours::red, juce::Colours::white);

    const auto marks = pathsIn (canvas, juce::Colours::white);
    ASSERT_EQ (marks.size(), 1u);
    expectNear (marks[0].bounds, { 15.8f, 18.8f, 8.4f, 2.4f }, 0.2f);
    // The disc centre is covered by the white dash. Six pixels higher the red disc shows, because
    // the dash is only 2.4 px tall.
    EXPECT_EQ (canvas.image.getPixelAt (20, 20), juce::Colours::white);
    EXPECT_EQ (canvas.image.getPixelAt (20, 14), juce::Colours::red);
}

TEST_F (DrawingHelpersTest, ChipSitsAtTheLeftEdgeCentredVerticallyWithAHalo)
{
    const juce::Colour teal { 0xff2dd4bf };
    const auto font = tvk::fonts::uiFont (12.0f, tvk::fonts::semiBold).withExtraKerningFactor (0.1f);
    // The chip is the text width plus 28 px of padding wide and 26 px tall, using the same 12 px
    // semi-bold font with 0.1 kerning that the chip uses.
    const auto cw = LexameterEditor::getTextWidth (font, "OUTPUT") + 28.0f;

    // The chip is centred on the area's middle. With height 60 the top is 20 + (60 − 26) / 2 = 37.
    // With height 10 the middle at 25 puts the top at 25 − 13 = 12, above the area.
    const struct { juce::Rectangle<float> area; float top; } cases[] {
        { { 10.0f, 20.0f, 200.0f, 60.0f }, 37.0f },      // taller than the chip: centred
        { { 10.0f, 20.0f, 200.0f, 26.0f }, 20.0f },
        { { 10.0f, 20.0f, 20.0f, 10.0f }, 12.0f },       // smaller than the chip: grows out of it
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString());
        Canvas canvas (300, 100);
        LexameterEditor::drawChip (canvas.g, c.area, "OUTPUT", teal);

        // Body and outline are separate paths with identical bounds; the colours are fixed by the
        // helper, not taken from the argument.
        const auto body = pathsIn (canvas, juce::Colour (0xff0b0c0e));
        ASSERT_EQ (body.size(), 1u);
        expectNear (body[0].bounds, { 10.0f, c.top, cw, 26.0f }, 0.01f);

        const auto outline = pathsIn (canvas, juce::Colour (0xcc000000));
        ASSERT_EQ (outline.size(), 1u);
        expectNear (outline[0].bounds, { 10.0f, c.top, cw, 26.0f }, 0.01f);

        const auto t = teal.brighter (0.15f);
        const auto glyphs = canvas.renderer.glyphs();
        // Four halo copies of the six "OUTPUT" glyphs (24) come before the six text glyphs. The
        // halo uses the brightened colour at alpha 41 of 255, and the text uses it at full
        // strength.
        ASSERT_EQ (glyphs.size(), 30u);                  // four halo copies, then the text
        for (size_t i = 0; i < glyphs.size(); ++i)
            EXPECT_EQ (glyphs[i].colour, i < 24 ? t.withAlpha ((juce::uint8) 41) : t) << i;

        // The four halo copies sit one pixel left, right, up and down of the text.
        const auto first = glyphs[24].bounds.getPosition();
        EXPECT_EQ (glyphs[0].bounds.getPosition(), first + juce::Point<float> (-1.0f, 0.0f));
        EXPECT_EQ (glyphs[6].bounds.getPosition(), first + juce::Point<float> (1.0f, 0.0f));
        EXPECT_EQ (glyphs[12].bounds.getPosition(), first + juce::Point<float> (0.0f, -1.0f));
        EXPECT_EQ (glyphs[18].bounds.getPosition(), first + juce::Point<float> (0.0f, 1.0f));
    }
}

TEST_F (DrawingHelpersTest, PillIsFlushRightOrCentredWhenWider)
{
    const juce::Colour fill { 0xc82dd4bf }, text { 0xff07201d };
    // Rebuilds the pill's font (bold, 0.48 of the pill height, kerning 0.04) to predict the width
    // of labelled pills.
    const auto textWidth = [] (const juce::String& s, float height)
    {
        return LexameterEditor::getTextWidth (tvk::fonts::uiFont (0.48f * height, tvk::fonts::bold)
                                                  .withExtraKerningFactor (0.04f), s);
    };

    // A labelled pill is its text width plus 18 px of padding.
    const auto longWidth = textWidth ("3 TO FIX", 20.0f) + 18.0f;

    const struct
    {
        juce::Rectangle<float> area;
        juce::String text;
        float height, opacity;
        float x, width;
        juce::uint8 fillAlpha;
    } cases[] {
        { { 0.0f, 0.0f, 200.0f, 30.0f }, {}, 20.0f, 1.0f, 152.0f, 48.0f, 200 },          // empty: 2.4 × height
        { { 0.0f, 0.0f, 200.0f, 30.0f }, "3 TO FIX", 20.0f, 1.0f, 200.0f - longWidth, longWidth, 200 },
        { { 100.0f, 0.0f, 20.0f, 30.0f }, {}, 20.0f, 0.5f, 86.0f, 48.0f, 100 },          // narrow: centred
        { { 100.0f, 0.0f, 20.0f, 30.0f }, {}, 20.0f, 2.0f, 86.0f, 48.0f, 255 },
        { { 0.0f, 0.0f, 200.0f, 30.0f }, {}, 20.0f, nan, 152.0f, 48.0f, 0 },             // unreadable: invisible
        { { 0.0f, 0.0f, 200.0f, 30.0f }, {}, 20.0f, -1.0f, 152.0f, 48.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString() + " " + c.text + " " + juce::String (c.opacity));
        Canvas canvas (300, 40);
        // The returned width is the pill's own width, which callers can use to lay out further
        // items.
        const auto width = LexameterEditor::drawPill (canvas.g, c.area, c.text, fill, text, c.opacity, c.height);
        EXPECT_NEAR (width, c.width, 0.01f);

        const auto paths = canvas.renderer.paths();
        ASSERT_GE (paths.size(), 1u);
        // The fill's alpha, 200 at opacity 1, is multiplied by the opacity. So 0.5 gives 100, 2.0
        // clamps to 255, and NaN or a negative value gives 0.
        EXPECT_EQ (paths[0].colour, fill.withAlpha (c.fillAlpha));
        expectNear (paths[0].bounds, { c.x, 5.0f, c.width, 20.0f }, 0.01f);

        for (const auto& glyph : canvas.renderer.glyphs())
            EXPECT_EQ (glyph.colour, text.withMultipliedAlpha (std::isfinite (c.opacity) ? juce::jmax (c.opacity, 0.0f) : 0.0f));
    }
}

TEST_F (DrawingHelpersTest, PillCornerStaysFiveAtAnyHeight)
{
    Canvas canvas (200, 60);
    // At height 40, an empty pill is 96 px wide and right-aligned in a 200 px area, so it starts
    // at x 104.
    LexameterEditor::drawPill (canvas.g, { 0.0f, 0.0f, 200.0f, 60.0f }, {}, juce::Colours::white,
                               juce::Colours::black, 1.0f, 40.0f);

    // The pill spans x 104..200, y 10..50; a corner of 5 leaves (105, 11) inside and (104, 10) outside.
    EXPECT_EQ (canvas.image.getPixelAt (106, 12), juce::Colours::white);
    EXPECT_EQ (canvas.image.getPixelAt (104, 10).getAlpha(), 0);
    // Halfway down the left edge, clear of the rounded corners, the pill is fully filled.
    EXPECT_EQ (canvas.image.getPixelAt (104, 30), juce::Colours::white);
}

TEST_F (DrawingHelpersTest, CardIsFilledAndOutlined)
{
    const juce::Rectangle<float> card { 10.0f, 10.0f, 100.0f, 50.0f };
    Canvas canvas (120, 70);
    LexameterEditor::drawCard (canvas.g, card, qnk::colours::panel);

    // The card is two paths with the same bounds, the fill and then the outline, so the outline is
    // drawn on top.
    const auto paths = canvas.renderer.paths();
    ASSERT_EQ (paths.size(), 2u);
    EXPECT_EQ (paths[0].colour, qnk::colours::panel);
    expectNear (paths[0].bounds, card, 0.01f);
    EXPECT_EQ (paths[1].colour, qnk::colours::outline);
    expectNear (paths[1].bounds, card, 0.01f);

    EXPECT_EQ (canvas.image.getPixelAt (60, 35), qnk::colours::panel);
    // Columns 10 and 109 are the card's first and last, and both read as outline. Row 9, just
    // above the card, stays transparent.
    EXPECT_EQ (canvas.image.getPixelAt (10, 35), qnk::colours::outline);
    EXPECT_EQ (canvas.image.getPixelAt (109, 35), qnk::colours::outline);
    EXPECT_EQ (canvas.image.getPixelAt (60, 9).getAlpha(), 0);
}

TEST_F (DrawingHelpersTest, UnreadableRectanglesDrawNothing)
{
    // Each case makes one coordinate NaN or infinite, and every helper must log no operation at
    // all for it.
    const juce::Rectangle<float> bad[] {
        { nan, 0.0f, 20.0f, 20.0f },
        { 0.0f, nan, 20.0f, 20.0f },
        { 0.0f, 0.0f, inf, 20.0f },
        { 0.0f, 0.0f, 20.0f, nan },
        { -inf, 0.0f, 20.0f, 20.0f },
    };

    for (const auto& r : bad)
    {
        SCOPED_TRACE (r.toString());
        Canvas canvas (40, 40);
        LexameterEditor::drawStatusGlyph (canvas.g, r, LexameterEditor::tickGlyph, juce::Colours::red, juce::Colours::white);
        LexameterEditor::drawStatusGlyph (canvas.g, r, "7", juce::Colours::red, juce::Colours::white);
        LexameterEditor::drawChip (canvas.g, r, "OUTPUT", juce::Colours::white);
        LexameterEditor::drawCard (canvas.g, r, juce::Colours::red);
        // A pill that draws nothing reports a width of 0, so a layout built on the returned width
        // adds no space.
        EXPECT_EQ (LexameterEditor::drawPill (canvas.g, r, "PASS", juce::Colours::red, juce::Colours::white, 1.0f, 20.0f), 0.0f);
        EXPECT_TRUE (canvas.renderer.operations.empty());
    }

    // An unreadable height draws no pill either; a negative one likewise.
    for (const auto height : { nan, inf, -20.0f })
    {
        Canvas canvas (40, 40);
        EXPECT_EQ (LexameterEditor::drawPill (canvas.g, { 0.0f, 0.0f, 40.0f, 40.0f }, "PASS", juce::Colours::red,
                                              juce::Colours::white, 1.0f, height), 0.0f);
        EXPECT_TRUE (canvas.renderer.operations.empty());
    }

    // Negative sizes draw no card and no disc.
    Canvas canvas (40, 40);
    // Here the sizes are finite but negative; the card and the disc must still draw nothing rather
    // than a flipped shape.
    LexameterEditor::drawCard (canvas.g, { 30.0f, 30.0f, -20.0f, -20.0f }, juce::Colours::red);
    LexameterEditor::drawStatusGlyph (canvas.g, { 30.0f, 30.0f, -20.0f, 20.0f }, "!", juce::Colours::red, juce::Colours::white);
    EXPECT_TRUE (canvas.renderer.operations.empty());
}

TEST_F (DrawingHelpersTest, EmptyShapesStayInPlace)
{
    // Zero sizes draw at most a speck at their own position, never anywhere else.
    Canvas canvas (40, 40);
    // Zero-sized rectangles at (20, 20) are passed through the stroked-mark path and the
    // text-glyph path as well as the card.
    LexameterEditor::drawCard (canvas.g, { 20.0f, 20.0f, 0.0f, 0.0f }, juce::Colours::red);
    LexameterEditor::drawStatusGlyph (canvas.g, { 20.0f, 20.0f, 0.0f, 0.0f }, LexameterEditor::crossGlyph,
                                      juce::Colours::red, juce::Colours::white);
    LexameterEditor::drawStatusGlyph (canvas.g, { 20.0f, 20.0f, 0.0f, 0.0f }, "A",
                                      juce::Colours::red, juce::Colours::white);

    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            // Only a 5 × 5 block around (20, 20) may hold anti-aliased pixels; every other pixel
            // must stay fully transparent.
            if (std::abs (x - 20) > 2 || std::abs (y - 20) > 2)
            {
                ASSERT_EQ (canvas.image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
            }
        }
    }
}

} // namespace
