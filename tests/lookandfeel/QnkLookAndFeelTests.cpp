/*
 * Tests for qnk::LookAndFeel and its segment fill. Each drawing call goes to a Canvas, whose
 * RecordingRenderer records every filled path, glyph and image draw while also painting the image.
 * The tests check how many operations were recorded, with what colours and bounds, and sometimes
 * read pixels back from the image. The button fixture builds a TextButton labelled "Listen", tags
 * it with a voiceStyle property and draws its background or text into a fresh canvas. The rotary
 * fixture gives a slider the range 0 to 1, draws it and counts ticks by colour.
 */
#include "QnkColours.h"
#include "QnkLookAndFeel.h"
#include "QnkSegment.h"
#include "TvkArcs.h"
#include "TvkColours.h"
#include "TvkFonts.h"
#include "TvkProperties.h"

#include "RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using Lexameter::test::Canvas;
using Operation = Lexameter::test::RecordingRenderer::Operation;
using Kind = Lexameter::test::RecordingRenderer::Kind;
namespace colours = qnk::colours;

// Used only for the rotary sweep angles in QnkRotaryTest.
constexpr float pi = juce::MathConstants<float>::pi;
// Stored on buttons and sliders as the arcColour property (ARGB cast to int64), so the expected
// fills below derive from its RGB.
const juce::Colour teal { 0xff2dd4bfu };

// Compares the four components separately, each within the tolerance, because stroked and inset
// geometry rarely lands exactly on the expected floats.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance = 0.01f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance);
}

// The size is asserted first so the indexed loop cannot run past the shorter list. Only kind,
// colour, bounds and glyph number are compared: fonts and the gradient flag are not. The index is
// streamed into each failure message.
void expectSameDrawing (const std::vector<Operation>& a, const std::vector<Operation>& b)
{
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].kind, b[i].kind) << i;
        EXPECT_EQ (a[i].colour, b[i].colour) << i;
        EXPECT_EQ (a[i].bounds, b[i].bounds) << i;
        EXPECT_EQ (a[i].glyph, b[i].glyph) << i;
    }
}

// Members are built in declaration order, so the GUI initialiser exists before the look and feel
// is constructed and outlives it on destruction.
class QnkLookAndFeelTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    qnk::LookAndFeel look;

    // The six-letter label is why the text tests expect six glyphs. An empty style leaves
    // voiceStyle unset, which is the case that falls back to the tvk look.
    std::unique_ptr<juce::TextButton> makeButton (const juce::String& style, int width, int height, bool on)
    {
        auto button = std::make_unique<juce::TextButton> ("Listen");
        button->setSize (width, height);
        button->setToggleState (on, juce::dontSendNotification);
        if (style.isNotEmpty())
            button->getProperties().set (tvk::properties::voiceStyle, style);
        return button;
    }

    // The red colour argument never appears among the expected voice-style fills. The fallback
    // test gets equal drawings with red here and a default colour for tvk, so there the colour
    // cannot reach the output.
    std::unique_ptr<Canvas> background (juce::TextButton& button, bool highlighted, bool down)
    {
        auto canvas = std::make_unique<Canvas> (button.getWidth(), button.getHeight());
        look.drawButtonBackground (canvas->g, button, juce::Colours::red, highlighted, down);
        return canvas;
    }

    std::unique_ptr<Canvas> text (juce::TextButton& button, bool highlighted, bool down)
    {
        auto canvas = std::make_unique<Canvas> (button.getWidth(), button.getHeight());
        look.drawButtonText (canvas->g, button, highlighted, down);
        return canvas;
    }
};

// Pins the exact ARGB of every palette entry; all of them are opaque.
TEST (QnkColours, Palette)
{
    EXPECT_EQ (colours::amber.getARGB(), 0xfff5a524u);
    EXPECT_EQ (colours::panel.getARGB(), 0xff222328u);
    EXPECT_EQ (colours::surface.getARGB(), 0xff1e1f24u);
    EXPECT_EQ (colours::text.getARGB(), 0xffe8e8ecu);
    EXPECT_EQ (colours::textFaint.getARGB(), 0xff5c5e66u);
    EXPECT_EQ (colours::green.getARGB(), 0xff4ade80u);
    EXPECT_EQ (colours::background.getARGB(), 0xff0f1012u);
    EXPECT_EQ (colours::textDim.getARGB(), 0xff8a8c94u);
    EXPECT_EQ (colours::well.getARGB(), 0xff1a1b1fu);
    EXPECT_EQ (colours::track.getARGB(), 0xff34363du);
    EXPECT_EQ (colours::red.getARGB(), 0xffef5b5bu);
    EXPECT_EQ (colours::outline.getARGB(), 0xff2e3036u);
}

