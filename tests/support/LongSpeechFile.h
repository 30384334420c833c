#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>

namespace Lexameter::test
{

/** Writes a long 16-bit WAV of speech-like material (bursts of noise near rmsDb with occasional
    peaks near peakDb, pauses of room tone at roomToneDb) block by block, so that an hour-long file
    never has to fit in memory. The file is written under a temporary name and renamed when complete,
    so an interrupted run leaves no truncated file. Returns false when it could not be written. */
bool writeLongSpeechLikeWav (const juce::File& file, double seconds, double sampleRate = 44100.0,
                             int channels = 2, double rmsDb = -20.0, double peakDb = -3.0,
                             double roomToneDb = -65.0, uint32_t seed = 7);

/** Writes a 16-bit WAV of this length block by block under a temporary name, renamed when complete,
    so that an interrupted run leaves no truncated file; fillBlock (buffer, firstFrame, frames) fills
    the first frames of each block (the buffer starts cleared). Returns false when it could not be written. */
bool writeWavInBlocks (const juce::File& file, double seconds, double sampleRate, int channels,
                       const std::function<void (juce::AudioBuffer<float>&, int64_t, int)>& fillBlock);

/** True when the file is already a WAV of this length, rate and channel count; for benchmark caches. */
bool isWavOfShape (const juce::File& file, double seconds, double sampleRate, int channels);

/** The same file, made only when it is missing or has another length; for benchmark caches. */
bool ensureLongSpeechLikeWav (const juce::File& file, double seconds, double sampleRate = 44100.0, int channels = 2);

/** The same material with a stretch of digital silence of silenceSeconds ending every
    silenceEverySeconds; made only when it is missing or has another length. */
bool ensureSpeechWithSilencesWav (const juce::File& file, double seconds, double silenceEverySeconds,
                                  double silenceSeconds, double sampleRate = 44100.0, int channels = 2);

} // namespace Lexameter::test
