/*
 * Google Test cases that check tvk::LookAndFeel, its palette and its colour helpers by drawing
 * into a Canvas whose RecordingRenderer records each path and glyph with its colour and bounds;
 * the tests compare those recordings, or pixels of the canvas image, with expected ARGB values and
 * geometry. Components are styled through named properties (warning, arcColour, glow, glowColour,
 * heat, bipolar, origin, subText), so each test sets them before it draws. The fixture sets up
 * JUCE's GUI subsystem and one look-and-feel per test. The rotary fixture adds a single slider and
 * a draw helper, so properties set on that slider carry over to every later draw in the same test.
 */
#include "TvkColourHelpers.h"
#include "TvkColours.h"
#include "TvkFonts.h"
#include "TvkLookAndFeel.h"
#include "TvkProperties.h"

#include "RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using Lexameter::test::Canvas;
using Kind = Lexameter::test::RecordingRenderer::Kind;
namespace colours = tvk::colours;

// Used only to build the rotary start and end angles below.
constexpr float pi = juce::MathConstants<float>::pi;

// Checks each of the four rectangle components on its own, so a failure names the component that
// is off rather than the whole rectangle.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance = 0.01f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance);
}

// Members are constructed in declaration order, so the GUI initialiser exists before the
// look-and-feel is built and is destroyed after it.
class TvkLookAndFeelTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    tvk::LookAndFeel look;
};

//==============================================================================
TEST_F (TvkLookAndFeelTest, ConstructorSetsPaletteAndDefaultTypeface)
{
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId), colours::background);
    EXPECT_EQ (look.findColour (juce::Label::textColourId), colours::text);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), colours::panel);
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), colours::text);
    // The popup highlight is the accent colour's RGB at alpha 0x40, not a palette entry, so it is
    // pinned as a literal.
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0x409b7fe8u));
    EXPECT_EQ (look.findColour (juce::TooltipWindow::backgroundColourId), colours::panel);
    EXPECT_EQ (look.findColour (juce::TooltipWindow::textColourId), colours::text);

    // A plain font with no typeface name resolves to the regular UI typeface.
    EXPECT_EQ (look.getTypefaceForFont (juce::Font (14.0f)), tvk::fonts::getTypeface (tvk::fonts::regular));
}

TEST (TvkColours, Palette)
{
    // These literals pin the palette, so hex values in the other tests can be read against them,
    // such as 0x2e9b7fe8 being accent at alpha 0x2e.
    EXPECT_EQ (colours::warning.getARGB(), 0xffef5b5bu);
    EXPECT_EQ (colours::accent.getARGB(), 0xff9b7fe8u);
    EXPECT_EQ (colours::outline.getARGB(), 0xff3e4048u);
    EXPECT_EQ (colours::textDim.getARGB(), 0xff85878fu);
    EXPECT_EQ (colours::panel.getARGB(), 0xff222328u);
    EXPECT_EQ (colours::text.getARGB(), 0xffe8e8ecu);
    EXPECT_EQ (colours::background.getARGB(), 0xff1b1c20u);
    EXPECT_EQ (colours::track.getARGB(), 0xff35373eu);
}