// Only the window background is replaced by a qnk colour; the label text colour and the typeface
// still come from tvk.
TEST_F (QnkLookAndFeelTest, ConstructorSetsTheBackgroundOverTheTvkPalette)
{
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId), colours::background);
    EXPECT_EQ (look.findColour (juce::Label::textColourId), tvk::colours::text);
    EXPECT_EQ (look.getTypefaceForFont (juce::Font (14.0f)), tvk::fonts::getTypeface (tvk::fonts::regular));
}

//==============================================================================
TEST_F (QnkLookAndFeelTest, SegmentButtonInEveryState)
{
    // arcColour says whether teal is set as the button's arc colour; fill is the expected ARGB of
    // the single path.
    struct Case { const char* style; bool on, highlighted, down, arcColour; juce::uint32 fill; };
    // Pressing counts as hovering: down alone gives the same 0x0f fill as hover, and on with down
    // gives the same 0x47 as on with hover. An on fill keeps the arc colour's RGB and changes only
    // the alpha, e.g. 0x38 on teal's 2dd4bf.
    const Case cases[] = {
        { "listen",  false, false, false, true,  0x00ffffff }, // fully transparent: only the text shows
        { "listen",  false, true,  false, true,  0x0fffffff }, // white at 0.06
        { "listen",  false, false, true,  true,  0x0fffffff },
        { "listen",  true,  false, false, true,  0x382dd4bf }, // accent at 0.22
        { "listen",  true,  true,  false, true,  0x472dd4bf }, // accent at 0.28
        { "segment", true,  false, true,  true,  0x472dd4bf },
        { "segment", true,  false, false, false, 0x389b7fe8 }, // no tvkArcColour: the tvk accent
        { "segment", false, true,  true,  false, 0x0fffffff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("%s on %d highlighted %d down %d", c.style, c.on, c.highlighted,
                                               c.down).toStdString());
        auto button = makeButton (c.style, 90, 28, c.on);
        if (c.arcColour)
            button->getProperties().set (tvk::properties::arcColour, (juce::int64) teal.getARGB());

        const auto canvas = background (*button, c.highlighted, c.down);
        const auto paths = canvas->renderer.paths();
        // Exactly one operation, and it is a path: a segment background has no outline and no
        // text, because text is drawn by drawButtonText.
        ASSERT_EQ (canvas->renderer.operations.size(), 1u);
        ASSERT_EQ (paths.size(), 1u);
        EXPECT_EQ (paths[0].colour.getARGB(), c.fill);
        // The bounds are the 90x28 button inset by 3 and then by half a pixel: 3 + 0.5 = 3.5 on
        // each side, so 90 - 7 = 83 wide and 28 - 7 = 21 high.
        expectNear (paths[0].bounds, { 3.5f, 3.5f, 83.0f, 21.0f });
    }
}

