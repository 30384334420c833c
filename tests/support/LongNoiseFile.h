#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace Lexameter::test
{

/** Materials on which the true-peak bounds settle few frames, or none at all. */
enum class LongNoise
{
    silence,    // digital silence: every sample 0
    white,      // white noise, uniform, at −25 dB RMS
    dense       // full-band noise whose every sample lies between −6 and −1 dBFS, of random sign
};

/** Writes a long 16-bit WAV of the material block by block under a temporary name, renamed when
    complete; made only when it is missing or has another shape. Returns false when it could not
    be written. */
bool ensureLongNoiseWav (const juce::File& file, LongNoise kind, double seconds, double sampleRate = 44100.0,
                         int channels = 2, uint32_t seed = 11);

} // namespace Lexameter::test
