/*
 * Paints the three level cards (average level, peaks, noise floor) side by side in levelCardsArea.
 * paintLevelCards builds one LevelCard per measurement and a CardState from the View. paintCard
 * cuts each card's frame into header, value row, limit line and scale bar, which paintBadge,
 * paintValueRow and paintScaleBar fill. The three LevelScale constants give each bar its dB range,
 * pass band and labelled ticks. mapLevel turns a dB value into an x position clamped to the bar.
 */
#include "LexameterEditor.h"

#include "QnkColours.h"
#include "TextFormat.h"

#include <cmath>

// Fields in order: minDb, maxDb, bandLowDb, bandHighDb, ticks. On this scale the bar runs from −30
// to −12 dB and the band from −23 to −18 dB.
const LexameterEditor::LevelScale LexameterEditor::averageLevelScale { -30.0f, -12.0f, -23.0f, -18.0f, { -30, -23, -18, -12 } };
const LexameterEditor::LevelScale LexameterEditor::peakScale         { -12.0f, 0.0f, -12.0f, -3.0f, { -12, -6, -3, 0 } };
const LexameterEditor::LevelScale LexameterEditor::noiseFloorScale   { -80.0f, -40.0f, -80.0f, -60.0f, { -80, -70, -60, -50, -40 } };

namespace
{
    using Advice = Lexameter::Advice;
    namespace colours = qnk::colours;

    // The bar is drawn as this many segments with 2-pixel gaps; paintScaleBar sizes them so that
    // they span the whole bar width.
    constexpr int numSegments = 32;

    /** x of a level on a bar that starts at x0 and is width wide; levels off the scale sit at its ends. */
    float mapLevel (const LexameterEditor::LevelScale& scale, float decibels, float x0, float width)
    {
        // The fraction is clamped to 0 to 1, so values off the scale sit at an end. Example on the
        // average scale with x0 = 0 and width 300: −23 dB gives (−23 + 30) / 18 ≈ 0.389, which is
        // x ≈ 116.7.
        return x0 + width * juce::jlimit (0.0f, 1.0f, (decibels - scale.minDb) / (scale.maxDb - scale.minDb));
    }

    juce::String tickLabel (int decibels)
    {
        // Negative values use minusSign() rather than a hyphen, so −6 reads as that sign followed
        // by "6"; zero and positive values print as they are.
        return decibels < 0 ? Lexameter::minusSign() + juce::String (-decibels) : juce::String (decibels);
    }

    bool isEdgeTick (const LexameterEditor::LevelScale& scale, int tick)
    {
        // The band's top is always an edge. The band's bottom counts only when it lies above the
        // scale's left end: on the peak and noise scales, bandLowDb equals minDb, so the −12 and
        // −80 ticks stay plain.
        return (float) tick == scale.bandHighDb
            || ((float) tick == scale.bandLowDb && scale.bandLowDb > scale.minDb);
    }

    /** Everything one card needs beyond its description. */
    struct CardState
    {
        bool shown = false;         // there is a result
        bool silentNoise = false;   // the noise floor was hidden by digital silence
        bool valueShown = false;    // the number is drawn and lights the bar
        // The result is the pass still being measured. This dims the lit segments and their glow
        // and turns off the red glow on a failing value.
        bool live = false;
        float opacity = 1.0f;       // of the badge
    };

    void paintBadge (juce::Graphics& g, juce::Rectangle<float> header,
                     const LexameterEditor::LevelCard& card, const CardState& state)
    {
        if (! state.shown)
            return;

        constexpr float badgeHeight = 30.0f;

        // A gated noise floor takes precedence over any pass or fail verdict.
        if (state.silentNoise)
            LexameterEditor::drawPill (g, header, "SEE BELOW", colours::amber, juce::Colour (0xff221703),
                                       state.opacity, badgeHeight);
        // A value that cannot be shown (not a number, or silence) gets no verdict beside it.
        else if (card.measured && state.valueShown)
            LexameterEditor::drawPill (g, header, card.passes ? "PASS" : "FAIL",
                                       card.passes ? colours::green : colours::red,
                                       juce::Colour (card.passes ? 0xff0f1a12 : 0xff1d0f0f),
                                       state.opacity, badgeHeight);
    }

