/*
 * Paints the room-tone card: a chip, then three columns that judge the start, the end and the gaps
 * of the current measurement. paintRoomToneCard turns the measurement and the advice's check flags
 * into one Column each, holding the value text, a status and a hint. paintRoomToneRow then draws
 * each column as a status glyph beside a label, a hint and the value. Start and end are judged
 * only on the export tab; elsewhere, or before anything has been measured, those columns show a
 * dash and a hint.
 */
#include "LexameterEditor.h"

#include "QnkColours.h"
#include "TextFormat.h"

#include <cmath>

namespace
{
    using Advice = Lexameter::Advice;
    namespace colours = qnk::colours;

    // The numeric values matter: a status travels to paintRoomToneRow as an int and is switched on
    // there.
    enum Status { passes = 0, fails = 1, warning = 2, notMeasured = 3 };

    struct Column
    {
        // An empty value is drawn as "--".
        juce::String value;         // empty when nothing is known
        int status = notMeasured;
        juce::String hint;
    };

    constexpr const char* startHint = "0.5 to 1 s";
    constexpr const char* endHint = "5 s at most";

    /** One end's room tone: judged by the advice, written as "2.3 s" or "0.4 s silence". */
    Column judgeEnd (const Advice& advice, int measuredIndex, int shortIndex, float seconds, bool silent,
                     const char* hint)
    {
        // Seconds that are not a finite number (a damaged saved state) read as not measured.
        if (! advice.checks[(size_t) measuredIndex] || ! std::isfinite (seconds))
            return { {}, notMeasured, hint };

        // Reads the flag one past measuredIndex as this end's pass check. When that flag is clear
        // the end fails; otherwise a set short flag turns the result into a warning, and only with
        // both in order does it pass.
        const int status = ! advice.checks[(size_t) measuredIndex + 1] ? fails
                         : advice.checks[(size_t) shortIndex] ? warning
                         : passes;

        return { Lexameter::formatSeconds (seconds) + (silent ? " silence" : ""), status, hint };
    }
}

void LexameterEditor::paintRoomToneCard (juce::Graphics& g, const View& view, const Lexameter::Advice& advice)
{
    const auto area = roomToneArea.toFloat();
    drawCard (g, area, colours::panel);

    // 16 px of padding on each side, with the inner width never negative.
    const juce::Rectangle<float> inner (area.getX() + 16.0f, area.getY(),
                                        juce::jmax (area.getWidth() - 32.0f, 0.0f), area.getHeight());
    // The chip takes at most 132 px, and the three columns split the rest equally.
    const auto chipWidth = juce::jmin (inner.getWidth(), 132.0f);
    drawChip (g, inner.withWidth (chipWidth), "ROOM TONE", Lexameter::colours::teal);

    const auto columns = inner.withTrimmedLeft (chipWidth);
    const auto columnWidth = columns.getWidth() / 3.0f;

    const auto& m = view.current.measurement;
    const bool shown = m.kind != Lexameter::Measurement::none;
    const bool exportShown = shown && view.exportTab;
    // Once any measurement exists, an unjudged column says "export to check" instead of its usual
    // hint.
    const auto unjudged = [shown] (const char* hint) { return Column { {}, notMeasured, shown ? "export to check" : hint }; };

    const auto start = exportShown ? judgeEnd (advice, Advice::startRoomToneMeasured, Advice::startRoomToneShort,
                                               m.head, m.headSilent, startHint)
                                   : unjudged (startHint);

    // The end of a pass is known only once it has finished.
    const auto end = ! exportShown ? unjudged (endHint)
                   : view.live     ? Column { {}, notMeasured, "at the end" }
                   : judgeEnd (advice, Advice::endRoomToneMeasured, Advice::endRoomToneShort, m.tail, m.tailSilent, endHint);

    Column gaps { {}, notMeasured, "room tone, not silence" };

    // Gaps are judged whenever a finite RMS above −99 was measured, on either tab. If the edit
    // flag is set but gapSilence is not finite, the column stays not measured.
    if (shown && std::isfinite (m.rms) && m.rms > -99.0f)
    {
        if (! advice.checks[Advice::soundsEdited])
        {
            gaps.status = passes;
            gaps.value = "room tone";
        }
        else if (std::isfinite (m.gapSilence))
        {
            gaps.status = warning;
            // For example, 0.12 s of gap silence gives the formatted seconds plus " silent", while
            // 0.03 s gives just "silent".
            gaps.value = m.gapSilence >= 0.05f ? Lexameter::formatSeconds (m.gapSilence) + " silent" : "silent";
        }
    }

    paintRoomToneRow (g, columns, columnWidth, 0, "Start", start.value, start.status, start.hint);
    paintRoomToneRow (g, columns, columnWidth, 1, "End", end.value, end.status, end.hint);
    paintRoomToneRow (g, columns, columnWidth, 2, "Gaps", gaps.value, gaps.status, gaps.hint);
}

