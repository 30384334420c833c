/*
 * Paints the About overlay: a dimmed backdrop, a fixed card with a title, a tagline, an intro
 * paragraph, numbered steps and a disclaimer. Content is stacked downward by takeRow, which slices
 * rows off the top of one rectangle. Once space runs out, later rows get zero height rather than
 * drawing outside the card. isStandalone chooses the step list and the disclaimer wording. The
 * static helpers read no instance state, and any click on the panel calls onClose.
 */
#include "AboutPanel.h"
#include "OverlayBox.h"

#include "QnkColours.h"
#include "QnkFonts.h"

#include <algorithm>

namespace
{
constexpr float cardWidth = 560.0f, cardHeight = 410.0f;

/** Takes a row off the top of the content, never more than is left. */
juce::Rectangle<float> takeRow (juce::Rectangle<float>& content, float height)
{
    return content.removeFromTop (std::min (height, content.getHeight()));
}

void drawParagraph (juce::Graphics& g, juce::Rectangle<float>& content, float rowHeight,
                    const juce::String& text, float fontSize, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (LexameterEditor::uiFont (fontSize, tvk::fonts::regular));
    // The paragraph wraps to at most 6 lines, with a minimum horizontal scale of 1 so the text is
    // never squeezed to fit.
    g.drawFittedText (text, takeRow (content, rowHeight).toNearestInt(), juce::Justification::topLeft, 6, 1.0f);
}
}

LexameterEditor::AboutPanel::AboutPanel() = default;

LexameterEditor::AboutPanel::~AboutPanel()
{
    onClose = nullptr;
}

void LexameterEditor::AboutPanel::mouseUp (const juce::MouseEvent&)
{
    // The callback may delete the panel: call a copy and touch nothing afterwards.
    if (auto callback = onClose)
        callback();
}

juce::StringArray LexameterEditor::AboutPanel::getSteps (bool standalone)
{
    if (standalone)
        return { "Export your chapters as MP3s (or WAVs).",
                 "Drag them onto this window: one, several, or the whole book's folder.",
                 "Step through them with the arrows, or open All files. Fix what each one lists, export again, and drop the new file in.",
                 "Also a VST3 plugin, to check as you mix in your DAW." };

    return { "Put it last on your output (the stereo out or master).",
             "Bounce a chapter, in any DAW; offline is fine. The result appears when it finishes. To check part of a chapter, bounce just that part.",
             "Fix what it lists, in order, and bounce again.",
             "Finished files: drag WAVs or MP3s onto the window and the Files tab checks them. Pressing play works for a quick look." };
}

juce::String LexameterEditor::AboutPanel::getDisclaimer (bool standalone)
{
    return juce::String ("ACX and Audible belong to Audible, Inc. ")
         + (standalone ? "This app" : "This plugin")
         + " isn't made or endorsed by them. A pass means the numbers meet ACX's published rules; their reviewers also listen.";
}

int LexameterEditor::AboutPanel::getStepRowHeight (const juce::String& step)
{
    // The test counts UTF-8 bytes, not characters, so multi-byte characters push a step toward the
    // taller row. For example, a 110-byte step gets 40 px and a 111-byte step gets 58 px.
    return step.getNumBytesAsUTF8() >= 111 ? 58 : 40;
}

void LexameterEditor::AboutPanel::paint (juce::Graphics& g)
{
    // Every position below is offset from the corner of the card that the backdrop helper returns.
    const auto card = Lexameter::overlay::drawDimmedBackdropAndBox (g, getLocalBounds(), cardWidth, cardHeight);
    const float bx = card.getX(), by = card.getY();

    Lexameter::overlay::drawTitle (g, { bx + 32.0f, by + 28.0f, 496.0f, 28.0f }, 20.0f, "LEXA", "METER");

    // The content is 496 px wide (the 560 px card less 32 px each side) and 326 px high, running
    // from 56 px to 382 px below the card's top.
    juce::Rectangle<float> content (bx + 32.0f, by + 56.0f, 496.0f, 326.0f);

    g.setColour (Lexameter::colours::teal);
    g.setFont (uiFont (10.0f, tvk::fonts::medium).withExtraKerningFactor (0.12f));
    g.drawText ("FREE FROM QUENNICK    VERSION 1.0.0", takeRow (content, 22.0f), juce::Justification::centredLeft, false);
    // Spacer rows are taken and thrown away, only to move later rows down.
    takeRow (content, 12.0f);

    drawParagraph (g, content, 38.0f,
                   "Checks your chapters against ACX's audio rules and tells you what to fix. It never changes your sound.",
                   13.0f, qnk::colours::text);
    takeRow (content, 6.0f);

    g.setColour (qnk::colours::textDim);
    g.setFont (uiFont (12.5f, tvk::fonts::semiBold));
    g.drawText ("How to use it", takeRow (content, 18.0f), juce::Justification::centredLeft, false);

    const auto steps = getSteps (isStandalone);
    for (int i = 0; i < steps.size(); ++i)
    {
        const auto row = takeRow (content, (float) getStepRowHeight (steps[i]));
        // The number disc is 20 px, shrunk when the row or the content is smaller.
        const float disc = std::min ({ 20.0f, row.getHeight(), content.getWidth() });

        drawStatusGlyph (g, { row.getX(), row.getY(), disc, disc }, juce::String (i + 1),
                         Lexameter::colours::teal, juce::Colour (0xff07201d));

        g.setColour (juce::Colour (0xffc9cad0));
        g.setFont (uiFont (12.5f, tvk::fonts::regular));
        // The step text starts 30 px right of the disc and is 466 px wide, so it ends exactly at
        // the content's right edge (30 + 466 = 496). It wraps to at most 3 lines.
        g.drawFittedText (steps[i], juce::Rectangle<float> (row.getX() + 30.0f, row.getY(), 466.0f, row.getHeight()).toNearestInt(),
                          juce::Justification::topLeft, 3, 1.0f);
    }

    takeRow (content, 4.0f);
    // The disclaimer gets up to 50 px of whatever height the steps leave.
    drawParagraph (g, content, 50.0f, getDisclaimer (isStandalone), 11.5f, qnk::colours::textFaint);
}
