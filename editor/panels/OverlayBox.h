#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Lexameter::overlay
{
/** The box of the given size centred in an overlay of the given bounds. */
juce::Rectangle<float> getCentredBox (juce::Rectangle<int> overlayBounds, float boxWidth, float boxHeight);

/** Dims the whole overlay, draws the centred rounded box its content sits in and returns that box. */
juce::Rectangle<float> drawDimmedBackdropAndBox (juce::Graphics& g, juce::Rectangle<int> overlayBounds,
                                                 float boxWidth, float boxHeight);

/** Draws an overlay's title left in row: boldPart in the bold display face, then plainPart dimmed
    in its regular weight, 10 px after it. */
void drawTitle (juce::Graphics& g, juce::Rectangle<float> row, float fontHeight,
                const juce::String& boldPart, const juce::String& plainPart);
}
