#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qnk
{

/** Fills the inset translucent segment of a segment-style button: lit in the accent when on,
    a faint white when only lit (hovered or pressed), nothing visible otherwise. Draws nothing
    when the inset leaves no width or height. */
void fillSegment (juce::Graphics& g, juce::Rectangle<float> bounds, float inset, juce::Colour accent,
                  bool on, bool lit);

} // namespace qnk
