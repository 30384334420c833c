#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** The in-house library's embedded user-interface fonts: Inter in four weights and
    JetBrains Mono Bold. Each typeface is parsed once, on first use, and shared by every font
    made from it until the process ends. Message thread (first use is safe from any thread). */
namespace tvk::fonts
{

/** Weight of the user-interface face. Any other number selects regular. */
enum Weight : int
{
    regular = 0,
    medium = 1,
    semiBold = 2,
    bold = 3
};

/** A typeface made from embedded font data (a TrueType file in memory). */
juce::Typeface::Ptr createTypeface (const void* data, size_t size);

/** Inter in the given weight; the first call builds all four weights. */
juce::Typeface::Ptr getTypeface (Weight weight);

/** Inter in the given weight, height in pixels. */
juce::Font uiFont (float height, Weight weight = regular);

/** JetBrains Mono Bold, height in pixels. */
juce::Font monoFont (float height);

} // namespace tvk::fonts