TEST_F (QnkLookAndFeelTest, SegmentFillGeometry)
{
    Canvas canvas (200, 100);
    // The same inset rule holds with an inset of 4: x 10 + 4.5 = 14.5, width 60 - 9 = 51, height
    // 30 - 9 = 21.
    qnk::fillSegment (canvas.g, { 10.0f, 20.0f, 60.0f, 30.0f }, 4.0f, teal, true, false);
    ASSERT_EQ (canvas.renderer.paths().size(), 1u);
    expectNear (canvas.renderer.paths()[0].bounds, { 14.5f, 24.5f, 51.0f, 21.0f });
    // A pixel well inside the fill. Alpha 56 matches the 0x38 on-state fill in the button table.
    // The channel tolerance of 4 allows for rounding through the image's premultiplied storage.
    const auto inside = canvas.image.getPixelAt (40, 35);
    EXPECT_EQ (inside.getAlpha(), 56);
    EXPECT_NEAR (inside.getRed(), teal.getRed(), 4);
    EXPECT_NEAR (inside.getGreen(), teal.getGreen(), 4);
    EXPECT_NEAR (inside.getBlue(), teal.getBlue(), 4);

    // Rounded with corner 1.6: the corner pixel is only partly covered.
    EXPECT_LT (canvas.image.getPixelAt (14, 24).getAlpha(), 56);

    // Nothing is drawn when the inset leaves no width or height.
    for (const auto& area : { juce::Rectangle<float> (0, 0, 6, 40), juce::Rectangle<float> (0, 0, 40, 6),
                              juce::Rectangle<float> (0, 0, 5, 5) })
    {
        // An inset of 3 plus half a pixel removes 7 from each dimension, so 6 leaves -1. A 40-long
        // side does not save the shape when the other side is 6 or less.
        Canvas empty (50, 50);
        qnk::fillSegment (empty.g, area, 3.0f, teal, true, true);
        EXPECT_TRUE (empty.renderer.operations.empty());
    }
}

// Six pixels is the tallest segment button that draws nothing, whatever the state; seven already
// gives one path.
TEST_F (QnkLookAndFeelTest, SegmentButtonSixPixelsHighDrawsNoBackground)
{
    for (const bool on : { false, true })
    {
        auto button = makeButton ("segment", 90, 6, on);
        EXPECT_TRUE (background (*button, true, true)->renderer.operations.empty());
    }

    auto seven = makeButton ("segment", 90, 7, true);
    EXPECT_EQ (background (*seven, false, false)->renderer.paths().size(), 1u);
}

// A screen button that is on is a single fill in its arc colour, brightened by 0.08 on hover. When
// off, it is a well fill plus an outline, and hover brightens the well and turns the outline
// textDim. Both are inset half a pixel: 60x20 becomes 59x19.
TEST_F (QnkLookAndFeelTest, ScreenButton)
{
    auto on = makeButton ("screen", 60, 20, true);
    on->getProperties().set (tvk::properties::arcColour, (juce::int64) teal.getARGB());

    auto paths = background (*on, false, false)->renderer.paths();
    ASSERT_EQ (paths.size(), 1u); // no outline when on
    EXPECT_EQ (paths[0].colour, teal);
    expectNear (paths[0].bounds, { 0.5f, 0.5f, 59.0f, 19.0f });

    paths = background (*on, true, false)->renderer.paths();
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].colour, teal.brighter (0.08f));

    auto off = makeButton ("screen", 60, 20, false);
    paths = background (*off, false, false)->renderer.paths();
    ASSERT_EQ (paths.size(), 2u);
    EXPECT_EQ (paths[0].colour, colours::well);
    EXPECT_EQ (paths[1].colour, colours::outline.brighter (0.25f));

    paths = background (*off, true, false)->renderer.paths();
    ASSERT_EQ (paths.size(), 2u);
    EXPECT_EQ (paths[0].colour, colours::well.brighter (0.08f));
    EXPECT_EQ (paths[1].colour, colours::textDim);

    // Pressing without hovering changes nothing.
    expectSameDrawing (background (*off, false, true)->renderer.operations,
                       background (*off, false, false)->renderer.operations);
    expectSameDrawing (background (*on, false, true)->renderer.operations,
                       background (*on, false, false)->renderer.operations);
}

