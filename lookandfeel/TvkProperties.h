#pragma once

#include <juce_core/juce_core.h>

/** Names of the component properties through which components tune the tvk and qnk looks
    (set with juce::Component::getProperties). */
namespace tvk::properties
{

inline const juce::Identifier warning    { "tvkWarning" };    // bool: drawn in red, as if on
inline const juce::Identifier arcColour  { "tvkArcColour" };  // integer, low 32 bits ARGB
inline const juce::Identifier bipolar    { "tvkBipolar" };    // bool: rotary arc starts at 0.0
inline const juce::Identifier origin     { "tvkOrigin" };     // double: rotary arc origin value
inline const juce::Identifier glow       { "tvkGlow" };       // double 0..1: glow strength
inline const juce::Identifier glowColour { "tvkGlowColour" }; // integer, low 32 bits ARGB
inline const juce::Identifier heat       { "tvkHeat" };       // bool: heat-ramp arc
inline const juce::Identifier subText    { "tvkSubText" };    // String: second line of a knob
inline const juce::Identifier voiceStyle { "voiceStyle" };    // String: "", "screen" or a segment style

} // namespace tvk::properties