    void paintValueRow (juce::Graphics& g, juce::Rectangle<float> row, const LexameterEditor::LevelCard& card,
                        const CardState& state, const Lexameter::Measurement& measurement, bool peaksPassOnlyJust)
    {
        // The text is the signed number when the value can be shown, "SILENT" for a gated noise
        // floor, and otherwise the placeholder "--.-".
        const auto text = state.valueShown ? LexameterEditor::formatSignedNumber (card.value)
                                           : juce::String (state.silentNoise ? "SILENT" : "--.-");
        const auto valueFont = LexameterEditor::uiFont (state.silentNoise ? 26.0f : 36.0f, tvk::fonts::bold);
        g.setFont (valueFont);

        // The glow appears only on a finished, measured value that fails; a live pass never glows.
        const bool glow = state.valueShown && card.measured && ! card.passes && ! state.live;

        if (glow)
        {
            g.setColour (colours::red.withAlpha ((juce::uint8) 46));

            // Four copies offset 1.5 pixels left, right, up and down in translucent red form a
            // halo behind the main text, which is drawn over them next.
            const juce::Point<float> shifts[] = { { -1.5f, 0.0f }, { 1.5f, 0.0f }, { 0.0f, -1.5f }, { 0.0f, 1.5f } };

            for (auto shift : shifts)
                g.drawText (text, row + shift, juce::Justification::bottomLeft, false);
        }

        g.setColour (glow ? juce::Colour (0xffffd9d9) : state.valueShown ? colours::text : colours::textFaint);
        g.drawText (text, row, juce::Justification::bottomLeft, false);

        if (state.valueShown)
        {
            // "dB" starts 6 pixels after the measured width of the number. Its box is 5 pixels
            // shorter than the row, so with bottom justification it sits above the number's
            // baseline.
            const auto ux = row.getX() + LexameterEditor::getTextWidth (valueFont, text) + 6.0f;
            g.setFont (LexameterEditor::uiFont (14.0f, tvk::fonts::medium));
            g.setColour (colours::textDim);
            g.drawText ("dB", juce::Rectangle<float> (ux, row.getY(), juce::jmax (row.getRight() - ux, 0.0f),
                                                      juce::jmax (row.getHeight() - 5.0f, 0.0f)),
                        juce::Justification::bottomLeft, false);
        }

        // The notes on the right of the row appear only when a result exists.
        if (! state.shown)
            return;

        const auto noteArea = row.withHeight (juce::jmax (row.getHeight() - 6.0f, 0.0f));
        g.setFont (LexameterEditor::uiFont (11.5f, tvk::fonts::regular));

        // The test for −99 treats the −100 "not measured" value as no sound measured, as
        // paintLevelCards does.
        const bool soundMeasured = std::isfinite (measurement.rms) && measurement.rms > -99.0f;

        if (card.scale == &LexameterEditor::peakScale && soundMeasured)
        {
            // A true peak that is not a number has nothing to say.
            if (std::isfinite (measurement.truePeak))
            {
                // The note turns amber when the advice flags that the peaks pass only just.
                g.setColour (peaksPassOnlyJust ? colours::amber : colours::textDim);
                g.drawText ("True peak " + LexameterEditor::formatSignedNumber (measurement.truePeak) + " dB",
                            noteArea, juce::Justification::bottomRight, false);
            }
        }
        else if (state.silentNoise)
        {
            g.setColour (colours::amber);
            g.drawText ("Pauses are silent", noteArea, juce::Justification::bottomRight, false);
        }
    }