// Without voiceStyle, qnk must draw exactly what a fresh tvk::LookAndFeel draws, with and without
// the warning property.
TEST_F (QnkLookAndFeelTest, ButtonWithoutVoiceStyleKeepsTheTvkLook)
{
    tvk::LookAndFeel tvkLook;

    for (const bool warning : { false, true })
    {
        SCOPED_TRACE (warning);
        auto button = makeButton ("", 80, 24, false);
        if (warning)
            button->getProperties().set (tvk::properties::warning, true);

        Canvas expectedBackground (80, 24), expectedText (80, 24);
        tvkLook.drawButtonBackground (expectedBackground.g, *button, {}, true, false);
        tvkLook.drawButtonText (expectedText.g, *button, true, false);

        const auto drawnBackground = background (*button, true, false);
        const auto drawnText = text (*button, true, false);
        expectSameDrawing (drawnBackground->renderer.operations, expectedBackground.renderer.operations);
        expectSameDrawing (drawnText->renderer.operations, expectedText.renderer.operations);

        if (warning)
        {
            // With the warning property, the second background path (index 1) carries the warning
            // colour and the label glyphs use it brightened by 0.3.
            EXPECT_EQ (drawnBackground->renderer.paths()[1].colour, tvk::colours::warning);
            EXPECT_EQ (drawnText->renderer.glyphs()[0].colour, tvk::colours::warning.brighter (0.3f));
        }
    }
}

TEST_F (QnkLookAndFeelTest, VoiceButtonText)
{
    // colour is the single colour every glyph must have; down is always false here.
    struct Case { const char* style; bool on, highlighted; juce::Colour colour; };
    const Case cases[] = {
        { "listen", true,  false, juce::Colours::white },
        { "listen", false, true,  colours::text },
        { "listen", false, false, colours::textDim },
        { "screen", true,  true,  juce::Colour (0xff17181bu) },
        { "screen", false, false, colours::textDim },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.style) + (c.on ? " on" : " off") + (c.highlighted ? " hovered" : ""));
        auto button = makeButton (c.style, 100, 24, c.on);
        const auto canvas = text (*button, c.highlighted, false);

        const auto glyphs = canvas->renderer.glyphs();
        ASSERT_EQ (glyphs.size(), 6u);
        for (const auto& glyph : glyphs)
        {
            EXPECT_EQ (glyph.colour, c.colour);
            // Every voice-style label uses a 10.5 px mono font with 0.06 extra kerning, whatever
            // the state.
            EXPECT_FLOAT_EQ (glyph.font.getHeight(), 10.5f);
            EXPECT_FLOAT_EQ (glyph.font.getExtraKerningFactor(), 0.06f);
            EXPECT_EQ (glyph.font.getTypefacePtr(), tvk::fonts::monoFont (10.5f).getTypefacePtr());
        }

        // The width is measured with the glyph's own font, kerning included. A centred first glyph
        // then starts at (100 - width) / 2, within 0.6 px.
        const auto width = glyphs[0].font.getStringWidthFloat ("Listen");
        EXPECT_NEAR (glyphs[0].bounds.getX(), (100.0f - width) / 2.0f, 0.6f);
    }
}

//==============================================================================
TEST_F (QnkLookAndFeelTest, PopupMenuBackground)
{
    // Each edge pixel is the brightened outline, while (1, 1) is already panel, so the border is
    // one pixel wide.
    Canvas canvas (120, 80);
    look.drawPopupMenuBackground (canvas.g, 120, 80);

    EXPECT_EQ (canvas.image.getPixelAt (60, 40), colours::panel);
    EXPECT_EQ (canvas.image.getPixelAt (0, 40), colours::outline.brighter (0.35f));
    EXPECT_EQ (canvas.image.getPixelAt (119, 79), colours::outline.brighter (0.35f));
    EXPECT_EQ (canvas.image.getPixelAt (1, 1), colours::panel);
}

