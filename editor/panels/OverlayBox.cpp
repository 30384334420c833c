#include "OverlayBox.h"

#include "QnkColours.h"

namespace Lexameter::overlay
{
juce::Rectangle<float> getCentredBox (juce::Rectangle<int> overlayBounds, float boxWidth, float boxHeight)
{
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
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, boxWidth - 1.0f, boxHeight - 1.0f, 8.0f, 1.0f);
    return box;
}
}
