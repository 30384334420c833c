/*
 * Paints the editor's small drawn elements and formats numbers, clock times and lengths as display
 * text. The drawn elements are status glyphs in a filled circle, dark chips, outlined cards and
 * centred pills. Each painter checks its rectangle first and returns without drawing when a
 * coordinate is not finite, so bad layout values leave the area empty. Chips and pills size
 * themselves with getTextWidth, measured in the same font they then draw with, and drawPill
 * returns that width so a caller can place what follows. The number and length formatters turn
 * non-finite input into the dash glyph.
 */
#include "LexameterEditor.h"

#include "QnkColours.h"
#include "TextFormat.h"

#include <cmath>
#include <limits>

// drawStatusGlyph compares its glyph argument against these strings, so only text equal to one of
// them gets a drawn mark; any other non-empty string is drawn as plain text.
const juce::String LexameterEditor::tickGlyph          { juce::CharPointer_UTF8 ("\xe2\x9c\x93") };
const juce::String LexameterEditor::crossGlyph         { juce::CharPointer_UTF8 ("\xe2\x9c\x95") };
const juce::String LexameterEditor::dashGlyph          { juce::CharPointer_UTF8 ("\xe2\x80\x93") };
const juce::String LexameterEditor::middleDotSeparator { juce::CharPointer_UTF8 ("  \xc2\xb7  ") };

namespace
{
    bool isFinite (juce::Rectangle<float> r) noexcept
    {
        return std::isfinite (r.getX()) && std::isfinite (r.getY())
            && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight());
    }

    // A painter given a rectangle it cannot draw (NaN, infinite, negative size) draws nothing.
    bool isDrawable (juce::Rectangle<float> r) noexcept
    {
        return isFinite (r) && r.getWidth() >= 0.0f && r.getHeight() >= 0.0f;
    }

    // Skips the stroke when nothing could show: an empty clip region or a path with no segments.
    void strokeMark (juce::Graphics& g, const juce::Path& path, float thickness)
    {
        if (g.getClipBounds().isEmpty() || path.isEmpty())
            return;

        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }

    // Chips are always this tall and are centred vertically in their area, whatever the area's
    // height.
    constexpr float chipHeight = 26.0f;
    constexpr float chipCorner = 2.4f;
}

void LexameterEditor::drawStatusGlyph (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& glyph,
                                       juce::Colour fill, juce::Colour mark)
{
    if (! isDrawable (r))
        return;

    const auto w = r.getWidth();
    const auto cx = r.getCentreX();
    const auto cy = r.getCentreY();

    g.setColour (fill);
    g.fillEllipse (r);
    g.setColour (mark);

    const auto thickness = 0.12f * w;
    juce::Path path;

    // Mark points are fractions of the width around the centre, and the stroke is 12% of the
    // width. For a circle 20 wide centred at (10, 10), the tick runs from (5.8, 10.2) through
    // (8.8, 13.2) to (14.4, 7) with a 2.4 stroke.
    if (glyph == tickGlyph)
    {
        path.startNewSubPath (cx - 0.21f * w, cy + 0.01f * w);
        path.lineTo (cx - 0.06f * w, cy + 0.16f * w);
        path.lineTo (cx + 0.22f * w, cy - 0.15f * w);
        strokeMark (g, path, thickness);
    }
    else if (glyph == crossGlyph)
    {
        path.startNewSubPath (cx - 0.16f * w, cy - 0.16f * w);
        path.lineTo (cx + 0.16f * w, cy + 0.16f * w);
        path.startNewSubPath (cx + 0.16f * w, cy - 0.16f * w);
        path.lineTo (cx - 0.16f * w, cy + 0.16f * w);
        strokeMark (g, path, thickness);
    }
    else if (glyph == dashGlyph)
    {
        path.startNewSubPath (cx - 0.15f * w, cy);
        path.lineTo (cx + 0.15f * w, cy);
        strokeMark (g, path, thickness);
    }
    else if (glyph == "!")
    {
        path.startNewSubPath (cx, cy - 0.21f * w);
        path.lineTo (cx, cy + 0.04f * w);
        strokeMark (g, path, thickness);

        // The dot sits below the stroke. For w = 20 the stroke ends at cy + 0.8, and a dot 2.8
        // across is centred at cy + 3.8.
        const auto dot = 0.14f * w;
        g.fillEllipse (cx - dot * 0.5f, cy + 0.19f * w - dot * 0.5f, dot, dot);
    }
    else if (glyph.isNotEmpty())
    {
        // Any other non-empty glyph is drawn as bold text at 55% of the width. An empty one leaves
        // the filled circle with no mark.
        g.setFont (uiFont (0.55f * w, tvk::fonts::bold));
        g.drawText (glyph, r, juce::Justification::centred, false);
    }
}

