#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvk
{

/** The heat ramp: violet at 0 (and below), the accent at 0.5, pink at 1 and above. */
juce::Colour heatColour (float t);

/** The colour in the component's tvkArcColour property (low 32 bits ARGB) if it has one,
    else the fallback. */
juce::Colour getArcColour (const juce::Component& component, juce::Colour fallback);

/** The component property as an ARGB colour if present, else the fallback. */
juce::Colour getColourProperty (const juce::Component& component, const juce::Identifier& name,
                                juce::Colour fallback);

} // namespace tvk