    void paintScaleBar (juce::Graphics& g, juce::Rectangle<float> bar, const LexameterEditor::LevelCard& card, const CardState& state)
    {
        const auto& scale = *card.scale;
        const auto x1 = bar.getX();
        const auto iw = bar.getWidth();
        // The 31 gaps of 2 pixels take 62 pixels, so 32 segments of this width end exactly at the
        // bar's right edge. The width is clamped at zero for bars narrower than 62 pixels.
        const auto segmentWidth = juce::jmax ((iw - 62.0f) / (float) numSegments, 0.0f);

        for (int i = 0; i < numSegments; ++i)
        {
            const auto sx = x1 + (float) i * (segmentWidth + 2.0f);
            // v is the dB value at the segment's centre. Example on the average scale: i = 0 gives
            // −30 + 18 × 0.5 / 32 ≈ −29.72.
            const auto v = scale.minDb + (scale.maxDb - scale.minDb) * ((float) i + 0.5f) / (float) numSegments;
            const bool inBand = scale.bandLowDb <= v && v <= scale.bandHighDb;
            // A segment lights when the value reaches its centre, so the lit run grows from the
            // left.
            const bool lit = state.valueShown && card.value >= v;

            juce::Colour colour;

            if (lit)
            {
                // Lit segments are green inside the band, red above it, and a darker green below
                // it.
                colour = inBand ? colours::green : v > scale.bandHighDb ? colours::red : juce::Colour (0xff3a8f63);

                // Only lit segments from the band's bottom upward get the soft glow behind them;
                // it is fainter while live.
                if (v >= scale.bandLowDb)
                {
                    g.setColour (colour.withAlpha (state.live ? 0.12f : 0.22f));
                    g.fillRoundedRectangle (sx - 1.5f, bar.getY() - 1.5f, juce::jmax (segmentWidth + 3.0f, 0.0f),
                                            juce::jmax (bar.getHeight() + 3.0f, 0.0f), 2.0f);
                }

                if (state.live)
                    colour = colour.withMultipliedAlpha (0.75f);
            }
            else
            {
                // Unlit segments stay tinted green inside the band, so the band shows even with no
                // value.
                colour = juce::Colour (inBand ? 0xff1f3a2a : 0xff26282e);
            }

            g.setColour (colour);
            g.fillRoundedRectangle (sx, bar.getY(), segmentWidth, bar.getHeight(), 1.2f);
        }

        const auto bandLeft = mapLevel (scale, scale.bandLowDb, x1, iw);
        const auto bandRight = mapLevel (scale, scale.bandHighDb, x1, iw);
        g.setColour (colours::green.withAlpha ((juce::uint8) 178));
        g.fillRect (juce::Rectangle<float> (bandLeft, bar.getY() - 5.0f, bandRight - bandLeft, 2.0f));

        g.setFont (LexameterEditor::uiFont (10.5f, tvk::fonts::medium));
        const auto labelTop = bar.getBottom() + 5.0f;

        for (auto tick : scale.ticks)
        {
            const auto tx = mapLevel (scale, (float) tick, x1, iw);
            // The tick's x is held at least half a pixel inside each end, so the 1-pixel mark
            // drawn around it stays within the bar.
            const auto cx = tx < x1 + 0.5f ? x1 + 0.5f : juce::jmin (tx, x1 + iw - 0.5f);
            const bool edge = isEdgeTick (scale, tick);

            g.setColour (edge ? colours::green.withAlpha ((juce::uint8) 204) : colours::textDim.withAlpha ((juce::uint8) 178));
            g.fillRect (juce::Rectangle<float> (cx - 0.5f, bar.getBottom() + 1.0f, 1.0f, 3.0f));

            g.setColour (edge ? colours::text : colours::textDim);
            const juce::Rectangle<float> labelRow (x1, labelTop, iw, 13.0f);

            // Labels at either end are justified to the left or right of the bar's width, so they
            // do not spill past it. Labels in between are centred in a 40-pixel box on the tick.
            if (cx <= x1 + 1.0f)
                g.drawText (tickLabel (tick), labelRow, juce::Justification::centredLeft, false);
            else if (cx >= x1 + iw - 1.0f)
                g.drawText (tickLabel (tick), labelRow, juce::Justification::centredRight, false);
            else
                g.drawText (tickLabel (tick), juce::Rectangle<float> (cx - 20.0f, labelTop, 40.0f, 13.0f),
                            juce::Justification::centred, false);
        }
    }