//==============================================================================
TEST_F (TvkLookAndFeelTest, ButtonBackgroundInEveryState)
{
    // Expected fill and outline ARGB per state. Off buttons fill with the text RGB at alpha 0,
    // 0x0d when highlighted and 0x1a when down, with down winning over highlight. On buttons fill
    // with accent or warning RGB at 0x2e, 0x3d or 0x52. The outline is the outline colour, textDim
    // when an off button is highlighted, and the full on colour otherwise.
    struct Case { bool toggled, warning, highlighted, down; juce::uint32 fill, outline; };
    const Case cases[] = {
        { false, false, false, false, 0x00e8e8ec, 0xff3e4048 }, // transparent fill, outline border
        { false, false, true,  false, 0x0de8e8ec, 0xff85878f },
        { false, false, false, true,  0x1ae8e8ec, 0xff3e4048 },
        { false, false, true,  true,  0x1ae8e8ec, 0xff85878f },
        { true,  false, false, false, 0x2e9b7fe8, 0xff9b7fe8 },
        { true,  false, true,  false, 0x3d9b7fe8, 0xff9b7fe8 },
        { true,  false, true,  true,  0x529b7fe8, 0xff9b7fe8 },
        { false, true,  false, false, 0x2eef5b5b, 0xffef5b5b }, // warning counts as on
        { true,  true,  true,  false, 0x3def5b5b, 0xffef5b5b },
        { false, true,  false, true,  0x52ef5b5b, 0xffef5b5b },
    };

    for (const auto& c : cases)
    {
        // The loop checks many states, so the trace names the failing combination.
        SCOPED_TRACE (juce::String::formatted ("toggled %d warning %d highlighted %d down %d",
                                               c.toggled, c.warning, c.highlighted, c.down).toStdString());
        // A fresh button each pass keeps the warning property from one case leaking into the next.
        juce::TextButton button ("Check");
        button.setSize (80, 24);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        if (c.warning)
            button.getProperties().set (tvk::properties::warning, true);

        Canvas canvas (80, 24);
        // The colour argument is red, yet no expected value is red, so the drawing takes its
        // colours from the palette and ignores this argument.
        look.drawButtonBackground (canvas.g, button, juce::Colours::red, c.highlighted, c.down);

        const auto paths = canvas.renderer.paths();
        ASSERT_EQ (paths.size(), 2u);
        EXPECT_EQ (paths[0].colour.getARGB(), c.fill);
        // The fill shape is inset by half a pixel on each side: 80 x 24 gives (0.5, 0.5, 79, 23).
        expectNear (paths[0].bounds, { 0.5f, 0.5f, 79.0f, 23.0f });
        EXPECT_EQ (paths[1].colour.getARGB(), c.outline);
        // The outline strokes that same inset shape, and its recorded bounds cover the full 80 x
        // 24, so the stroke adds half a pixel on every side.
        expectNear (paths[1].bounds, { 0.0f, 0.0f, 80.0f, 24.0f }, 0.05f);
    }
}

TEST_F (TvkLookAndFeelTest, ButtonShapeIsAPillWithHalfCircleEnds)
{
    juce::TextButton button ("Check");
    button.setSize (80, 25);
    button.setToggleState (true, juce::dontSendNotification);

    Canvas canvas (80, 25);
    // A toggled button is used so the fill is visible in the pixels checked below.
    look.drawButtonBackground (canvas.g, button, {}, false, false);

    // Corner size 12: the top-left corner pixel stays empty, the middle of the left end is filled.
    EXPECT_EQ (canvas.image.getPixelAt (1, 1).getAlpha(), 0);
    // A height of 25 gives a 24 px inset shape, and a corner of 12 is half of that, so each end is
    // a half circle: the middle of the left end is filled while the corner pixel lies outside the
    // arc.
    EXPECT_GT (canvas.image.getPixelAt (1, 12).getAlpha(), 0);
    // Along the top edge, 12 px in, the straight part of the pill has begun.
    EXPECT_GT (canvas.image.getPixelAt (12, 1).getAlpha(), 0);
}

TEST_F (TvkLookAndFeelTest, OnePixelHighButtonHasAZeroHeightShape)
{
    juce::TextButton button ("Check");
    button.setSize (30, 1);

    // The canvas is taller than the button, so any drawing spilling below 1 px would show up in
    // the bounds.
    Canvas canvas (30, 4);
    look.drawButtonBackground (canvas.g, button, {}, false, false);

    // The flat shape (0.5, 0.5, 29, 0) with corner 0: its outline is a 1 px line.
    const auto paths = canvas.renderer.paths();
    ASSERT_FALSE (paths.empty());
    EXPECT_EQ (paths.back().colour, colours::outline);
    expectNear (paths.back().bounds, { 0.5f, 0.0f, 29.0f, 1.0f }, 0.05f);
    // Every path, fill included, must stay within the button's single pixel of height.
    for (const auto& op : paths)
        EXPECT_LE (op.bounds.getHeight(), 1.01f);
}

