/*
 * Draws buttons, popup menus and rotary sliders on top of tvk::LookAndFeel. A button whose
 * voiceStyle property is empty is drawn by the base class. The style "screen" gets a rounded fill
 * and outline drawn here, and any other style goes to fillSegment. The slider is built from sizes
 * derived from its bounds: a shaded cap with a pointer, a track arc, a value arc from an origin,
 * an optional glow, and a ring of ticks lit within the value range.
 */
#include "QnkLookAndFeel.h"

#include "QnkColours.h"
#include "QnkSegment.h"
#include "TvkArcs.h"
#include "TvkColourHelpers.h"
#include "TvkColours.h"
#include "TvkFonts.h"
#include "TvkProperties.h"

#include <cmath>

namespace qnk
{

namespace
{
    juce::PathStrokeType roundStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    juce::String getVoiceStyle (const juce::Component& component)
    {
        // A component without the property gives an empty string, which selects base-class
        // drawing.
        return component.getProperties()[tvk::properties::voiceStyle].toString();
    }

    const juce::String screenStyle { "screen" };
} // namespace

LookAndFeel::LookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, colours::background);
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto style = getVoiceStyle (button);

    if (style.isEmpty())
    {
        tvk::LookAndFeel::drawButtonBackground (g, button, backgroundColour,
                                                shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const bool on = button.getToggleState();
    const auto accent = tvk::getArcColour (button, tvk::colours::accent);

    if (style == screenStyle)
    {
        // A screen lights up on hover only; pressing it changes nothing.
        const auto brighten = shouldDrawButtonAsHighlighted ? 0.08f : 0.0f;
        // The half-pixel inset centres the 1-pixel outline on pixel centres. jmax keeps the size
        // non-negative on tiny buttons; a 40 by 20 button gives a 39 by 19 rectangle at 0.5, 0.5.
        const juce::Rectangle<float> shape (0.5f, 0.5f,
                                            juce::jmax (0.0f, (float) button.getWidth() - 1.0f),
                                            juce::jmax (0.0f, (float) button.getHeight() - 1.0f));

        // A toggled-on screen is a solid accent fill with no outline.
        if (on)
        {
            g.setColour (accent.brighter (brighten));
            g.fillRoundedRectangle (shape, 2.4f);
            return;
        }

        g.setColour (colours::well.brighter (brighten));
        g.fillRoundedRectangle (shape, 2.4f);
        g.setColour (shouldDrawButtonAsHighlighted ? colours::textDim : colours::outline.brighter (0.25f));
        g.drawRoundedRectangle (shape, 2.4f, 1.0f);
        return;
    }

    // Hover and press are merged into one flag for segments, unlike screens.
    fillSegment (g, button.getLocalBounds().toFloat(), 3.0f, accent, on,
                 shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto style = getVoiceStyle (button);

    if (style.isEmpty())
    {
        tvk::LookAndFeel::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    g.setFont (tvk::fonts::monoFont (10.5f).withExtraKerningFactor (0.06f));

    // Toggled-on text uses a fixed dark colour on a screen's accent fill and white on a segment.
    // Off, it brightens on hover.
    if (button.getToggleState())
        g.setColour (style == screenStyle ? juce::Colour (0xff17181bu) : juce::Colours::white);
    else
        g.setColour (shouldDrawButtonAsHighlighted ? colours::text : colours::textDim);

    // Passing false means overlong labels are cut without an ellipsis.
    g.drawText (button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred, false);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (colours::panel);
    g.setColour (colours::outline.brighter (0.35f));
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                     bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // Separators keep the standard drawing.
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked,
                                                 hasSubMenu, text, shortcutKeyText, icon, textColour);
        return;
    }

    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto width = (float) area.getWidth(), height = (float) area.getHeight();

    // Only active items show a highlight, inset 4 pixels at the sides and 1 at top and bottom.
    if (isHighlighted && isActive)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 20));
        g.fillRoundedRectangle (x + 4.0f, y + 1.0f, juce::jmax (0.0f, width - 8.0f),
                                juce::jmax (0.0f, height - 2.0f), 1.6f);
    }

    g.setColour (! isActive ? colours::textFaint : isHighlighted ? juce::Colours::white : colours::text);

    // The 12-pixel margins come off both sides. A 200-pixel item gives columnsWidth 176 and
    // tickWidth 16, so text starts 32 pixels in and is 156 wide.
    const auto columnsWidth = juce::jmax (0, area.getWidth() - 24);
    const auto tickWidth = juce::jmin (16, columnsWidth);
    const auto cy = y + height / 2.0f;

    if (isTicked)
    {
        // The tick is centred in its column, just after the left margin.
        const auto cx = x + 12.0f + (float) tickWidth / 2.0f;
        juce::Path tick;
        tick.startNewSubPath (cx - 4.0f, cy);
        tick.lineTo (cx - 1.0f, cy + 3.0f);
        tick.lineTo (cx + 4.5f, cy - 3.5f);
        g.strokePath (tick, roundStroke (1.6f));
    }

    const juce::Rectangle<int> textArea (area.getX() + 12 + tickWidth + 4, area.getY(),
                                         juce::jmax (0, columnsWidth - tickWidth - 4), area.getHeight());
    g.setFont (getPopupMenuFont());
    // Passing true here shortens text that does not fit with an ellipsis.
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    if (hasSubMenu)
    {
        // The submenu arrow sits between 12 and 16 pixels from the right edge.
        const auto right = x + width;
        juce::Path arrow;
        arrow.startNewSubPath (right - 16.0f, cy - 4.0f);
        arrow.lineTo (right - 12.0f, cy);
        arrow.lineTo (right - 16.0f, cy + 4.0f);
        g.strokePath (arrow, juce::PathStrokeType (1.5f));
    }
}

