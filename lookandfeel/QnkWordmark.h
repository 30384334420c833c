#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qnk
{

/** Parses SVG text into a drawable: size bytes of data, or up to the first zero byte when size
    is negative. Null when the data are null or empty or cannot be parsed. */
std::unique_ptr<juce::Drawable> createSvgDrawable (const char* data, int size);

/** Draws the maker's block wordmark in the colour, enlarged from the area by the ratio of the
    block wordmark's height to the plain wordmark's, left-aligned and centred on the area's
    vertical middle. Returns the box that the plain wordmark takes at that scale, or the area
    unchanged when the artwork cannot be parsed (then nothing is drawn). Message thread. */
juce::Rectangle<float> drawWordmark (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour colour);

/** drawWordmark with the given plain and block artwork instead of the embedded ones; either may
    be null, in which case nothing is drawn and the area comes back unchanged. */
juce::Rectangle<float> drawWordmark (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour colour,
                                     const juce::Drawable* plain, const juce::Drawable* block);

} // namespace qnk