TEST_F (TvkLookAndFeelTest, ButtonTextFontAndColour)
{
    // Expected font height is 0.42 of the button height, capped at 12: 40 gives 16.8 and so 12, 20
    // gives 8.4, and 24 gives 10.08. Off text is the text colour at alpha 0xb2. On text is accent
    // brightened by 0.3, and warning text is warning brightened by 0.3 whether or not the button
    // is toggled.
    struct Case { int height; bool toggled, warning; float fontHeight; juce::Colour colour; };
    const Case cases[] = {
        { 40, false, false, 12.0f, colours::text.withAlpha ((juce::uint8) 0xb2) }, // capped at 12, not 16.8
        { 20, true,  false, 8.4f,  colours::accent.brighter (0.3f) },
        { 24, true,  true,  10.08f, colours::warning.brighter (0.3f) },
        { 24, false, true,  10.08f, colours::warning.brighter (0.3f) },
    };

    // Pins the brightened warning colour so the cases above are not only compared against the same
    // expression.
    EXPECT_EQ (colours::warning.brighter (0.3f).getARGB(), 0xfff28080u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        juce::TextButton button ("OK");
        button.setSize (60, c.height);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        if (c.warning)
            button.getProperties().set (tvk::properties::warning, true);

        Canvas canvas (60, c.height);
        // The highlighted and down flags are both true in every case, so the expected colours here
        // depend only on toggle and warning.
        look.drawButtonText (canvas.g, button, true, true);

        const auto glyphs = canvas.renderer.glyphs();
        // "OK" gives exactly two glyphs.
        ASSERT_EQ (glyphs.size(), 2u);
        for (const auto& glyph : glyphs)
        {
            EXPECT_NEAR (glyph.font.getHeight(), c.fontHeight, 1e-4f);
            EXPECT_FLOAT_EQ (glyph.font.getExtraKerningFactor(), 0.12f);
            EXPECT_EQ (glyph.font.getTypefacePtr(), tvk::fonts::getTypeface (tvk::fonts::semiBold));
            EXPECT_EQ (glyph.colour, c.colour);
        }

        // Centred both ways.
        const auto width = button.getButtonText().isEmpty() ? 0.0f
                         : glyphs[0].font.getStringWidthFloat (button.getButtonText());
        // The first glyph's x must equal the left margin of centred text; the 0.6 tolerance allows
        // for pixel rounding of the start position.
        EXPECT_NEAR (glyphs[0].bounds.getX(), (60.0f - width) / 2.0f, 0.6f);
    }
}

//==============================================================================
TEST_F (TvkLookAndFeelTest, BarSliderIsAnOutlinedPillOnly)
{
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 100, 20);

    Canvas canvas (120, 40);
    // Drawing at (5, 6) inside a larger canvas checks that the given origin is honoured: the bar's
    // inset shape starts at (5.5, 6.5).
    look.drawLinearSlider (canvas.g, 5, 6, 100, 20, 50.0f, 0.0f, 100.0f, juce::Slider::LinearBar, slider);

    const auto paths = canvas.renderer.paths();
    // Only two paths: a fill with the text RGB at alpha 0, then the outline. The value of 50 adds
    // no fill of its own.
    ASSERT_EQ (paths.size(), 2u);
    EXPECT_EQ (paths[0].colour.getARGB(), 0x00e8e8ecu);
    expectNear (paths[0].bounds, { 5.5f, 6.5f, 99.0f, 19.0f });
    EXPECT_EQ (paths[1].colour, colours::outline);

    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    horizontal.setBounds (0, 0, 100, 20);
    Canvas other (120, 40);
    // The horizontal style takes another branch: it draws something, but nothing in the outline
    // colour.
    look.drawLinearSlider (other.g, 5, 6, 100, 20, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, horizontal);
    EXPECT_EQ (other.renderer.countPaths (colours::outline), 0);
    EXPECT_FALSE (other.renderer.paths().empty());
}