    void paintCard (juce::Graphics& g, juce::Rectangle<float> frame, const LexameterEditor::LevelCard& card,
                    const CardState& state, const Lexameter::Measurement& measurement, bool peaksPassOnlyJust)
    {
        LexameterEditor::drawCard (g, frame, colours::panel);

        // The content is inset 16 pixels at the sides and 10 at top and bottom. The rows below
        // take 32 + 1 + 38 + 3 + 15 + 9 + 12 = 110 pixels from the top.
        auto inner = juce::Rectangle<float> (frame.getX() + 16.0f, frame.getY() + 10.0f,
                                             juce::jmax (frame.getWidth() - 32.0f, 0.0f),
                                             juce::jmax (frame.getHeight() - 20.0f, 0.0f));
        const auto header = inner.removeFromTop (32.0f);
        inner.removeFromTop (1.0f);
        const auto valueRow = inner.removeFromTop (38.0f);
        inner.removeFromTop (3.0f);
        const auto limitRow = inner.removeFromTop (15.0f);
        inner.removeFromTop (9.0f);
        const auto bar = inner.removeFromTop (12.0f);

        paintBadge (g, header, card, state);
        LexameterEditor::drawChip (g, header, card.title, Lexameter::colours::teal);
        paintValueRow (g, valueRow, card, state, measurement, peaksPassOnlyJust);

        g.setFont (LexameterEditor::uiFont (11.5f, tvk::fonts::regular));
        g.setColour (colours::textDim);
        // A limit line too long for its row is shortened with an ellipsis.
        g.drawText (card.limitLine, limitRow, juce::Justification::centredLeft, true);

        paintScaleBar (g, bar, card, state);
    }
}

void LexameterEditor::paintLevelCards (juce::Graphics& g, const View& view, const Lexameter::Advice& advice)
{
    const auto& m = view.current.measurement;
    const auto separator = middleDotSeparator;
    const auto minus = Lexameter::minusSign();

    // The order matters: index 2 must be the noise floor, because only that card can be marked
    // silent in the loop below.
    const LevelCard cards[] = {
        { "AVERAGE LEVEL", "RMS" + separator + "ACX: " + minus + "23 to " + minus + "18 dB", m.rms, &averageLevelScale,
          advice.checks[Advice::levelMeasured], advice.checks[Advice::levelPasses] },
        { "PEAKS", "Loudest sample" + separator + "ACX: " + minus + "3 dB or lower", m.peak, &peakScale,
          advice.checks[Advice::peakMeasured], advice.checks[Advice::peakPasses] },
        { "NOISE FLOOR", "Room tone" + separator + "ACX: " + minus + "60 dB or lower", m.noise, &noiseFloorScale,
          advice.checks[Advice::noiseMeasured], advice.checks[Advice::noisePasses] },
    };

    const auto area = levelCardsArea.toFloat();
    // Three cards share the width less two 12-pixel gaps. Example: an area 900 wide gives (900 −
    // 24) / 3 = 292 per card.
    const auto cardWidth = (area.getWidth() - 24.0f) / 3.0f;
    const bool shown = m.kind != Lexameter::Measurement::none;
    // A level that is not a number (a damaged saved state) reads as nothing measured.
    const bool soundMeasured = std::isfinite (m.rms) && m.rms > -99.0f;

    for (int i = 0; i < 3; ++i)
    {
        const auto& card = cards[i];

        CardState state;
        state.shown = shown;
        state.silentNoise = i == 2 && m.noiseGated;
        // A value is shown only when there is a result, the noise is not gated, some sound was
        // measured and the card's own value is a finite number.
        state.valueShown = shown && ! state.silentNoise && soundMeasured && std::isfinite (card.value);
        state.live = view.live;
        // The badge is drawn at 0.55 opacity while the pass is live.
        state.opacity = view.live ? 0.55f : 1.0f;

        const juce::Rectangle<float> frame (area.getX() + (float) i * (cardWidth + 12.0f), area.getY(),
                                            juce::jmax (cardWidth, 0.0f), area.getHeight());
        paintCard (g, frame, card, state, m, advice.checks[Advice::peaksPassOnlyJust]);
    }
}
