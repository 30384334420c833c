/*
 * Chooses the advice column's texts from the view state and the advice, paints the card, the title
 * chip and an optional line about the previous pass, and then fills the AdviceList that sits in
 * the scrolling viewport. chooseTexts picks the title, heading and footer; verdictLine supplies
 * the heading only when nothing is left to fix and every check passes. Rebuilding the list is
 * gated by a signature string of everything it would show. The list's fields must all be set
 * before list.layout, which measures them, and the viewport then returns to the top.
 */
#include "LexameterEditor.h"

#include "AdviceList.h"
#include "QnkColours.h"

#include <algorithm>
#include <cmath>

namespace
{
    using Advice = Lexameter::Advice;
    namespace colours = qnk::colours;

    /** Every text of the column for one paint. */
    struct ColumnTexts
    {
        // title goes on the chip, heading above the items, footer below them; heading stays empty
        // except for the pass verdict.
        juce::String title, heading, footer;
        bool prominent = false;             // the footer explains rather than closes
    };

    // The wording depends on the mode: in Files mode only an MP3 gets the full "Ready" line, and
    // otherwise only the export tab gets it.
    juce::String verdictLine (const LexameterEditor::View& view)
    {
        if (view.filesMode)
            return view.fileInfo.type == Lexameter::FileInfo::mp3 ? "Ready for ACX: this file meets every audio requirement."
                                                                  : "Level, peaks and noise pass. Check the MP3 too.";

        return view.exportTab ? "Ready for ACX: this chapter meets every audio requirement."
                              : "Level, peaks and noise pass for what you played.";
    }

    // The cases are tried in order. With no measurement, a non-Files view always gets the how-to
    // text first, then an empty file list, then a read error, then progress. A live pass comes
    // next, and only then the advice itself.
    ColumnTexts chooseTexts (const LexameterEditor::View& view, const Advice& advice)
    {
        if (view.current.measurement.kind == Lexameter::Measurement::none)
        {
            if (! view.filesMode)
                return { "HOW TO USE IT", {}, "Put it last on your output and bounce a chapter (offline is fine). "
                                              "The result appears here when it finishes. Or press play for a quick look.", true };

            if (view.fileCount == 0)
                return { "CHECK FILES", {}, "Each file is checked like an export, plus what only a file can show: "
                                            "an MP3's bit rate, CBR and sample rate. Or click Add files.", true };

            if (view.error.isNotEmpty())
                return { "CAN'T READ IT", {}, view.error + " Lexameter reads WAV, MP3, AIFF and FLAC files.", true };

            // A damaged progress reads as a fraction: not a number as none, anything else within 0 to 1.
            const auto progress = std::isnan (view.progress) ? 0.0f : juce::jlimit (0.0f, 1.0f, view.progress);
            // Example: a progress of 0.456 gives roundToInt (45.6) = 46, so the footer reads
            // "Checking name: 46%.".
            return { "CHECKING", {}, "Checking " + view.fileName + ": " + juce::String (juce::roundToInt (progress * 100.0f)) + "%.", true };
        }

        // Reached only once a measurement exists; a live pass that has measured nothing yet takes
        // the branch above.
        if (view.live)
            return { "MEASURING", {}, view.exportTab ? "Results appear when the export finishes." : "Results appear when you stop.", true };

        const bool anyFix = std::any_of (advice.items.begin(), advice.items.end(),
                                         [] (const Advice::Item& item) { return item.severity == Advice::toFix; });

        ColumnTexts texts { anyFix ? "WHAT TO FIX, IN ORDER" : "VERDICT", {}, advice.summary, false };

        // Note items do not block the verdict heading; it needs no fix, a measured level and zero
        // failed checks.
        if (! anyFix && advice.checks[Advice::levelMeasured] && advice.countFailedChecks() == 0)
            texts.heading = verdictLine (view);

        return texts;
    }
}