TEST_F (QnkLookAndFeelTest, PopupMenuItems)
{
    // The item starts at y 10 so the highlight bounds can show they follow the area: x 0 + 4 = 4,
    // width 200 - 8 = 192, y 10 + 1 = 11, height 24 - 2 = 22.
    const juce::Rectangle<int> area (0, 10, 200, 24);

    struct Case { bool active, highlighted; bool highlightFill; juce::Colour textColour; };
    const Case cases[] = {
        { true,  true,  true,  juce::Colours::white },
        { true,  false, false, colours::text },
        { false, true,  false, colours::textFaint }, // highlighted but inactive: no fill, faint text
        { false, false, false, colours::textFaint },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.active ? "active" : "inactive") + (c.highlighted ? " highlighted" : ""));
        Canvas canvas (200, 44);
        // The expected text colours never include this green, so a caller-supplied text colour is
        // ignored.
        const juce::Colour ignored (0xff00ff00u);
        // The arguments after the area are: separator, active, highlighted, ticked, has submenu,
        // text, shortcut text, icon, text colour.
        look.drawPopupMenuItem (canvas.g, area, false, c.active, c.highlighted, false, false, "Export", "Ctrl+E",
                                nullptr, &ignored);

        const auto paths = canvas.renderer.paths();
        ASSERT_EQ (paths.size(), c.highlightFill ? 1u : 0u);
        if (c.highlightFill)
        {
            EXPECT_EQ (paths[0].colour.getARGB(), 0x14ffffffu);
            expectNear (paths[0].bounds, { 4.0f, 11.0f, 192.0f, 22.0f });
        }

        const auto glyphs = canvas.renderer.glyphs();
        ASSERT_EQ (glyphs.size(), 6u); // the shortcut text is not drawn
        EXPECT_FLOAT_EQ (glyphs[0].bounds.getX(), 32.0f); // 12 + tick column 16 + gap 4
        for (const auto& glyph : glyphs)
            EXPECT_EQ (glyph.colour, c.textColour);
        // Item text uses getPopupMenuFont, so a change to that font moves the items too.
        EXPECT_EQ (glyphs[0].font, look.getPopupMenuFont());
    }
}

TEST_F (QnkLookAndFeelTest, PopupMenuTickAndSubMenuArrow)
{
    const juce::Rectangle<int> area (0, 0, 160, 24);
    Canvas canvas (160, 24);
    // Ticked and with a submenu, so exactly two paths are expected: the tick first, then the
    // arrow. The label "Mode" only adds glyphs.
    look.drawPopupMenuItem (canvas.g, area, false, true, false, true, true, "Mode", {}, nullptr, nullptr);

    const auto paths = canvas.renderer.paths();
    ASSERT_EQ (paths.size(), 2u);

    // Tick around (20, 12): from (16, 12) down to (19, 15) and up to (24.5, 8.5), 1.6 px with round ends.
    EXPECT_EQ (paths[0].colour, colours::text);
    // The looser 0.35 tolerance covers the round caps, which spread the stroke bounds by about
    // half the 1.6 px width.
    expectNear (paths[0].bounds, { 15.2f, 7.7f, 10.1f, 8.1f }, 0.35f);

    // Arrow from (144, 8) to (148, 12) to (144, 16), 1.5 px with mitred joints.
    EXPECT_EQ (paths[1].colour, colours::text);
    EXPECT_NEAR (paths[1].bounds.getCentreY(), 12.0f, 0.01f);
    // The arrow starts at x 144, less half its 1.5 px stroke. Its tip at 148 is 12 px in from the
    // right edge of 160, and the mitre pushes the bounds past it.
    EXPECT_NEAR (paths[1].bounds.getX(), 144.0f - 0.75f, 0.35f);
    EXPECT_GT (paths[1].bounds.getRight(), 148.0f);

    // Narrow items keep their columns inside the area and cut the text with an ellipsis.
    Canvas narrow (60, 24);
    // At 60 wide the text column runs from 32 to 60 - 12 = 48. Every glyph must start before 48,
    // and fewer than the 16 characters fit.
    look.drawPopupMenuItem (narrow.g, { 0, 0, 60, 24 }, false, true, false, false, false, "A long item name",
                            {}, nullptr, nullptr);
    const auto glyphs = narrow.renderer.glyphs();
    ASSERT_FALSE (glyphs.empty());
    EXPECT_LT (glyphs.size(), 16u);
    EXPECT_FLOAT_EQ (glyphs[0].bounds.getX(), 32.0f);
    for (const auto& glyph : glyphs)
        EXPECT_LT (glyph.bounds.getX(), 48.0f);

    // With no room left for the text column, no text is drawn.
    Canvas tiny (40, 24);
    // At 40 wide the right limit is 40 - 12 = 28, already left of the text start at 32, so nothing
    // is drawn.
    look.drawPopupMenuItem (tiny.g, { 0, 0, 40, 24 }, false, true, false, false, false, "Mode", {}, nullptr, nullptr);
    EXPECT_TRUE (tiny.renderer.glyphs().empty());
}

