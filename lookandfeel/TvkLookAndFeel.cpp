/*
 * Implements the tvk look on top of LookAndFeel_V4. The constructor sets palette colours for
 * windows, labels, popup menus and tooltips, and makes regular Inter the default sans-serif face.
 * Button and rotary drawing read per-component properties (warning, bipolar, origin, glow,
 * glowColour, heat, subText, arcColour) to pick colours and which arcs to draw. Bar sliders get an
 * outline only, other linear styles fall back to LookAndFeel_V4, and createSliderTextBox restyles
 * the base class's label.
 */
#include "TvkLookAndFeel.h"

#include "TvkArcs.h"
#include "TvkColourHelpers.h"
#include "TvkColours.h"
#include "TvkFonts.h"
#include "TvkProperties.h"

#include <cmath>

namespace tvk
{

namespace
{
    juce::PathStrokeType roundStroke (float thickness)
    {
        // Rounded caps end each stroked arc in a half circle, so arcs look like pills rather than
        // cut bars.
        return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    // The whole-pixel rectangle of a float rectangle, each figure rounded on its own.
    juce::Rectangle<int> roundEach (float x, float y, float width, float height)
    {
        // Example: x 0.4 and width 0.4 give x 0 and width 0, although the right edge at 0.8 would
        // round to 1.
        return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (width), juce::roundToInt (height) };
    }
} // namespace

LookAndFeel::LookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, colours::background);
    setColour (juce::Label::textColourId, colours::text);
    setColour (juce::PopupMenu::backgroundColourId, colours::panel);
    setColour (juce::PopupMenu::textColourId, colours::text);
    // Alpha 0x40 is 64 of 255, about a quarter of full opacity.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colours::accent.withAlpha ((juce::uint8) 0x40));
    setColour (juce::TooltipWindow::backgroundColourId, colours::panel);
    setColour (juce::TooltipWindow::textColourId, colours::text);

    // Fonts that ask for the default sans-serif name resolve to Inter regular.
    setDefaultSansSerifTypeface (fonts::getTypeface (fonts::regular));
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A missing property reads as false.
    const bool warning = button.getProperties()[properties::warning];
    // The warning property forces the on look even when the toggle state is off.
    const bool on = warning || button.getToggleState();

    const auto width = juce::jmax (0.0f, (float) button.getWidth() - 1.0f);
    const auto height = juce::jmax (0.0f, (float) button.getHeight() - 1.0f);
    // The half-pixel inset keeps the 1-pixel outline inside the button, and a corner of half the
    // height makes the ends fully round.
    const juce::Rectangle<float> shape (0.5f, 0.5f, width, height);
    const auto corner = height * 0.5f;

    juce::Colour fill, outline;

    if (on)
    {
        const auto base = warning ? colours::warning : colours::accent;
        // Pressed wins over hovered: a pressed button fills at 0.32, a hovered one at 0.24, an
        // idle one at 0.18.
        fill = base.withAlpha (shouldDrawButtonAsDown ? 0.32f : shouldDrawButtonAsHighlighted ? 0.24f : 0.18f);
        outline = base;
    }
    else
    {
        fill = colours::text.withAlpha (shouldDrawButtonAsDown ? 0.10f : shouldDrawButtonAsHighlighted ? 0.05f : 0.0f);
        // Off buttons have no fill at rest, and their outline brightens to textDim on hover.
        outline = shouldDrawButtonAsHighlighted ? colours::textDim : colours::outline;
    }

    g.setColour (fill);
    g.fillRoundedRectangle (shape, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (shape, corner, 1.0f);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Example: a 20-pixel button gets 8.4-pixel text, while a 40-pixel one would get 16.8 and is
    // capped at 12.
    const auto height = juce::jmin ((float) button.getHeight() * 0.42f, 12.0f);
    g.setFont (fonts::uiFont (height, fonts::semiBold).withExtraKerningFactor (0.12f));

    const bool warning = button.getProperties()[properties::warning];

    // Warning takes precedence over toggle state, matching the background's choice.
    if (warning)
        g.setColour (colours::warning.brighter (0.3f));
    else if (button.getToggleState())
        g.setColour (colours::accent.brighter (0.3f));
    else
        g.setColour (colours::text.withAlpha (0.7f));

    // The text is centred in the whole button and is not shortened with an ellipsis when too wide.
    g.drawText (button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred, false);
}

