/*
 * Draws a two-channel level meter on a card: a title chip, two bars of 60 one-dB segments lit by
 * RMS, a peak tick on each bar, a dB scale with two marked bands, and held-peak numbers over a
 * label. paint works out the whole layout from the component's current size on every call and
 * stores meterBounds and readoutBounds as it goes. mouseUp hit-tests against the stored
 * readoutBounds, so a click only reaches onClick after at least one paint. Everything drawn comes
 * from the readings field, which paint reads but never changes.
 */
#include "OutputMeter.h"

#include "QnkColours.h"
#include "TextFormat.h"

#include <cmath>

namespace
{
    constexpr int segmentCount = 60;        // one per dB from −60 to 0
    constexpr float segmentGap = 1.2f;      // px between segments
    constexpr float barWidth = 16.0f;

    // Picks a segment's colour from the dB at its centre. Above −3 is the clip zone, −23 to −18
    // inclusive is the target band, and the rest splits into an upper and a lower lit shade. Unlit
    // segments use dim shades, and one dim shade covers everything outside the two bands. For
    // example, a lit centre of −20.5 is green and a lit centre of −10.5 takes the upper shade.
    juce::Colour segmentColour (float centreDb, bool lit)
    {
        const auto inRange = centreDb >= -23.0f && centreDb <= -18.0f;

        if (lit)
        {
            if (centreDb > -3.0f)   return qnk::colours::red;
            if (inRange)            return qnk::colours::green;
            if (centreDb > -18.0f)  return juce::Colour (0xffa3e635);
            return juce::Colour (0xff3a8f63);
        }

        if (centreDb > -3.0f)   return juce::Colour (0xff3a2226);
        if (inRange)            return juce::Colour (0xff1f3a2a);
        return juce::Colour (0xff26282e);
    }

    // Segments lit by an RMS reading; an unreadable reading lights none.
    int litSegments (const Lexameter::MeterReadings& readings, int channel)
    {
        const auto rms = readings.rmsDb[channel];

        if (! readings.active || ! std::isfinite (rms))
            return 0;

        // Shifts the reading up by 60 so that −60 dB lights 0 segments and 0 dB lights 60, then
        // rounds. For example, −20.4 dB gives 39.6, which rounds to 40, lighting segments 0 to 39,
        // whose centres reach −20.5. The inner clamp to [−1, 61] keeps huge values inside int
        // range before rounding, and the outer clamp then holds the count to 0 to 60.
        return juce::jlimit (0, segmentCount, juce::roundToInt (juce::jlimit (-1.0f, 61.0f, rms + 60.0f)));
    }
}

LexameterEditor::OutputMeter::OutputMeter() = default;
LexameterEditor::OutputMeter::~OutputMeter() = default;

void LexameterEditor::OutputMeter::mouseUp (const juce::MouseEvent& e)
{
    // readoutBounds stays empty until the first paint, so earlier clicks do nothing. onClick may
    // also be unset.
    if (readoutBounds.contains (e.position) && onClick != nullptr)
        onClick();
}

