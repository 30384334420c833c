/*
 * Builds a checked file's one-line description from the facts known: the type name, an MP3's bit
 * rates, the sample rate and the channel layout, each added only when set.
 */
#include "FileInfo.h"

#include <cmath>

namespace Lexameter
{

juce::String FileInfo::getTypeName() const
{
    switch (type)
    {
        case wav:  return "WAV";
        case aiff: return "AIFF";
        case flac: return "FLAC";
        case mp3:  return "MP3";
        default:   return "audio";
    }
}

juce::String FileInfo::getDescription() const
{
    const juce::String separator (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    const juce::String enDash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

    juce::StringArray items;
    items.add (getTypeName());

    // kbpsMin stays 0 unless MP3 frames were found, so a file that was not scanned shows no bit
    // rate.
    if (type == mp3 && kbpsMin > 0)
        items.add (cbr ? juce::String (kbpsMin) + " kbps CBR"
                       : juce::String (kbpsMin) + enDash + juce::String (kbpsMax) + " kbps VBR");

    if (sampleRate > 0.0f)
    {
        const float kHz = sampleRate / 1000.0f;
        const float nearest = std::round (kHz);
        // 44100 Hz gives 44.1, which is 0.1 off 44, so one decimal is kept; 48000 Hz gives 48.
        items.add ((std::abs (kHz - nearest) < 0.05f ? juce::String (juce::roundToInt (kHz)) : juce::String (kHz, 1)) + " kHz");
    }

    if (channels > 0)
        items.add (channels == 1 ? "mono" : "stereo");

    return items.joinIntoString (separator);
}

} // namespace Lexameter
