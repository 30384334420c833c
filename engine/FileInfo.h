#pragma once

#include <juce_core/juce_core.h>

namespace Lexameter
{

/** Format facts of one checked file. */
struct FileInfo
{
    enum Type { unknown = 0, wav = 1, aiff = 2, flac = 3, mp3 = 4, other = 5 };

    int type = unknown;
    juce::String name;          // the file name without its folder
    float sampleRate = 0.0f;    // Hz; 0 when the file could not be read
    int channels = 0;           // channels measured, at most 2; 0 when the file could not be read
    int kbpsMin = 0;            // lowest MP3 frame bit rate; 0 unless frames were found
    int kbpsMax = 0;            // highest MP3 frame bit rate; 0 unless frames were found
    bool cbr = false;           // constant bit rate; set only when MP3 frames were found

    /** "WAV", "AIFF", "FLAC" or "MP3"; "audio" for unknown and other types. */
    juce::String getTypeName() const;

    /** One line such as "MP3 · 192 kbps CBR · 44.1 kHz · stereo". */
    juce::String getDescription() const;
};

} // namespace Lexameter