void LexameterEditor::paintAdviceColumn (juce::Graphics& g, const View& view, const Lexameter::Advice& advice,
                                         const juce::String& previousLine)
{
    const auto area = adviceArea.toFloat();
    drawCard (g, area, colours::well);

    // 18 px of padding sit on each side and 16 px above and below. The chip row is at most 26 px
    // tall, and both sizes clamp at zero for a tiny area.
    const auto innerWidth = juce::jmax (area.getWidth() - 36.0f, 0.0f);
    const auto innerHeight = juce::jmax (area.getHeight() - 32.0f, 0.0f);
    const juce::Rectangle<float> chipRow (area.getX() + 18.0f, area.getY() + 16.0f, innerWidth, juce::jmin (innerHeight, 26.0f));

    auto texts = chooseTexts (view, advice);

    // A previous line replaces the title chosen above with one naming the kind of pass it came
    // from.
    if (previousLine.isNotEmpty())
        texts.title = view.exportTab ? "FROM THE LAST EXPORT" : "FROM THE LAST PLAYBACK";

    drawChip (g, chipRow, texts.title, view.live ? colours::amber : Lexameter::colours::teal);

    if (previousLine.isNotEmpty())
    {
        // lx starts 14 px past the chip. Example: a row at x 18 with width 400 ends at 418, and a
        // 120 px chip gives lx = 152 and lw = 418 − 152 − 150 = 116.
        const auto chipWidth = getTextWidth (uiFont (12.0f, tvk::fonts::semiBold).withExtraKerningFactor (0.1f), texts.title) + 28.0f;
        const auto lx = chipRow.getX() + chipWidth + 14.0f;
        // The right end of the row stays free for the R-88 switch.
        const auto lw = juce::jmax (juce::jmax (chipRow.getRight() - lx, 0.0f) - 150.0f, 0.0f);

        g.setFont (uiFont (12.0f, tvk::fonts::medium));
        g.setColour (colours::amber);
        g.drawText (previousLine, juce::Rectangle<float> (lx, chipRow.getY(), lw, chipRow.getHeight()),
                    juce::Justification::centredLeft, true);
    }

    const bool showItems = view.current.measurement.kind != Lexameter::Measurement::none && ! view.live;

    // The signature holds every text and flag the list shows, plus the items only when they are
    // shown. Equal signatures skip layout, so repaints keep the user's scroll position.
    auto signature = texts.title + "|" + texts.heading + "|" + texts.footer + "|"
                   + (showR88 ? "1" : "0") + (texts.prominent ? "1" : "0");

    if (showItems)
        for (const auto& item : advice.items)
            signature << "|" << item.severity << item.title << item.lines.joinIntoString ("~")
                      << item.r88Lines.joinIntoString ("~");

    // With no list nothing is stored, so a later paint that has a list still builds it.
    if (adviceList == nullptr || signature == adviceSignature)
        return;

    adviceSignature = signature;

    auto& list = *adviceList;
    list.heading = texts.heading;
    list.headingColour = view.exportTab ? colours::green : colours::text;
    list.footer = texts.footer;
    list.footerProminent = texts.prominent;
    list.items.clear();

    if (showItems)
    {
        // Only fixes are numbered: items toFix, note, toFix get 1, 0, 2.
        int fixNumber = 0;

        for (const auto& item : advice.items)
        {
            AdviceList::Item shown;
            shown.severity = item.severity;
            shown.title = item.title;
            shown.number = item.severity == Advice::toFix ? ++fixNumber : 0;
            // R-88 wording is used only when showR88 is on and the item has R-88 lines; otherwise
            // the plain lines are shown.
            shown.r88 = showR88 && ! item.r88Lines.isEmpty();
            shown.lines = shown.r88 ? item.r88Lines : item.lines;
            list.items.push_back (std::move (shown));
        }
    }

    // 14 px stay free for the scroll bar; a viewport narrower than that lays out at no width.
    list.layout (juce::jmax (adviceViewportBounds.getWidth() - 14, 0));
    adviceViewport.setViewPosition (0, 0);
}
