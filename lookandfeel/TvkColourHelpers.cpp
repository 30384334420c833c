/*
 * Maps a number onto a three-stop colour ramp and reads colours stored as component properties.
 */
#include "TvkColourHelpers.h"

#include "TvkColours.h"
#include "TvkProperties.h"

namespace tvk
{

juce::Colour heatColour (float t)
{
    const juce::Colour violet { 0xff5b4bc4u };
    const juce::Colour pink { 0xffe86bd8u };

    if (t < 0.0f)
        return violet;

    // Values above 1 are clamped here; negatives returned violet above.
    const auto c = juce::jmin (t, 1.0f);

    // Example: t 0.25 gives the colour halfway from violet to the accent, and t 0.75 the colour
    // halfway from the accent to pink.
    if (c < 0.5f)
        return violet.interpolatedWith (colours::accent, 2.0f * c);

    return colours::accent.interpolatedWith (pink, 2.0f * (c - 0.5f));
}

juce::Colour getColourProperty (const juce::Component& component, const juce::Identifier& name,
                                juce::Colour fallback)
{
    if (const auto* value = component.getProperties().getVarPointer (name))
        return juce::Colour ((juce::uint32) (juce::int64) *value);

    return fallback;
}

juce::Colour getArcColour (const juce::Component& component, juce::Colour fallback)
{
    return getColourProperty (component, properties::arcColour, fallback);
}

} // namespace tvk
