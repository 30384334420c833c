/*
 * Drawing shared by the overlay panels: where the centred box lies, the dimmed backdrop with that
 * box on it, and the two-part title.
 */
#include "OverlayBox.h"

#include "LexameterEditor.h"
#include "QnkColours.h"
#include "QnkFonts.h"

#include <algorithm>

namespace Lexameter::overlay
{
juce::Rectangle<float> getCentredBox (juce::Rectangle<int> overlayBounds, float boxWidth, float boxHeight)
{
    // The box is relative to the overlay's own origin. An 860 × 640 box in a 1000 × 800 overlay
    // starts at (70, 80), and the corner goes negative when the overlay is smaller.
    return { ((float) overlayBounds.getWidth() - boxWidth) * 0.5f, ((float) overlayBounds.getHeight() - boxHeight) * 0.5f,
             boxWidth, boxHeight };
}

juce::Rectangle<float> drawDimmedBackdropAndBox (juce::Graphics& g, juce::Rectangle<int> overlayBounds,
                                                 float boxWidth, float boxHeight)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x99));

    const auto box = getCentredBox (overlayBounds, boxWidth, boxHeight);
    g.setColour (qnk::colours::surface);
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (qnk::colours::outline);
    // Inset half a pixel so the 1 px outline falls inside the filled box.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, boxWidth - 1.0f, boxHeight - 1.0f, 8.0f, 1.0f);
    return box;
}

void drawTitle (juce::Graphics& g, juce::Rectangle<float> row, float fontHeight,
                const juce::String& boldPart, const juce::String& plainPart)
{
    const auto boldFont = qnk::fonts::displayFont (fontHeight, 1);
    // Capped at the row's width so plainPart's rectangle never gets a negative width.
    const float gap = std::min (row.getWidth(), LexameterEditor::getTextWidth (boldFont, boldPart) + 10.0f);
    g.setColour (qnk::colours::text);
    g.setFont (boldFont);
    g.drawText (boldPart, row, juce::Justification::centredLeft, false);
    g.setColour (qnk::colours::textDim);
    g.setFont (qnk::fonts::displayFont (fontHeight, 0));
    g.drawText (plainPart, juce::Rectangle<float> (row.getX() + gap, row.getY(), row.getWidth() - gap, row.getHeight()),
                juce::Justification::centredLeft, false);
}
}
