/*
 * Turns levels, durations, times and sample rates into the short strings the user reads. Values
 * are rounded to a tenth in single precision, and negatives use the true minus sign U+2212 instead
 * of a hyphen.
 */
#include "TextFormat.h"

#include <cmath>

namespace Lexameter
{

namespace
{
    juce::String withOneDecimal (float value)
    {
        return juce::String ((double) value, 1);
    }

    // Truncation toward zero that stays defined for values no int can hold.
    int truncateToInt (float value) noexcept
    {
        if (! std::isfinite (value))
            return 0;

        // Clamping to ±2e9 before the cast keeps the result within int range, and NaN or infinity
        // give 0.
        return (int) std::fmax (-2.0e9f, std::fmin (value, 2.0e9f));
    }
}

float roundToTenth (float value) noexcept
{
    return std::roundf (value * 10.0f) / 10.0f;
}

juce::String formatSignedDb (float decibels)
{
    const auto r = roundToTenth (decibels);
    // The sign follows the rounded value, so -0.04 rounds to -0.0, is neither below nor above
    // zero, and prints "0.0 dB".
    const auto sign = r < 0.0f ? minusSign() : (r > 0.0f ? juce::String ("+") : juce::String());
    return sign + withOneDecimal (std::abs (r)) + " dB";
}

juce::String formatWholeDb (float decibels)
{
    const auto magnitude = juce::String (juce::roundToInt ((double) std::abs (decibels)));
    return (decibels < 0.0f ? minusSign() : juce::String()) + magnitude + " dB";
}

juce::String formatDbAmount (float decibels)
{
    return withOneDecimal (std::abs (roundToTenth (decibels))) + " dB";
}

juce::String formatSeconds (float seconds)
{
    return withOneDecimal (roundToTenth (seconds)) + " s";
}

juce::String formatTime (float seconds)
{
    const auto s = truncateToInt (seconds);
    const auto h = s / 3600;
    // Example: 7322 s gives h 2, m 122 − 120 = 2 and sec 2, shown as 2:02:02.
    const auto m = s / 60 - 60 * h;
    const auto sec = s % 60;

    if (h > 0)
        return juce::String::formatted ("%d:%02d:%02d", h, m, sec);

    return juce::String::formatted ("%d:%02d", m, sec);
}

juce::String formatKilohertz (float hertz)
{
    const auto k = hertz / 1000.0f;

    // A value within 0.05 of a whole number drops the decimal, so 48000 reads "48 kHz" while 44100
    // reads "44.1 kHz".
    if (std::abs (k - std::roundf (k)) < 0.05f)
        return juce::String (juce::roundToInt ((double) k)) + " kHz";

    return withOneDecimal (k) + " kHz";
}

juce::String minusSign()
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
}

} // namespace Lexameter