//==============================================================================
TEST (TvkHeatColour, RampFromVioletThroughAccentToPink)
{
    // heatColour clamps t to 0..1 and blends linearly, violet to accent over the first half and
    // accent to pink over the second; so t = 0.25 is halfway between violet and accent.
    const juce::Colour violet (0xff5b4bc4u), pink (0xffe86bd8u);

    struct Case { float t; juce::Colour expected; };
    const Case cases[] = {
        { -1.0f, violet }, { 0.0f, violet },
        { 0.25f, violet.interpolatedWith (colours::accent, 0.5f) },
        { 0.5f, colours::accent },
        { 0.75f, colours::accent.interpolatedWith (pink, 0.5f) },
        { 1.0f, pink }, { 3.0f, pink },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.t);
        EXPECT_EQ (tvk::heatColour (c.t), c.expected);
    }
}

// With no property set, the fallback colour comes back unchanged.
TEST (TvkArcColour, ReadsTheLowBitsOfTheProperty)
{
    juce::Component component;
    EXPECT_EQ (tvk::getArcColour (component, colours::accent), colours::accent);

    component.getProperties().set (tvk::properties::arcColour, (juce::int64) juce::Colour (0xff2dd4bfu).getARGB());
    EXPECT_EQ (tvk::getArcColour (component, colours::accent).getARGB(), 0xff2dd4bfu);

    // Stored as a (negative) 32-bit int, or with bits above 32 set: only the low 32 bits count.
    component.getProperties().set (tvk::properties::arcColour, (int) 0xffe8e8ecu);
    EXPECT_EQ (tvk::getArcColour (component, colours::accent).getARGB(), 0xffe8e8ecu);
    component.getProperties().set (tvk::properties::arcColour, (juce::int64) 0x12345678ff102030ll);
    EXPECT_EQ (tvk::getArcColour (component, colours::accent).getARGB(), 0xff102030u);
}

//==============================================================================
class TvkRotaryTest : public TvkLookAndFeelTest
{
protected:
    // A 1.5 pi sweep, symmetric about angle zero, so a proportion of 0.5 points straight up.
    static constexpr float start = -0.75f * pi, end = 0.75f * pi;

    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };

    // The range is set before the value because setValue clamps to the current range. The
    // proportion comes from the slider's own mapping, and the canvas is returned by pointer so its
    // recordings outlive the call.
    std::unique_ptr<Canvas> draw (int size, double minimum, double maximum, double value)
    {
        slider.setRange (minimum, maximum);
        slider.setValue (value, juce::dontSendNotification);
        slider.setBounds (0, 0, size, size);

        auto canvas = std::make_unique<Canvas> (size, size);
        look.drawRotarySlider (canvas->g, 0, 0, size, size, (float) slider.valueToProportionOfLength (value),
                               start, end, slider);
        return canvas;
    }
};

TEST_F (TvkRotaryTest, SmallKnobGeometry)
{
    // 20 px square: d = 16, lw = 2, R = 5.6; the pointer dot sits on the arc at the value angle.
    const auto canvas = draw (20, 0.0, 1.0, 0.5);

    // The pointer dot is the last path drawn. A value of 0.5 maps to angle zero, so its centre
    // lies R above the knob's centre.
    const auto pointer = canvas->renderer.paths().back();
    EXPECT_EQ (pointer.colour, colours::text);
    expectNear (pointer.bounds, juce::Rectangle<float> (4.4f, 4.4f).withCentre ({ 10.0f, 10.0f - 5.6f }), 0.02f);

    const auto glyphs = canvas->renderer.glyphs();
    ASSERT_FALSE (glyphs.empty());
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 12.0f);
    EXPECT_EQ (glyphs[0].font.getTypefacePtr(), tvk::fonts::getTypeface (tvk::fonts::regular));
    EXPECT_EQ (glyphs[0].colour, colours::text);
}

TEST_F (TvkRotaryTest, ValueAtItsOriginDrawsTrackAndPointerOnly)
{
    slider.getProperties().set (tvk::properties::glow, 1.0);
    slider.getProperties().set (tvk::properties::heat, true);
    // With the value at the range minimum the arc is empty, and glow and heat add no paths either.
    const auto canvas = draw (80, 0.0, 1.0, 0.0);

    const auto paths = canvas->renderer.paths();
    ASSERT_EQ (paths.size(), 2u);
    EXPECT_EQ (paths[0].colour, colours::track);
    EXPECT_EQ (paths[1].colour, colours::text);
}