//==============================================================================
class QnkRotaryTest : public QnkLookAndFeelTest
{
protected:
    // A sweep of ±0.75π: 270 degrees, symmetric about straight up.
    static constexpr float start = -0.75f * pi, end = 0.75f * pi;

    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };

    // Resets the range to 0..1 on every call and passes the value's proportion. The bipolar test
    // calls drawRotarySlider itself instead, since it needs a different range.
    std::unique_ptr<Canvas> draw (int size, double value)
    {
        slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        slider.setBounds (0, 0, size, size);

        auto canvas = std::make_unique<Canvas> (size, size);
        look.drawRotarySlider (canvas->g, 0, 0, size, size, (float) slider.valueToProportionOfLength (value),
                               start, end, slider);
        return canvas;
    }

    // A tick is lit when it is white at alpha 230. An unlit tick's colour depends on enablement,
    // and the disabled one is the track colour, so a disabled count also picks up the track path.
    static int countTicks (const Canvas& canvas, bool enabled)
    {
        const auto lit = canvas.renderer.countPaths (juce::Colours::white.withAlpha ((juce::uint8) 230));
        return lit + canvas.renderer.countPaths (juce::Colour (enabled ? 0xff4a4c54u : 0xff34363du));
    }
};

// The knob's size is the side less 16: 70 gives 54 and 76 gives 60. Below 60 there are 15 ticks,
// at 60 there are 21.
TEST_F (QnkRotaryTest, TickCountFollowsTheSize)
{
    EXPECT_EQ (countTicks (*draw (70, 0.3), true), 15); // size 54
    EXPECT_EQ (countTicks (*draw (75, 0.3), true), 15); // size 59
    EXPECT_EQ (countTicks (*draw (76, 0.3), true), 21); // size 60

    // At the top of the range every tick is lit.
    const auto full = draw (76, 1.0);
    EXPECT_EQ (full->renderer.countPaths (juce::Colours::white.withAlpha ((juce::uint8) 230)), 21);
}

TEST_F (QnkRotaryTest, TicksEndOnTheCircleOfTheKnobsSize)
{
    // 100 px square: size 84, tl 4.2, gap 2.52, tw 5.208. The middle tick (10 of 20) points straight up
    // and runs from radius V + tw/2 + gap = 37.8 to 42, 1.2 px thick: (49.4, 8, 1.2, 4.2).
    const auto canvas = draw (100, 0.5);

    const auto lit = juce::Colours::white.withAlpha ((juce::uint8) 230);
    int upright = 0;
    for (const auto& op : canvas->renderer.paths())
    {
        // Skips the gradient cap, unlit ticks and any lit tick whose centre is more than half a
        // pixel off x = 50, leaving only the upright one. Its x of 49.4 is 50 - 1.2 / 2.
        if (op.gradient || op.colour != lit || std::abs (op.bounds.getCentreX() - 50.0f) > 0.5f)
            continue;

        ++upright;
        expectNear (op.bounds, { 49.4f, 8.0f, 1.2f, 4.2f }, 0.01f);
    }
    EXPECT_EQ (upright, 1);

    // The value 0.5 lights ticks 0 to 10 of 20, the rest are unlit.
    EXPECT_EQ (canvas->renderer.countPaths (lit), 11);
    EXPECT_EQ (canvas->renderer.countPaths (juce::Colour (0xff4a4c54u)), 10);
}

