/*
 * Paints the export-settings overlay: a fixed box listing what each exported file must be, each
 * item with a status glyph and wrapped text, and a footer. getRequirements builds the list from
 * measurement and the optional fileInfo. A status of 0 means not checked and draws a small faint
 * bar, 1 means met and draws a green tick, and 2 means action needed and draws an amber "!". paint
 * lays each item out with a TextLayout at a fixed width and stacks the items down a column with a
 * fixed bottom. The footer sits bottom-aligned in whatever space is left. Its wording depends on
 * whether a file was read and on isStandalone.
 */
#include "ExportPanel.h"
#include "OverlayBox.h"

#include "QnkColours.h"
#include "QnkFonts.h"
#include "TextFormat.h"

#include <cmath>

namespace
{
constexpr float boxWidth = 620.0f, boxHeight = 450.0f;
constexpr float contentWidth = 556.0f;
constexpr float textWidth = 524.0f;         // the requirement texts, right of their glyphs
}

LexameterEditor::ExportPanel::ExportPanel() = default;

LexameterEditor::ExportPanel::~ExportPanel()
{
    fileInfo.reset();
    onClose = nullptr;
}

void LexameterEditor::ExportPanel::mouseUp (const juce::MouseEvent&)
{
    // The callback may delete the panel: call a copy and touch nothing afterwards.
    if (auto callback = onClose)
        callback();
}

std::vector<LexameterEditor::ExportPanel::Requirement> LexameterEditor::ExportPanel::getRequirements() const
{
    const auto& m = measurement;
    const bool hasFile = fileInfo.has_value();
    std::vector<Requirement> list;

    {
        // Without a file, this row only gives advice and stays unchecked. With a file, it is met
        // only for an MP3 at a constant bit rate whose minimum is at least 192 kbps. For example,
        // a constant 128 kbps MP3 gets status 2, and any non-MP3 gets status 2 plus a prompt to
        // make the MP3 from it.
        Requirement r { "MP3, 192 kbps or higher, at a constant bit rate (CBR), not variable (VBR)", {}, 0 };

        if (! hasFile)
        {
            r.detail = "Most DAWs export WAV; if yours can't make MP3s, convert the WAV with an MP3 encoder.";
        }
        else
        {
            const bool isMp3 = fileInfo->type == Lexameter::FileInfo::mp3;
            r.status = isMp3 && fileInfo->cbr && fileInfo->kbpsMin >= 192 ? 1 : 2;
            r.detail = "This file: " + fileInfo->getDescription() + "." + (isMp3 ? "" : " Make the MP3 from it.");
        }

        list.push_back (r);
    }

    {
        Requirement r { "44.1 kHz", {}, 0 };

        // The rate is judged only when it is finite and positive. A tolerance of 1 Hz lets 44100.5
        // pass, while 48000 gets status 2 with the formatted rate.
        if (std::isfinite (m.sampleRate) && m.sampleRate > 0.0f)
        {
            const juce::String lead = hasFile ? "This file is " : "This project runs at ";

            if (std::abs (m.sampleRate - 44100.0f) <= 1.0f)
                r = { r.title, lead + "44.1 kHz.", 1 };
            else
                r = { r.title, lead + Lexameter::formatKilohertz (m.sampleRate) + ": choose 44.1 kHz when you export.", 2 };
        }

        list.push_back (r);
    }

    {
        Requirement r { "All mono or all stereo, the same for every file in the book", {}, 0 };

        // This row is never marked as needing action: any known channel count marks it met, and
        // the text then tells mono, identical left and right channels, and true stereo apart. A
        // channel count of 0 leaves it unchecked.
        if (m.channels > 0)
        {
            r.status = 1;
            r.detail = m.channels == 1 ? "This chapter is mono."
                     : m.sameChannels ? "This chapter is mono in a stereo channel (left and right are identical). "
                                        "Export mono or stereo, as long as every chapter matches."
                                      : "This chapter is stereo: export every chapter as stereo.";
        }

        list.push_back (r);
    }

    {
        Requirement r { "One chapter or section per file, 120 minutes at most", {}, 0 };

        // Length is judged only for an exported measurement whose channel count is known.
        if (m.channels > 0 && m.kind == Lexameter::Measurement::exported)
        {
            // Whole minutes; a length that is not a number reads as the shortest.
            const double seconds = std::isfinite (m.seconds) ? (double) m.seconds : 0.0;
            const bool tooLong = seconds > 7200.0;
            // Rounded to whole minutes, at least 1, and clamped before rounding to keep the value
            // inside int range. For example, 29 s reads "1 minute.", and 7250 s gives 120.8, which
            // rounds to 121 minutes and is marked too long.
            const int minutes = std::max (1, juce::roundToInt (juce::jlimit (0.0, 1.0e9, seconds / 60.0)));

            r.status = tooLong ? 2 : 1;
            r.detail = juce::String (hasFile ? "This file is " : "This export is ") + juce::String (minutes)
                     + (minutes == 1 ? " minute." : " minutes.") + (tooLong ? " Split it into two files." : "");
        }

        list.push_back (r);
    }

    // The remaining items are fixed text, always unchecked.
    list.push_back ({ "Room tone: 0.5 to 1 s at the start, 1 to 5 s at the end",
                      "Measured on every export: see ROOM TONE in the window.", 0 });
    list.push_back ({ "Each file named with its section header, such as \"Chapter 1\", in plain letters and numbers", {}, 0 });
    list.push_back ({ "The book also needs opening and closing credits, and a retail sample of 5 minutes or less", {}, 0 });

    return list;
}