void LexameterEditor::paintRoomToneRow (juce::Graphics& g, juce::Rectangle<float> area, float columnWidth,
                                        int column, const juce::String& label, const juce::String& value,
                                        int status, const juce::String& hint)
{
    const auto colW = juce::jmax (columnWidth, 0.0f);
    const auto cx = area.getX() + (float) column * colW;
    const auto glyphWidth = juce::jmin (colW, 26.0f);
    // The glyph is always a 26 px square centred in its slot. When the column is narrower than 26
    // px it shifts left by half the shortfall: with colW = 20 it starts at cx − 3.
    const juce::Rectangle<float> glyphArea (cx + (glyphWidth - 26.0f) / 2.0f, area.getY() + (area.getHeight() - 26.0f) / 2.0f,
                                            26.0f, 26.0f);

    // A status outside the four known values draws no glyph.
    switch (status)
    {
        case passes:      drawStatusGlyph (g, glyphArea, tickGlyph, colours::green, juce::Colour (0xff0f1a12)); break;
        case fails:       drawStatusGlyph (g, glyphArea, crossGlyph, colours::red, juce::Colour (0xff1d0f0f)); break;
        case warning:     drawStatusGlyph (g, glyphArea, "!", colours::amber, juce::Colour (0xff221703)); break;
        case notMeasured: drawStatusGlyph (g, glyphArea, dashGlyph, colours::well, colours::textFaint); break;
        default:          break;
    }

    const auto rest = colW - glyphWidth;
    const auto tx = cx + glyphWidth + juce::jmin (rest, 10.0f);
    // The text starts after the glyph plus a gap of up to 10 px. For example, colW = 150 gives
    // rest = 124, tx = cx + 36 and rw = 114.
    const auto rw = rest - juce::jmin (rest, 10.0f);
    // The top half holds the label and hint, bottom-aligned. The bottom half holds the value,
    // top-aligned 1 px below the middle.
    const auto upperHeight = area.getHeight() / 2.0f;
    const auto lineHeight = juce::jmax (upperHeight - 2.0f, 0.0f);

    const auto labelFont = uiFont (11.5f, tvk::fonts::semiBold);
    g.setFont (labelFont);
    g.setColour (colours::textDim);
    g.drawText (label, juce::Rectangle<float> (tx, area.getY(), rw, lineHeight), juce::Justification::bottomLeft, false);

    // The hint starts 8 px after the label's measured width, and its width is clamped so it never
    // runs past the column's text area.
    const auto hx = tx + getTextWidth (labelFont, label) + 8.0f;
    g.setFont (uiFont (11.5f, tvk::fonts::regular));
    g.setColour (colours::textFaint);
    g.drawText (hint, juce::Rectangle<float> (hx, area.getY(), juce::jmax (tx + rw - hx, 0.0f), lineHeight),
                juce::Justification::bottomLeft, false);

    g.setFont (uiFont (14.0f, tvk::fonts::bold));
    g.setColour (value.isEmpty() ? colours::textFaint : colours::text);
    g.drawText (value.isEmpty() ? juce::String ("--") : value,
                juce::Rectangle<float> (tx, area.getY() + upperHeight + 1.0f, rw,
                                        juce::jmax (area.getHeight() - upperHeight - 1.0f, 0.0f)),
                juce::Justification::topLeft, false);
}