//==============================================================================
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    using tvk::arcs::pointAt;
    const auto& props = slider.getProperties();
    const auto start = rotaryStartAngle, end = rotaryEndAngle;

    // An 8-pixel margin on each side, with size the smaller side, keeps the dial round. 100 by 80
    // gives 84 by 64, so size is 64.
    const auto boxWidth = juce::jmax (0.0f, (float) width - 16.0f);
    const auto boxHeight = juce::jmax (0.0f, (float) height - 16.0f);
    const auto size = juce::jmin (boxWidth, boxHeight);
    const auto cx = (float) x + 8.0f + boxWidth / 2.0f;
    const auto cy = (float) y + 8.0f + boxHeight / 2.0f;

    // Track width, tick length and gap scale with size but keep minimums. At size 64 they are
    // about 3.97, 3.2 and 1.92, giving valueRadius about 24.9 and capRadius about 21.4.
    const auto tw = juce::jmax (3.0f, size * 0.062f);
    const auto tl = juce::jmax (2.5f, size * 0.05f);
    const auto gp = juce::jmax (1.5f, size * 0.03f);

    // The ticks end on the circle of diameter size.
    const auto valueRadius = size / 2.0f - tl - gp - tw / 2.0f;
    const auto capRadius = valueRadius - tw / 2.0f - 1.5f;
    const auto capDiameter = 2.0f * capRadius;
    const juce::Rectangle<float> cap (cx - capRadius, cy - capRadius, capDiameter, capDiameter);

    const bool enabled = slider.isEnabled();
    const auto accent = tvk::getArcColour (slider, tvk::colours::accent);
    const bool hover = slider.isMouseOverOrDragging();

    // The position maps linearly from the start angle to the end angle.
    const auto valueAngle = start + sliderPosProportional * (end - start);

    // The cap
    {
        juce::Path shadowShape;
        // The shadow shape is shifted down a tenth of the radius.
        shadowShape.addEllipse (cap.translated (0.0f, 0.1f * capRadius));
        juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 140),
                          juce::roundToInt (capRadius * 0.45f), {})
            .drawForPath (g, shadowShape);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b3d45u), cx, cy - capRadius,
                                                 juce::Colour (0xff141518u), cx, cy + capRadius, false));
        g.fillEllipse (cap);

        // The rim highlight peaks at the middle of its arc and fades to clear at both ends. Hover
        // raises the peak alpha from 0.2 to 0.3.
        const auto h = hover ? 0.3f : 0.2f;
        juce::ColourGradient ring (juce::Colours::white.withAlpha (0.0f), cx - capRadius, cy,
                                   juce::Colours::white.withAlpha (0.0f), cx + capRadius, cy, false);
        ring.addColour (0.3, juce::Colours::white.withAlpha (0.35f * h));
        ring.addColour (0.5, juce::Colours::white.withAlpha (h));
        ring.addColour (0.7, juce::Colours::white.withAlpha (0.35f * h));
        g.setGradientFill (ring);
        g.strokePath (tvk::arcs::arc (cx, cy, capRadius - 1.0f, -0.3f * juce::MathConstants<float>::pi,
                                      0.3f * juce::MathConstants<float>::pi),
                      roundStroke (juce::jmax (1.0f, capRadius * 0.06f)));

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 153));
        g.drawEllipse (cap, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (hover ? 0.12f : 0.06f));
        g.drawEllipse (cap.getX() + 1.0f, cap.getY() + 1.0f, juce::jmax (0.0f, capDiameter - 2.0f),
                       juce::jmax (0.0f, capDiameter - 2.0f), 1.0f);

        g.setColour (enabled ? juce::Colour (0xebe8e8ecu) : colours::textFaint);
        // The pointer runs from 52 to 86 percent of the cap radius along the value angle.
        g.drawLine (juce::Line<float> (pointAt (cx, cy, 0.52f * capRadius, valueAngle),
                                       pointAt (cx, cy, 0.86f * capRadius, valueAngle)),
                    juce::jmax (1.5f, capRadius * 0.09f));
    }

    // The scale
    g.setColour (colours::track);
    g.strokePath (tvk::arcs::arc (cx, cy, valueRadius, start, end), roundStroke (tw));

    auto originValue = slider.getMinimum();

    // A bipolar slider measures from 0, clamped into range. For -12 to 12 with value 6, the arc
    // runs from 0 to 6; for 1 to 10 the origin becomes 1.
    if (props[tvk::properties::bipolar])
        originValue = juce::jlimit (slider.getMinimum(), slider.getMaximum(), 0.0);

    // valueToProportionOfLength applies the slider's skew, so the origin lines up with the value
    // angle.
    const auto originAngle = start + (float) slider.valueToProportionOfLength (originValue) * (end - start);
    const auto lo = juce::jmin (valueAngle, originAngle);
    const auto hi = juce::jmax (valueAngle, originAngle);

    // The glow property is clamped to 0 to 1. It is 0 when the slider is disabled or the property
    // is missing.
    const auto glow = enabled ? juce::jlimit (0.0f, 1.0f, (float) (double) props[tvk::properties::glow]) : 0.0f;
    // A value at the origin has no arc, which would otherwise be an empty or degenerate path.
    const bool hasValueArc = std::abs (valueAngle - originAngle) > 0.001f;
    const auto valueArc = hasValueArc ? tvk::arcs::arc (cx, cy, valueRadius, lo, hi) : juce::Path();

    if (glow > 0.01f)
    {
        juce::Path glowShape;

        // The glow follows the arc stroke widened 1.3 times. With no arc, it follows a dot twice
        // the track width at the value.
        if (hasValueArc)
            roundStroke (tw * 1.3f).createStrokedPath (glowShape, valueArc);
        else
            glowShape.addEllipse (tvk::arcs::dotAt (cx, cy, valueRadius, valueAngle, 2.0f * tw));

        // A wide faint shadow under a narrow strong one gives a soft falloff.
        juce::DropShadow (accent.withAlpha (0.6f * glow), juce::roundToInt (4.0f * tw), {}).drawForPath (g, glowShape);
        juce::DropShadow (accent.withAlpha (glow), juce::roundToInt (2.0f * tw), {}).drawForPath (g, glowShape);
    }

    // Large dials get 21 ticks and smaller ones 15, counting both ends.
    const bool large = size >= 60.0f;
    const auto steps = large ? 20 : 14;
    // At size 64 the ticks run from about 28.8 to 32, ending on the circle of diameter size.
    const auto tickInner = valueRadius + tw / 2.0f + gp;

    for (int i = 0; i <= steps; ++i)
    {
        const auto angle = start + (end - start) * (float) i / (float) steps;
        // The 0.01-radian slack lights ticks lying exactly at the arc's ends despite float
        // rounding.
        const bool lit = enabled && angle >= lo - 0.01f && angle <= hi + 0.01f;

        if (lit)
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 230));
        else
            g.setColour (enabled ? juce::Colour (0xff4a4c54u) : juce::Colour (0xff34363du));

        g.drawLine (juce::Line<float> (pointAt (cx, cy, tickInner, angle), pointAt (cx, cy, tickInner + tl, angle)),
                    1.2f);
    }

    // With no arc but some glow, a dot of track width marks the value instead.
    if (hasValueArc)
    {
        g.setColour (enabled ? accent.brighter (0.25f * glow) : colours::textFaint);
        g.strokePath (valueArc, roundStroke (tw));
    }
    else if (glow > 0.01f)
    {
        g.setColour (accent.withAlpha (glow));
        g.fillEllipse (tvk::arcs::dotAt (cx, cy, valueRadius, valueAngle, tw));
    }
}

} // namespace qnk
