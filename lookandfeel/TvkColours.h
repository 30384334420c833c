/*
 * Fixed ARGB colours shared by the drawing code; the leading ff alpha byte makes each one opaque.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The in-house library's dark palette (ARGB). */
namespace tvk::colours
{

// Used in place of the accent for buttons that carry the warning property.
inline const juce::Colour warning    { 0xffef5b5bu };
// Also the middle stop of the heat ramp and the default arc and glow colour of the knob.
inline const juce::Colour accent     { 0xff9b7fe8u };
inline const juce::Colour outline    { 0xff3e4048u };
inline const juce::Colour textDim    { 0xff85878fu };
inline const juce::Colour panel      { 0xff222328u };
inline const juce::Colour text       { 0xffe8e8ecu };
inline const juce::Colour background { 0xff1b1c20u };
inline const juce::Colour track      { 0xff35373eu };

} // namespace tvk::colours