void LexameterEditor::drawChip (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                                juce::Colour textColour)
{
    if (! isFinite (area))
        return;

    const auto font = uiFont (12.0f, tvk::fonts::semiBold).withExtraKerningFactor (0.1f);
    // The chip is the text's width plus 14 on each side. It is not limited to the area's width, so
    // long text extends past the area's right edge.
    const auto cw = getTextWidth (font, text) + 28.0f;
    // Example: an area 40 tall at y = 100 puts the 26-tall chip at y = 107.
    const juce::Rectangle<float> chip (area.getX(), area.getY() + (area.getHeight() - chipHeight) * 0.5f, cw, chipHeight);

    g.setColour (juce::Colour (0xff0b0c0e));
    g.fillRoundedRectangle (chip, chipCorner);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
    // A one-pixel highlight along the top edge, inset by the corner radius at each end so it stays
    // clear of the rounded corners.
    g.fillRect (chip.getX() + chipCorner, chip.getY(), juce::jmax (cw - 2.0f * chipCorner, 0.0f), 1.0f);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 204));
    g.drawRoundedRectangle (chip.getX() + 0.5f, chip.getY() + 0.5f, juce::jmax (cw - 1.0f, 0.0f), chipHeight - 1.0f,
                            chipCorner, 1.0f);

    const auto t = textColour.brighter (0.15f);
    g.setFont (font);
    g.setColour (t.withAlpha ((juce::uint8) 41));

    // The text is drawn four times, one pixel left, right, up and down, in a faint copy of its
    // colour. It is then drawn once in full on top, which gives it a soft halo.
    for (const auto offset : { juce::Point<float> (-1.0f, 0.0f), juce::Point<float> (1.0f, 0.0f),
                               juce::Point<float> (0.0f, -1.0f), juce::Point<float> (0.0f, 1.0f) })
        g.drawText (text, chip + offset, juce::Justification::centred, false);

    g.setColour (t);
    g.drawText (text, chip, juce::Justification::centred, false);
}

void LexameterEditor::drawCard (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill)
{
    if (! isDrawable (r))
        return;

    g.setColour (fill);
    g.fillRoundedRectangle (r, 4.0f);

    g.setColour (qnk::colours::outline);
    // Inset by half a pixel so the one-pixel outline falls inside r. The sizes are clamped at zero
    // for rectangles under a pixel.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f,
                            juce::jmax (r.getWidth() - 1.0f, 0.0f), juce::jmax (r.getHeight() - 1.0f, 0.0f),
                            4.0f, 1.0f);
}

float LexameterEditor::drawPill (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                                 juce::Colour fill, juce::Colour textColour, float opacity, float height)
{
    if (! isFinite (area) || ! std::isfinite (height) || height < 0.0f)
        return 0.0f;

    // A fill that cannot be read is no fill; an opacity above 1 may still raise the alpha.
    if (! std::isfinite (opacity) || opacity < 0.0f)
        opacity = 0.0f;

    const auto font = uiFont (0.48f * height, tvk::fonts::bold).withExtraKerningFactor (0.04f);
    const auto pw = juce::jmax (getTextWidth (font, text) + 0.9f * height, 2.4f * height);
    // The pill is the text width plus 0.9 heights, but never less than 2.4 heights. It is
    // right-aligned when it fits; otherwise it is centred on the area. Example: pw = 50 in an area
    // spanning x 0 to 30 gives m = 30 and a left edge of 30 - 30 - 10 = -10, so the pill spans -10
    // to 40.
    const auto m = juce::jmin (pw, juce::jmax (area.getWidth(), 0.0f));
    const juce::Rectangle<float> pill (area.getRight() - m + (m - pw) * 0.5f,
                                       area.getY() + (area.getHeight() - height) * 0.5f,
                                       pw, height);

    // Opacity scales the alpha of both the fill and the text.
    g.setColour (fill.withMultipliedAlpha (opacity));
    g.fillRoundedRectangle (pill, 5.0f);

    g.setFont (font);
    g.setColour (textColour.withMultipliedAlpha (opacity));
    g.drawText (text, pill, juce::Justification::centred, false);

    // Returns the pill's full width even when it is wider than the area.
    return pw;
}

juce::String LexameterEditor::formatSignedNumber (float value)
{
    if (! std::isfinite (value))
        return dashGlyph;

    // Rounds to one decimal before choosing the sign. So -0.04 becomes zero and shows as "0.0"
    // with no sign, while 1.26 shows as "+1.3".
    auto v = std::round (value * 10.0f) / 10.0f;

    if (! std::isfinite (v))    // only the largest floats overflow when scaled; they need no rounding
        v = value;

    const auto sign = v < 0.0f ? Lexameter::minusSign() : (v > 0.0f ? juce::String ("+") : juce::String());
    return sign + juce::String (std::abs ((double) v), 1);
}

juce::String LexameterEditor::formatClockTime (int64_t millisecondsSince1970)
{
    // 24-hour hours and minutes only; the date is dropped.
    return juce::Time (millisecondsSince1970).formatted ("%H:%M");
}

juce::String LexameterEditor::formatLength (float seconds)
{
    if (! std::isfinite (seconds))
        return dashGlyph;

    // Lengths beyond what an int holds are shown as the longest that it does.
    const auto clamped = juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), (double) seconds);
    // Example: 3725.4 s rounds to 3725, which shows as "1:02:05". A value of 59.6 rounds to 60 and
    // shows as "1:00". Negative lengths clamp to "0:00".
    const auto s = juce::roundToInt (clamped);
    const auto hours = s / 3600;
    const auto minutes = s / 60 - hours * 60;
    const auto secs = s % 60;

    if (hours <= 0)
        return juce::String::formatted ("%d:%02d", minutes, secs);

    return juce::String::formatted ("%d:%02d:%02d", hours, minutes, secs);
}

float LexameterEditor::getTextWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    // The line limit is far wider than any text, so nothing is curtailed. The bounding box
    // includes whitespace, so trailing spaces count toward the width.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