void LexameterEditor::OutputMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    drawCard (g, { 0.0f, 0.0f, w, h }, qnk::colours::panel);

    // The inner width leaves 8 px at each side. r is the height left after 10 px top and bottom,
    // and each later band is taken from r with jmin so that r never goes negative.
    const auto iw = juce::jmax (0.0f, w - 16.0f);
    auto r = juce::jmax (0.0f, h - 20.0f);

    // Chip row, centred over the inner width.
    const auto c = juce::jmin (r, 26.0f);
    r -= c;
    const auto chipFont = uiFont (12.0f, tvk::fonts::semiBold).withExtraKerningFactor (0.1f);
    const auto cw = getTextWidth (chipFont, "OUTPUT") + 28.0f;
    // When the chip row is shorter than 26 px, (c − 26) / 2 moves the 26 px chip up by half the
    // shortfall, so it stays centred on the row.
    drawChip (g, { (iw - cw) * 0.5f + 8.0f, (c - 26.0f) * 0.5f + 10.0f, cw, 26.0f }, "OUTPUT", Lexameter::colours::teal);

    const auto gap = juce::jmin (r, 10.0f);
    r -= gap;
    const auto y0 = 10.0f + c + gap;

    const auto rh = juce::jmin (r, 28.0f);
    const auto readoutTop = y0 + r - rh;
    // The readout takes up to 28 px at the bottom and the bars get the rest. For example, with h =
    // 300: r = 280, minus a 26 px chip row and a 10 px gap leaves 244; rh = 28, so barH = 216, y0
    // = 46 and yb = readoutTop = 262.
    const auto barH = r - rh;
    meterBounds = { 8.0f, y0, iw, barH };
    const auto yb = y0 + barH;

    // Maps dB linearly onto the bar, with −60 at the bottom (yb) and 0 at the top (y0), clamped to
    // those ends. With barH = 216, −18 dB lands at 262 − 216 × 0.7 = 110.8.
    const auto levelY = [yb, barH] (float db)
    {
        return yb - barH * juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
    };

    // The ACX level range and the clipping zone beside the bars.
    g.setColour (qnk::colours::green.withAlpha ((juce::uint8) 0xcc));
    // The band marks are 3 px strips at x = 8, just left of the bars, which start at x = 16. Each
    // strip's height is the y of the lower dB minus the y of the higher one, which is positive
    // because lower levels sit further down.
    g.fillRoundedRectangle (8.0f, levelY (-18.0f), 3.0f, levelY (-23.0f) - levelY (-18.0f), 1.0f);
    g.setColour (qnk::colours::red.withAlpha ((juce::uint8) 0xcc));
    g.fillRoundedRectangle (8.0f, levelY (0.0f), 3.0f, levelY (-3.0f) - levelY (0.0f), 1.0f);

    g.setFont (uiFont (9.5f, tvk::fonts::medium));

    // Each label is right-aligned in a 22 px cell at the meter's right edge and vertically centred
    // on its level. Its colour matches the band the level belongs to.
    for (const auto level : { 0, -3, -12, -18, -23, -40, -60 })
    {
        g.setColour (level == -3                  ? qnk::colours::red
                     : level == -18 || level == -23 ? qnk::colours::green
                                                    : qnk::colours::textFaint);
        // 0 is written without a sign. Other levels are written as the minus sign followed by
        // their absolute value.
        const auto text = level == 0 ? juce::String ("0") : Lexameter::minusSign() + juce::String (-level);
        g.drawText (text, juce::Rectangle<float> (meterBounds.getRight() - 22.0f, levelY ((float) level) - 5.0f, 22.0f, 10.0f),
                    juce::Justification::centredRight, false);
    }

    // Below this height the segments have no room; the bars are left out rather than drawn inverted.
    const auto sh = (barH - segmentGap * (segmentCount - 1)) / segmentCount;
    // Each segment's height is what remains of barH after 59 gaps, divided by 60. For example,
    // barH = 216 gives (216 − 70.8) / 60 = 2.42 px, and a pitch of 3.62 px.
    const auto pitch = sh + segmentGap;

    for (int channel = 0; channel < 2; ++channel)
    {
        // The left bar starts at x = 16 and the right bar at x = 36. With 16 px bars this leaves 4
        // px between them.
        const auto x = 16.0f + 20.0f * (float) channel;

        if (sh > 0.0f)
        {
            const auto lit = litSegments (readings, channel);

            for (int j = 0; j < segmentCount; ++j)
            {
                // Segment j is centred on j + 0.5 − 60 dB, so segment 0 is centred on −59.5 and
                // segment 59 on −0.5.
                g.setColour (segmentColour ((float) j + 0.5f - 60.0f, j < lit));
                // Segment 0's bottom sits exactly on yb. Segment 59's top works out to yb − (60 ×
                // sh + 59 × gap) = y0, so the 60 segments fill barH exactly.
                g.fillRoundedRectangle (x, yb - (float) (j + 1) * pitch + segmentGap, barWidth, sh, 1.0f);
            }
        }

        const auto peak = readings.peakDb[channel];

        // The tick is drawn only above −60, and it is drawn even when the segments were skipped
        // because there was no room for them.
        if (readings.active && std::isfinite (peak) && peak > -60.0f)
        {
            g.setColour (qnk::colours::text.withAlpha ((juce::uint8) 0xd9));
            g.fillRect (x, levelY (peak) - 1.0f, barWidth, 2.0f);
        }
    }

    // Held peaks in numbers, left and right, over their label.
    const auto nh = juce::jmin (rh, 14.0f);
    // The two readout cells split the inner width; the right cell takes whatever the left half
    // leaves.
    const auto leftWidth = iw * 0.5f;
    g.setFont (tvk::fonts::monoFont (10.0f));

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto v = readings.holdDb[channel];
        const juce::Rectangle<float> cell (channel == 0 ? 8.0f : 8.0f + leftWidth, readoutTop,
                                           channel == 0 ? leftWidth : iw - leftWidth, nh);

        // A hold at or below −99, or one that isn't finite, shows as a faint "--".
        if (std::isfinite (v) && v > -99.0f)
        {
            // The colour test uses the value rounded to a tenth, so the colour agrees with the
            // digits shown. For example, −2.96 rounds to −3.0, which is not above −3, so it stays
            // in the normal text colour.
            g.setColour (Lexameter::roundToTenth (v) > -3.0f ? qnk::colours::red : qnk::colours::text);
            // Only the text before the first space of the formatted value is drawn; everything
            // from that space on is dropped.
            g.drawText (Lexameter::formatSignedDb (v).upToFirstOccurrenceOf (" ", false, false), cell,
                        juce::Justification::centred, false);
        }
        else
        {
            g.setColour (qnk::colours::textFaint);
            g.drawText ("--", cell, juce::Justification::centred, false);
        }
    }

    g.setColour (qnk::colours::textFaint);
    g.setFont (uiFont (8.0f, tvk::fonts::medium).withExtraKerningFactor (0.12f));
    g.drawText ("L   PEAK   R", juce::Rectangle<float> (8.0f, readoutTop + nh, iw, rh - nh),
                juce::Justification::centred, false);

    // The click target is a 28 px strip centred on the line between the numbers and the label,
    // across the full inner width. It is not clipped to the readout band.
    readoutBounds = { 8.0f, readoutTop + nh - 14.0f, iw, 28.0f };
}
