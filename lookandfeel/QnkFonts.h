#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** The maker's display lettering, Unbounded Light and ExtraBold, embedded and parsed once on
    first use, and the short form of the user-interface font. Message thread. */
namespace qnk::fonts
{

/** A typeface made from embedded font data (a TrueType file in memory). */
juce::Typeface::Ptr createTypeface (const void* data, size_t size);

/** Unbounded ExtraBold when weight is 1, Unbounded Light for any other weight; height in pixels. */
juce::Font displayFont (float height, int weight);

/** The user-interface font (Inter SemiBold), height in pixels. */
juce::Font uiFont (float height);

} // namespace qnk::fonts