//==============================================================================
void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only the two bar styles are drawn here; every other linear style keeps the LookAndFeel_V4
    // drawing.
    if (style != juce::Slider::LinearBar && style != juce::Slider::LinearBarVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                style, slider);
        return;
    }

    // A pill outline over the slider area, with the same half-pixel inset as the buttons.
    const juce::Rectangle<float> shape ((float) x + 0.5f, (float) y + 0.5f,
                                        juce::jmax (0.0f, (float) width - 1.0f),
                                        juce::jmax (0.0f, (float) height - 1.0f));
    const auto corner = shape.getHeight() * 0.5f;
    const bool hovered = slider.isEnabled() && slider.isMouseOverOrDragging();

    // 15 of 255 gives a faint tint while hovered or dragged, none otherwise.
    g.setColour (colours::text.withAlpha ((juce::uint8) (hovered ? 15 : 0)));
    g.fillRoundedRectangle (shape, corner);
    g.setColour (hovered ? colours::textDim : colours::outline);
    g.drawRoundedRectangle (shape, corner, 1.0f);
}

//==============================================================================
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    const auto& props = slider.getProperties();
    const auto start = rotaryStartAngle, end = rotaryEndAngle;

    // A 2-pixel margin on each side, then d is the side of the largest centred square. Example:
    // 104 by 84 gives a 100 by 80 box, d 80, left at x + 12, top at y + 2.
    const auto boxWidth = juce::jmax (0.0f, (float) width - 4.0f);
    const auto boxHeight = juce::jmax (0.0f, (float) height - 4.0f);
    const auto d = juce::jmin (boxWidth, boxHeight);
    const auto left = (float) x + 2.0f + (boxWidth - d) / 2.0f;
    const auto top = (float) y + 2.0f + (boxHeight - d) / 2.0f;
    const auto cx = left + d / 2.0f, cy = top + d / 2.0f;

    // Example: d 80 gives a line width of 2.8 and a radius of 40 - 3.36 = 36.64, so the value dot
    // of diameter 2.2 times lw stays inside the square.
    const auto lw = juce::jmax (2.0f, d * 0.035f);
    const auto radius = d / 2.0f - 1.2f * lw;

    const auto valueAngle = start + sliderPosProportional * (end - start);

    // Bipolar knobs fill from value 0 and others from the minimum; an origin property overrides
    // both, and the result is clamped into range. Example: range -12 to 12, bipolar, gives
    // proportion 0.5, the middle of the sweep.
    auto originValue = props[properties::bipolar] ? 0.0 : slider.getMinimum();

    if (props.contains (properties::origin))
        originValue = (double) props[properties::origin];

    originValue = juce::jlimit (slider.getMinimum(), slider.getMaximum(), originValue);
    const auto originAngle = start + (float) slider.valueToProportionOfLength (originValue) * (end - start);

    const bool enabled = slider.isEnabled();
    const auto alphaFactor = enabled ? 1.0f : 0.35f;

    // Glow is clamped to 0 through 1, counts only above 0.02 on an enabled knob, and brightens the
    // arc by up to 0.3.
    const auto glow = juce::jlimit (0.0f, 1.0f, (float) (double) props[properties::glow]);
    const bool glowOn = glow > 0.02f && enabled;
    const auto glowColour = getColourProperty (slider, properties::glowColour, colours::accent);
    const auto brighten = glowOn ? glow * 0.3f : 0.0f;

    // The full-sweep track is drawn first so the value arc lies over it.
    const auto trackColour = slider.isMouseOverOrDragging() ? colours::track.brighter (0.2f) : colours::track;
    g.setColour (trackColour.withMultipliedAlpha (alphaFactor));
    g.strokePath (arcs::arc (cx, cy, radius, start, end), roundStroke (lw));

    // When the value sits within 0.001 radians of the origin no value arc is drawn, only the dot
    // below.
    if (std::abs (valueAngle - originAngle) > 0.001f)
    {
        // Ordering the ends lets one clockwise arc cover values on either side of the origin.
        const auto lo = juce::jmin (valueAngle, originAngle);
        const auto hi = juce::jmax (valueAngle, originAngle);
        const auto valueArc = arcs::arc (cx, cy, radius, lo, hi);

        if (glowOn)
        {
            // Two wider, fainter strokes under the value arc make the glow: 3.4 and 2 times the
            // line width.
            g.setColour (glowColour.withAlpha (glow * 0.1f));
            g.strokePath (valueArc, roundStroke (lw * 3.4f));
            g.setColour (glowColour.withAlpha (glow * 0.18f));
            g.strokePath (valueArc, roundStroke (lw * 2.0f));
        }

        if (enabled && (bool) props[properties::heat])
        {
            // Angular spans on each side of the origin, floored at 0.001 to avoid dividing by zero
            // when the origin is at an end. heatAt gives 0 at the origin and 1 at either end; with
            // a sweep of -2.4 to 2.4 and origin 0, angle 1.2 gives 0.5, the accent.
            const auto up = juce::jmax (end - originAngle, 0.001f);
            const auto down = juce::jmax (originAngle - start, 0.001f);
            const auto heatAt = [&] (float angle)
            {
                return angle >= originAngle ? (angle - originAngle) / up : (originAngle - angle) / down;
            };

            // About one segment per 0.03 radians, never fewer than 4; a span of 0.6 gives 20
            // segments.
            const auto segments = juce::jmax (4, (int) ((hi - lo) / 0.03f));
            const auto step = (hi - lo) / (float) segments;
            // Butt caps keep each segment within its own span; the round ends come from the dots
            // drawn after the loop.
            const juce::PathStrokeType butt (lw, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

            for (int i = 0; i < segments; ++i)
            {
                const auto a = lo + (float) i * step;
                // The small overlap hides the seams between segments.
                g.setColour (heatColour (heatAt (a + step / 2.0f)).brighter (brighten));
                g.strokePath (arcs::arc (cx, cy, radius, a, a + step + 0.004f), butt);
            }

            // Dots of diameter lw at both ends, coloured by the heat there, stand in for the
            // rounded caps that the butt segments lack.
            for (const auto endAngle : { lo, hi })
            {
                g.setColour (heatColour (heatAt (endAngle)).brighter (brighten));
                g.fillEllipse (arcs::dotAt (cx, cy, radius, endAngle, lw));
            }
        }
        else
        {
            // Disabled knobs draw the arc in textDim; otherwise the arcColour property replaces
            // the accent.
            const auto arcColour = enabled ? getArcColour (slider, colours::accent).brighter (brighten)
                                           : colours::textDim;
            g.setColour (arcColour.withMultipliedAlpha (alphaFactor));
            g.strokePath (valueArc, roundStroke (lw));
        }
    }

    g.setColour (colours::text.withMultipliedAlpha (alphaFactor));
    // The value dot is drawn in every case, including when no value arc was drawn.
    g.fillEllipse (arcs::dotAt (cx, cy, radius, valueAngle, 2.2f * lw));

    const auto valueText = slider.getTextFromValue (slider.getValue());
    const auto subText = props[properties::subText].toString();
    // The text box is a square of 0.68 d, offset 0.16 d from each side, so it is centred in the
    // knob's square.
    const auto boxSide = juce::jmax (0.0f, 0.68f * d);
    const auto textX = left + 0.16f * d, textY = top + 0.16f * d;

    g.setColour ((enabled ? colours::text : colours::textDim).withMultipliedAlpha (alphaFactor));
    // Example: d 80 gives 13.6-pixel text; the height is kept between 12 and 28.
    g.setFont (fonts::uiFont (juce::jlimit (12.0f, 28.0f, d * 0.17f), fonts::regular));

    // With no sub text the value is centred in the whole box; otherwise the value sits
    // bottom-aligned in the top 58% and the sub text top-aligned in the lower 42%, meeting at the
    // split.
    if (subText.isEmpty())
    {
        // Text is fitted on a single line.
        g.drawFittedText (valueText, roundEach (textX, textY, boxSide, boxSide), juce::Justification::centred, 1);
        return;
    }

    g.drawFittedText (valueText, roundEach (textX, textY, boxSide, 0.58f * boxSide),
                      juce::Justification::centredBottom, 1);

    g.setColour (colours::textDim.withMultipliedAlpha (alphaFactor));
    g.setFont (fonts::uiFont (juce::jlimit (10.0f, 16.0f, d * 0.11f), fonts::regular));
    g.drawFittedText (subText, roundEach (textX, textY + 0.58f * boxSide, boxSide, 0.42f * boxSide),
                      juce::Justification::centredTop, 1);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label; only its font, justification and colours are changed here.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);

    label->setFont (fonts::uiFont (13.0f, fonts::regular));
    label->setJustificationType (juce::Justification::centred);

    label->setColour (juce::Label::textColourId, colours::text);
    // A transparent label background and outline let the knob show behind the value text.
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // The TextEditor colours set on the label style the editor that opens when the value is typed
    // in.
    label->setColour (juce::TextEditor::backgroundColourId, colours::panel);
    label->setColour (juce::TextEditor::textColourId, colours::text);
    label->setColour (juce::TextEditor::highlightColourId, colours::accent.withAlpha (0.35f));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::focusedOutlineColourId, colours::accent);

    return label;
}

} // namespace tvk