juce::String LexameterEditor::ExportPanel::getFooter() const
{
    if (fileInfo.has_value())
        return "From ACX's audio submission requirements (updated April 2026). Checked from the file itself.";

    if (isStandalone)
        return "From ACX's audio submission requirements (updated April 2026). "
               "Drop a finished file on the window to check it against these.";

    return "From ACX's audio submission requirements (April 2026). The plugin hears your project, not the file "
           "your DAW writes: drop the finished file on the window to check its format.";
}

void LexameterEditor::ExportPanel::paint (juce::Graphics& g)
{
    const auto box = Lexameter::overlay::drawDimmedBackdropAndBox (g, getLocalBounds(), boxWidth, boxHeight);
    const float x0 = box.getX(), y0 = box.getY();

    // Content starts 32 px in from the box's left edge and 26 px down from its top.
    const float x = x0 + 32.0f, y = y0 + 26.0f;

    Lexameter::overlay::drawTitle (g, { x, y, contentWidth, 28.0f }, 18.0f, "EXPORT", "SETTINGS FOR ACX");

    g.setColour (Lexameter::colours::teal);
    g.setFont (uiFont (13.0f, tvk::fonts::semiBold));
    g.drawText ("What each file must be", juce::Rectangle<float> (x, y0 + 54.0f, contentWidth, 20.0f),
                juce::Justification::centredLeft, false);

    // The requirement column spans from 84 px to 424 px below the box's top, 340 px in all.
    const float columnBottom = y0 + 424.0f;
    juce::Rectangle<float> column (x, y0 + 84.0f, contentWidth, columnBottom - (y0 + 84.0f));

    for (const auto& requirement : getRequirements())
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::left);
        text.setWordWrap (juce::AttributedString::byWord);
        text.setLineSpacing (3.0f);
        text.append (requirement.title + ".", uiFont (13.0f, tvk::fonts::semiBold), qnk::colours::text);

        if (requirement.detail.isNotEmpty())
            text.append ("\n" + requirement.detail, uiFont (12.0f, tvk::fonts::regular),
                         requirement.status == 2 ? qnk::colours::amber
                         : requirement.status == 1 ? qnk::colours::green : qnk::colours::textDim);

        juce::TextLayout layout;
        // The height limit is effectively unbounded, so the layout takes the text's natural
        // wrapped height.
        layout.createLayout (text, textWidth, 10000000.0f);

        // A row is at least 20 px high so the glyph fits, and never more than the column has left.
        // For example, a 36 px two-line text gets a 36 px row.
        const float h = std::min (column.getHeight(), std::max (layout.getHeight(), 20.0f));
        const auto row = column.removeFromTop (h);
        const float gh = std::min (h, 20.0f);
        const float top = row.getY();

        // Unchecked items get no glyph text, just an 8 px wide faint bar inset 6 px from the glyph
        // slot's corner.
        if (requirement.status == 2)
            drawStatusGlyph (g, { x, top, 20.0f, gh }, "!", qnk::colours::amber, juce::Colour (0xff221703));
        else if (requirement.status == 1)
            drawStatusGlyph (g, { x, top, 20.0f, gh }, tickGlyph, qnk::colours::green, juce::Colour (0xff0f1a12));
        else
            drawStatusGlyph (g, { x + 6.0f, top + 6.0f, 8.0f, std::max (gh - 12.0f, 0.0f) }, {},
                             qnk::colours::textFaint, qnk::colours::textFaint);

        // The text sits 32 px right of the glyph column; 32 + 524 fills the 556 px content width.
        layout.draw (g, { x + 32.0f, top + 1.0f, textWidth, std::max (row.getBottom() - top - 1.0f, 0.0f) });

        // 10 px between items, clamped so it never takes more than the column has left.
        column.removeFromTop (std::min (column.getHeight(), 10.0f));
    }

    // The footer takes up to 48 px and is bottom-aligned to the column's fixed bottom. When the
    // items fill the whole column, its height drops to zero.
    const float fh = std::min (column.getHeight(), 48.0f);
    g.setColour (qnk::colours::textFaint);
    g.setFont (uiFont (11.5f, tvk::fonts::regular));
    g.drawFittedText (getFooter(),
                      { juce::roundToInt (x), juce::roundToInt (columnBottom - fh), (int) contentWidth, juce::roundToInt (fh) },
                      juce::Justification::bottomLeft, 3, 1.0f);
}
