/*
 * Generates speech-like test WAVs of any length by streaming blocks to disk rather than holding
 * the signal in memory. writeWavInBlocks handles the file and hands each block to a fill callback.
 * writeSpeechWav plugs a stateful generator into it and can carve periodic digital silence into
 * the result. The ensure functions ask isWavOfShape whether a cached file already matches and
 * regenerate only when it does not.
 */
#include "LongSpeechFile.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Lexameter::test
{

namespace
{
    /** Speech-like material made a block at a time: alternating bursts and pauses. */
    class SpeechLikeGenerator
    {
    public:
        // Levels are converted from dB to linear gain once; for example, rmsDb −20 gives 0.1, so
        // bursts run at 0.125.
        SpeechLikeGenerator (double rate, double rmsDb, double peakDb, double roomToneDb, uint32_t seed)
            : sampleRate (rate), rng (seed),
              burstGain (std::pow (10.0, rmsDb / 20.0) * 1.25),   // bursts carry the level over the pauses
              roomGain (std::pow (10.0, roomToneDb / 20.0)),
              peakGain (std::pow (10.0, peakDb / 20.0))
        {
        }

        // Segment state survives between calls, so a burst or pause can span block boundaries and
        // consecutive blocks join without a seam.
        void fill (float* const* channels, int numChannels, int numFrames)
        {
            for (int i = 0; i < numFrames; ++i)
            {
                if (positionInSegment >= segmentLength)
                    startSegment();

                // a smooth envelope keeps the bursts from clicking, like syllables
                const double env = inBurst ? 0.6 + 0.4 * std::sin (M_PI * (double) positionInSegment / (double) segmentLength)
                                           : 1.0;
                const double gain = inBurst ? burstGain : roomGain;

                for (int ch = 0; ch < numChannels; ++ch)
                {
                    // Each channel draws its own Gaussian sample. Ordinary samples are clamped to
                    // 0.9 of the peak gain, so only the planted frame, at 0.98, comes near peakDb,
                    // and it lands on every channel at once.
                    double v = positionInSegment == peakAt ? peakGain * 0.98
                                                           : std::clamp (gauss (rng) * gain * env, -peakGain * 0.9, peakGain * 0.9);
                    channels[ch][i] = (float) v;
                }

                ++positionInSegment;
            }
        }

    private:
        void startSegment()
        {
            inBurst = ! inBurst;
            // A segment is at least one frame long; for example, a 0.15 s pause at 44.1 kHz is
            // 6615 frames.
            segmentLength = std::max<int64_t> (1, (int64_t) ((inBurst ? burstLength (rng) : pauseLength (rng)) * sampleRate));
            // About 30% of bursts get one planted peak at a random frame; −1 never matches
            // positionInSegment, which starts at 0.
            peakAt = inBurst && unit (rng) < 0.3 ? (int64_t) (unit (rng) * (double) segmentLength) : -1;
            positionInSegment = 0;
        }

        double sampleRate;
        std::mt19937 rng;
        std::uniform_real_distribution<double> burstLength { 0.4, 2.5 }, pauseLength { 0.15, 0.8 }, unit { 0.0, 1.0 };
        std::normal_distribution<double> gauss { 0.0, 1.0 };
        double burstGain, roomGain, peakGain;

        bool inBurst = true;            // the first segment started is a pause
        int64_t segmentLength = 0;      // frames
        int64_t positionInSegment = 0;  // frames
        int64_t peakAt = -1;            // frame of the segment's peak, or −1
    };
}

bool writeWavInBlocks (const juce::File& file, double seconds, double sampleRate, int channels,
                       const std::function<void (juce::AudioBuffer<float>&, int64_t, int)>& fillBlock)
{
    // Writing goes to name.partial beside the target, after deleting any such file left by an
    // earlier interrupted run.
    const auto partial = file.getSiblingFile (file.getFileName() + ".partial");
    partial.deleteFile();

    {
        auto stream = partial.createOutputStream();
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        // The writer takes ownership of the stream only when creation succeeds, so the stream is
        // released afterwards; on failure the unique_ptr still deletes it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels,
                                                                              16, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();

        constexpr int blockFrames = 65536;
        juce::AudioBuffer<float> buffer (channels, blockFrames);
        buffer.clear();

        // The length rounds to whole frames; for example, 3600 s at 44.1 kHz is 158,760,000
        // frames, written as 2422 full blocks and one of 31,808.
        const auto total = (int64_t) std::llround (seconds * sampleRate);
        for (int64_t written = 0; written < total;)
        {
            const int n = (int) std::min<int64_t> (blockFrames, total - written);
            fillBlock (buffer, written, n);

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
                return false;
            written += n;
        }
    }

    // The inner scope ends first, so the writer is destroyed and the WAV is finished before the
    // rename.
    return partial.moveFileTo (file);
}

namespace
{
    bool writeSpeechWav (const juce::File& file, double seconds, double sampleRate, int channels,
                         double rmsDb, double peakDb, double roomToneDb, uint32_t seed,
                         double silenceEverySeconds, double silenceSeconds)
    {
        SpeechLikeGenerator generator (sampleRate, rmsDb, peakDb, roomToneDb, seed);

        return writeWavInBlocks (file, seconds, sampleRate, channels,
                                 [&] (juce::AudioBuffer<float>& buffer, int64_t written, int n)
        {
            generator.fill (buffer.getArrayOfWritePointers(), channels, n);

            if (silenceEverySeconds > 0.0)
            {
                // Frames whose position modulo every falls in the last length frames of the period
                // are zeroed; for example, every 10 s with 0.5 s at 44.1 kHz zeroes frames 418,950
                // to 440,999 of each 441,000.
                const auto every = std::max<int64_t> (1, std::llround (silenceEverySeconds * sampleRate));
                const auto length = std::llround (silenceSeconds * sampleRate);
                for (int i = 0; i < n; ++i)
                    if ((written + i) % every >= every - length)
                        for (int ch = 0; ch < channels; ++ch)
                            buffer.setSample (ch, i, 0.0f);
            }
        });
    }
}

bool writeLongSpeechLikeWav (const juce::File& file, double seconds, double sampleRate, int channels,
                             double rmsDb, double peakDb, double roomToneDb, uint32_t seed)
{
    return writeSpeechWav (file, seconds, sampleRate, channels, rmsDb, peakDb, roomToneDb, seed, 0.0, 0.0);
}

// The length is compared after the same rounding the writer uses, and the sample rate must match
// exactly; the reader takes ownership of the input stream.
bool isWavOfShape (const juce::File& file, double seconds, double sampleRate, int channels)
{
    if (! file.existsAsFile())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    return reader != nullptr && reader->lengthInSamples == (juce::int64) std::llround (seconds * sampleRate)
        && (int) reader->numChannels == channels && reader->sampleRate == sampleRate;
}

bool ensureSpeechWithSilencesWav (const juce::File& file, double seconds, double silenceEverySeconds,
                                  double silenceSeconds, double sampleRate, int channels)
{
    if (isWavOfShape (file, seconds, sampleRate, channels))
        return true;

    // The speech parameters are fixed here. Only the shape is checked, so a cached file is reused
    // whatever silence settings made it.
    return writeSpeechWav (file, seconds, sampleRate, channels, -20.0, -3.0, -65.0, 7, silenceEverySeconds, silenceSeconds);
}

bool ensureLongSpeechLikeWav (const juce::File& file, double seconds, double sampleRate, int channels)
{
    if (isWavOfShape (file, seconds, sampleRate, channels))
        return true;

    return writeLongSpeechLikeWav (file, seconds, sampleRate, channels);
}

} // namespace Lexameter::test