TEST_F (TvkRotaryTest, OriginFromBipolarAndOriginProperties)
{
    // On 20..100, the bipolar origin 0.0 is clamped to 20: the same drawing as without it.
    const auto plain = draw (80, 20.0, 100.0, 60.0);
    slider.getProperties().set (tvk::properties::bipolar, true);
    const auto bipolar = draw (80, 20.0, 100.0, 60.0);

    // Three paths each: track, value arc, pointer.
    ASSERT_EQ (plain->renderer.paths().size(), 3u);
    ASSERT_EQ (bipolar->renderer.paths().size(), 3u);
    expectNear (bipolar->renderer.paths()[1].bounds, plain->renderer.paths()[1].bounds, 1e-4f);
    EXPECT_EQ (bipolar->renderer.paths()[1].colour, colours::accent);

    // On -50..50 the bipolar arc starts at twelve o'clock: a value of 25 gives a short arc right of it.
    const auto centred = draw (80, -50.0, 50.0, 25.0);
    // (Its left edge is the rounded end's: the centre less half the line width of 2.66.)
    EXPECT_NEAR (centred->renderer.paths()[1].bounds.getX(), 40.0f - 1.33f, 0.05f);
    // The plain arc runs from 20 to 60, starting at the lower left, so it reaches well left of the
    // centre.
    EXPECT_LT (plain->renderer.paths()[1].bounds.getX(), 15.0f);

    // tvkOrigin takes precedence over tvkBipolar.
    slider.getProperties().set (tvk::properties::origin, 25.0);
    // Bipolar is still set from earlier, but an origin of 25 equals the value, so no arc is drawn
    // and only two paths remain.
    EXPECT_EQ (draw (80, -50.0, 50.0, 25.0)->renderer.paths().size(), 2u);
}

TEST_F (TvkRotaryTest, GlowStrokesAndBrightenedArc)
{
    slider.getProperties().set (tvk::properties::glow, 1.0);
    slider.getProperties().set (tvk::properties::glowColour, (juce::int64) 0xff2dd4bf);
    slider.getProperties().set (tvk::properties::arcColour, (juce::int64) 0xffe86bd8);
    // Glow colour and arc colour are both stored as int64 ARGB, which getArcColour reads back from
    // the low 32 bits.
    const auto canvas = draw (80, 0.0, 1.0, 0.7);

    const auto paths = canvas->renderer.paths();
    // Order: track, two glow strokes, brightened arc, pointer.
    ASSERT_EQ (paths.size(), 5u);
    // The glow alphas scale with the glow amount: 0.1 x 255 rounds to 0x1a and 0.18 x 255 to 0x2e.
    // The wider, fainter stroke is drawn first.
    EXPECT_EQ (paths[1].colour.getARGB(), 0x1a2dd4bfu); // alpha 0.1
    EXPECT_EQ (paths[2].colour.getARGB(), 0x2e2dd4bfu); // alpha 0.18
    EXPECT_GT (paths[1].bounds.getWidth(), paths[2].bounds.getWidth());
    // The arc is brightened by 0.3 times the glow amount; with a glow of 0.5 below it becomes
    // 0.15.
    EXPECT_EQ (paths[3].colour, juce::Colour (0xffe86bd8u).brighter (0.3f));
}

TEST_F (TvkRotaryTest, DisabledKnobIsFadedWithoutGlowOrHeat)
{
    slider.getProperties().set (tvk::properties::glow, 1.0);
    slider.getProperties().set (tvk::properties::heat, true);
    slider.setEnabled (false);
    const auto canvas = draw (80, 0.0, 1.0, 0.7);

    const auto paths = canvas->renderer.paths();
    // Disabled drawing ignores glow and heat: only track, arc and pointer.
    ASSERT_EQ (paths.size(), 3u);
    EXPECT_EQ (paths[0].colour, colours::track.withMultipliedAlpha (0.35f));
    // The arc of a disabled knob is textDim, not the arc colour, and every element is faded to
    // 0.35 alpha: 255 x 0.35 = 89.25, which truncates to 89.
    EXPECT_EQ (paths[1].colour, colours::textDim.withMultipliedAlpha (0.35f));
    EXPECT_EQ (paths[2].colour, colours::text.withMultipliedAlpha (0.35f));
    EXPECT_EQ (paths[2].colour.getAlpha(), 89);

    for (const auto& glyph : canvas->renderer.glyphs())
        EXPECT_EQ (glyph.colour, colours::textDim.withMultipliedAlpha (0.35f));
}

