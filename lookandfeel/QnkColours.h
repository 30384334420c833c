/*
 * Defines named ARGB colours as inline constants, so every file that includes this header shares
 * one object per colour.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The maker's palette (ARGB), used by qnk::LookAndFeel and throughout the editor. */
namespace qnk::colours
{

inline const juce::Colour amber      { 0xfff5a524u };
inline const juce::Colour panel      { 0xff222328u };
inline const juce::Colour surface    { 0xff1e1f24u };
inline const juce::Colour text       { 0xffe8e8ecu };
inline const juce::Colour textFaint  { 0xff5c5e66u };
inline const juce::Colour green      { 0xff4ade80u };
inline const juce::Colour background { 0xff0f1012u };
inline const juce::Colour textDim    { 0xff8a8c94u };
inline const juce::Colour well       { 0xff1a1b1fu };
inline const juce::Colour track      { 0xff34363du };
inline const juce::Colour red        { 0xffef5b5bu };
inline const juce::Colour outline    { 0xff2e3036u };

} // namespace qnk::colours
