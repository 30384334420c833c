#pragma once

#include <juce_core/juce_core.h>

// Every number the user reads in words goes through these. All are pure and safe on any thread.
namespace Lexameter
{

/** A level or time rounded to a tenth in single precision, halves away from zero. */
float roundToTenth (float value) noexcept;

/** A level such as "−18.3 dB" or "+2.0 dB": a tenth, a sign unless it reads zero. −100 is "−100.0 dB". */
juce::String formatSignedDb (float decibels);

/** A whole level such as "−23 dB": the sign follows the unrounded value, never a plus. */
juce::String formatWholeDb (float decibels);

/** The size of a gain or cut such as "2.5 dB", never signed. */
juce::String formatDbAmount (float decibels);

/** A duration such as "9.3 s", to a tenth. */
juce::String formatSeconds (float seconds);

/** A position such as "1:15" or "2:02:02"; fractions of a second are dropped. */
juce::String formatTime (float seconds);

/** A sample rate such as "44.1 kHz" or "48 kHz". */
juce::String formatKilohertz (float hertz);

/** The one-character text U+2212, the minus of every level the user reads. */
juce::String minusSign();

} // namespace Lexameter