TEST_F (TvkRotaryTest, ShortHeatArcIsSplitIntoFourSegmentsWithRoundEnds)
{
    slider.getProperties().set (tvk::properties::heat, true);
    // A 0.1 rad arc up from the minimum of a range that spans 1.5 pi.
    const auto value = 0.1 / (1.5 * juce::MathConstants<double>::pi);
    const auto canvas = draw (80, 0.0, 1.0, value);

    const auto paths = canvas->renderer.paths();
    // The 0.1 rad arc is split into four 0.025 rad segments, followed by round end caps at its
    // start and end.
    ASSERT_EQ (paths.size(), 8u); // track, 4 segments, 2 ends, pointer

    const auto up = end - start;
    for (int i = 0; i < 4; ++i)
    {
        // Each segment takes its heat colour at its middle angle over the full 1.5 pi sweep;
        // segment 0 spans 0 to 0.025, so its middle is 0.0125.
        const auto middle = (0.025f * (float) i + 0.0125f);
        EXPECT_EQ (paths[(size_t) i + 1].colour, tvk::heatColour (middle / up)) << i;
    }
    EXPECT_EQ (paths[5].colour, tvk::heatColour (0.0f));
    EXPECT_EQ (paths[6].colour, tvk::heatColour (0.1f / up));
}

TEST_F (TvkRotaryTest, SubTextGoesUnderTheValue)
{
    slider.getProperties().set (tvk::properties::subText, "dB");
    // 100 px gives a knob diameter of 96, and the font heights scale from it.
    const auto canvas = draw (100, 0.0, 1.0, 0.25);

    const auto glyphs = canvas->renderer.glyphs();
    ASSERT_GE (glyphs.size(), 3u);
    const auto& sub = glyphs[glyphs.size() - 1];
    EXPECT_FLOAT_EQ (sub.font.getHeight(), 10.56f); // 96 * 0.11
    EXPECT_EQ (sub.colour, colours::textDim);
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 16.32f); // 96 * 0.17
    EXPECT_LT (glyphs[0].bounds.getY(), sub.bounds.getY());
    // The value text sits on the bottom of its box, the sub text at the top of its own.
    EXPECT_LE (glyphs[0].bounds.getY(), 2.0f + 0.16f * 96.0f + std::round (0.58f * 0.68f * 96.0f));
    EXPECT_GT (sub.bounds.getY(), 2.0f + 0.16f * 96.0f + std::round (0.58f * 0.68f * 96.0f));
}