TEST_F (QnkRotaryTest, CapShadowAndValueArc)
{
    slider.getProperties().set (tvk::properties::arcColour, (juce::int64) teal.getARGB());
    const auto canvas = draw (100, 0.5);

    // The renderer counts clipToImageAlpha calls, and each drop shadow takes one.
    EXPECT_EQ (canvas->renderer.imageClips, 1); // the cap's shadow only: no glow

    // size 84: tw 5.208, tl 4.2, gap 2.52; V = 42 - 4.2 - 2.52 - 2.604 = 32.676.
    const auto tw = 84.0f * 0.062f;
    const auto valueRadius = 42.0f - 4.2f - 2.52f - tw / 2.0f;
    // The cap sits inside the value ring's inner edge with a 1.5 px gap: 32.676 - 2.604 - 1.5 =
    // 28.572.
    const auto capRadius = valueRadius - tw / 2.0f - 1.5f;

    const auto paths = canvas->renderer.paths();
    ASSERT_FALSE (paths.empty());
    // The gradient cap is the first path, so it is painted under everything else.
    EXPECT_TRUE (paths[0].gradient); // cap body
    expectNear (paths[0].bounds, { 50.0f - capRadius, 50.0f - capRadius, 2.0f * capRadius, 2.0f * capRadius }, 0.05f);

    // Pointer straight up, from 0.52 to 0.86 of the cap radius.
    const auto pointer = canvas->renderer.countPaths (juce::Colour (0xebe8e8ecu));
    EXPECT_EQ (pointer, 1);

    EXPECT_EQ (canvas->renderer.countPaths (colours::track), 1);
    EXPECT_EQ (paths.back().colour, teal); // the value arc, unbrightened without glow
    const auto arcBounds = paths.back().bounds;
    // The arc's top edge lies at 50 - V - tw / 2, so the arc is stroked tw wide, centred on the
    // value radius.
    EXPECT_NEAR (arcBounds.getY(), 50.0f - valueRadius - tw / 2.0f, 0.05f);
}

// A glow of 1.0 is set yet there is still only the cap's one shadow: a disabled knob ignores glow.
// Nothing is lit, and pointer and value arc fall back to textFaint.
TEST_F (QnkRotaryTest, DisabledKnobHasNoGlowAndNoLitTicks)
{
    slider.getProperties().set (tvk::properties::glow, 1.0);
    slider.setEnabled (false);
    const auto canvas = draw (100, 0.6);

    EXPECT_EQ (canvas->renderer.imageClips, 1);
    EXPECT_EQ (canvas->renderer.countPaths (juce::Colours::white.withAlpha ((juce::uint8) 230)), 0);
    EXPECT_EQ (canvas->renderer.countPaths (juce::Colour (0xff34363du)), 22); // 21 ticks and the track
    EXPECT_EQ (canvas->renderer.countPaths (colours::textFaint), 2); // pointer and value arc
}

// A value of 0 with glow 0.5 has no arc to draw. A dot at the start angle, in the accent at alpha
// 0.5 (127.5 rounds to 128), takes its place and is the last path.
TEST_F (QnkRotaryTest, KnobAtItsOriginWithGlowShowsAGlowingDot)
{
    slider.getProperties().set (tvk::properties::glow, 0.5);
    const auto canvas = draw (100, 0.0);

    EXPECT_EQ (canvas->renderer.imageClips, 3); // cap shadow and two glow shadows

    const auto tw = 84.0f * 0.062f;
    const auto valueRadius = 42.0f - 4.2f - 2.52f - tw / 2.0f;
    const auto dotColour = tvk::colours::accent.withAlpha (0.5f);
    EXPECT_EQ (dotColour.getAlpha(), 128);
    ASSERT_EQ (canvas->renderer.countPaths (dotColour), 1);
    EXPECT_EQ (canvas->renderer.paths().back().colour, dotColour);
    expectNear (canvas->renderer.paths().back().bounds, tvk::arcs::dotAt (50.0f, 50.0f, valueRadius, start, tw), 0.05f);

    // No value arc: nothing in the brightened accent.
    EXPECT_EQ (canvas->renderer.countPaths (tvk::colours::accent.brighter (0.125f)), 0);
}

// The range is -1..1 and the value 0.5, so the proportion 0.75 is passed directly. Of 20 intervals
// the middle tick is 10 and the value's is 15, so ticks 10 to 15 are lit: 6.
TEST_F (QnkRotaryTest, BipolarOriginLightsTheTicksAroundTheMiddle)
{
    slider.getProperties().set (tvk::properties::bipolar, true);
    slider.setRange (-1.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setBounds (0, 0, 100, 100);

    Canvas canvas (100, 100);
    look.drawRotarySlider (canvas.g, 0, 0, 100, 100, 0.75f, start, end, slider);

    // From the middle tick (10 of 20) to the value's (15 of 20).
    EXPECT_EQ (canvas.renderer.countPaths (juce::Colours::white.withAlpha ((juce::uint8) 230)), 6);
}

} // namespace
