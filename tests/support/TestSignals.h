#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <vector>

namespace Lexameter::test
{

/** Interleaving-free stereo or mono signal made at test time. */
struct Signal
{
    double sampleRate = 48000.0;
    std::vector<float> left, right;    // right is empty for mono

    int numChannels() const { return right.empty() ? 1 : 2; }
    int64_t numFrames() const { return (int64_t) left.size(); }

    /** Appends another signal of the same rate and channel count. */
    Signal& append (const Signal& other);
};

/** Linear gain for a level in dB. */
float dbToGain (double db);

Signal sine (double sampleRate, double seconds, double frequency, double amplitude, int channels = 2, double phase = 0.0);
Signal silence (double sampleRate, double seconds, int channels = 2);

/** White noise whose RMS is the given level, reproducible from its seed. */
Signal noise (double sampleRate, double seconds, double rmsDb, int channels = 2, uint32_t seed = 1);

/** Speech-like material: bursts of noise near rmsDb with occasional peaks near peakDb,
    separated by pauses of room tone at roomToneDb, reproducible from its seed. */
Signal speechLike (double sampleRate, double seconds, double rmsDb = -20.0, double peakDb = -3.0,
                   double roomToneDb = -65.0, int channels = 2, uint32_t seed = 7);

/** Writes a signal as 16-bit (or the given depth) WAV, AIFF or FLAC, chosen by the file's extension. */
bool writeAudioFile (const juce::File& file, const Signal& signal, int bitsPerSample = 16);

/** Encodes a WAV file to MP3 with lame, passing the extra arguments (for example "-b 192 --cbr").
    Returns false when lame is missing or fails. */
bool encodeMp3 (const juce::File& wav, const juce::File& mp3, const juce::String& lameArguments);

/** A fresh folder under the system's temporary folder, deleted with the object. */
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    juce::File getFile (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};

} // namespace Lexameter::test