TEST_F (TvkRotaryTest, TextBoxesAreWholePixelRectangles)
{
    // 104 px square: d = 100, left = top = 2; text box at round(18) with side round(68).
    // Value box (18, 18, 68, round(39.44) = 39), sub-text box (18, round(57.44) = 57, 68, round(28.56) = 29):
    // the value text's line ends on y = 57 and the sub text's begins there, not on 57.44.
    slider.getProperties().set (tvk::properties::subText, "dB");
    // A fixed "-12" makes the glyph count and widths known: three value glyphs, then "dB".
    slider.textFromValueFunction = [] (double) { return juce::String ("-12"); };
    const auto canvas = draw (104, 0.0, 1.0, 0.25);

    const auto glyphs = canvas->renderer.glyphs();
    // Five glyphs, so the sub text starts at index 3.
    ASSERT_EQ (glyphs.size(), 5u);
    const auto& value = glyphs.front();
    const auto& sub = glyphs[3];

    const auto valueFont = tvk::fonts::uiFont (17.0f, tvk::fonts::regular);
    const auto subFont = tvk::fonts::uiFont (11.0f, tvk::fonts::regular);
    EXPECT_FLOAT_EQ (value.font.getHeight(), 17.0f);
    EXPECT_FLOAT_EQ (sub.font.getHeight(), 11.0f);

    // The value is bottom-justified, so its baseline sits one descent above 57; the sub text is
    // top-justified, so its baseline is one ascent below 57.
    EXPECT_NEAR (value.bounds.getY(), 57.0f - valueFont.getDescent(), 0.02f);
    EXPECT_NEAR (sub.bounds.getY(), 57.0f + subFont.getAscent(), 0.02f);

    // Both centred across the 68 px column that starts at x = 18.
    const auto valueWidth = valueFont.getStringWidthFloat ("-12");
    EXPECT_NEAR (value.bounds.getX(), 18.0f + (68.0f - valueWidth) / 2.0f, 0.02f);
    EXPECT_NEAR (sub.bounds.getX(), 18.0f + (68.0f - subFont.getStringWidthFloat ("dB")) / 2.0f, 0.02f);

    // Without a sub text the value is centred in the whole square box (18, 18, 68, 68).
    slider.getProperties().remove (tvk::properties::subText);
    const auto single = draw (104, 0.0, 1.0, 0.25)->renderer.glyphs();
    ASSERT_FALSE (single.empty());
    // Centred vertically in the 68 px box: the top of the line is 18 + (68 - height) / 2, and its
    // baseline adds the ascent.
    EXPECT_NEAR (single.front().bounds.getY(), 18.0f + (68.0f - valueFont.getHeight()) / 2.0f + valueFont.getAscent(),
                 0.02f);
}

TEST_F (TvkRotaryTest, HeatSegmentsAreBrightenedByTheGlow)
{
    // Glow 0.5 brightens every heat segment and both round ends by 0.15, and strokes the glow first.
    slider.getProperties().set (tvk::properties::heat, true);
    slider.getProperties().set (tvk::properties::glow, 0.5);
    const auto value = 0.1 / (1.5 * juce::MathConstants<double>::pi);
    const auto canvas = draw (80, 0.0, 1.0, value);

    const auto paths = canvas->renderer.paths();
    ASSERT_EQ (paths.size(), 10u); // track, 2 glow strokes, 4 segments, 2 ends, pointer
    // Without a glowColour property the glow uses accent, at 0.5 x 0.1 and 0.5 x 0.18 alpha.
    EXPECT_EQ (paths[1].colour, colours::accent.withAlpha (0.05f));
    EXPECT_EQ (paths[2].colour, colours::accent.withAlpha (0.09f));

    const auto up = end - start;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (paths[(size_t) i + 3].colour, tvk::heatColour ((0.025f * (float) i + 0.0125f) / up).brighter (0.15f))
            << i;
    EXPECT_EQ (paths[7].colour, tvk::heatColour (0.0f).brighter (0.15f));
    EXPECT_EQ (paths[8].colour, tvk::heatColour (0.1f / up).brighter (0.15f));
}

TEST_F (TvkLookAndFeelTest, SliderTextBoxIsRestyled)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    // The caller owns the returned label, so it is held in a unique_ptr.
    std::unique_ptr<juce::Label> label (look.createSliderTextBox (slider));
    ASSERT_NE (label, nullptr);

    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 13.0f);
    EXPECT_EQ (label->getFont().getTypefacePtr(), tvk::fonts::getTypeface (tvk::fonts::regular));
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (label->findColour (juce::Label::textColourId), colours::text);
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (label->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (label->findColour (juce::TextEditor::backgroundColourId), colours::panel);
    EXPECT_EQ (label->findColour (juce::TextEditor::textColourId), colours::text);
    // The selection highlight is accent at alpha 0x59, while the only visible editor outline is
    // the accent shown when focused.
    EXPECT_EQ (label->findColour (juce::TextEditor::highlightColourId).getARGB(), 0x599b7fe8u);
    EXPECT_EQ (label->findColour (juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (label->findColour (juce::TextEditor::focusedOutlineColourId), colours::accent);
}

} // namespace
