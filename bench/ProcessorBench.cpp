// Times the processor's block processing at 48 kHz stereo in blocks of 64, 512 and 4096 frames
// and prints its cost as a share of one core in real time: idle (meter only), while a playback
// pass is measured, and while an export is rendered offline.
//
//   ProcessorBench [seconds of audio per run, default 120]
#include "LexameterProcessor.h"
#include "TestSignals.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using Clock = std::chrono::steady_clock;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int runs = 3;

    // Reports the playing flag and the position that measure sets before each block, in samples
    // and in seconds at 48 kHz.
    class PlayHead  : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setTimeInSamples (position);
            info.setTimeInSeconds ((double) position / sampleRate);
            return info;
        }

        bool playing = false;
        int64_t position = 0;
    };

    enum class Mode { idle, playback, exportOffline };

    const char* nameOf (Mode mode)
    {
        return mode == Mode::idle ? "idle (meter only)" : mode == Mode::playback ? "playback pass" : "offline export";
    }

    /** Seconds of processing per second of audio, the best of a few runs. */
    double measure (const Lexameter::test::Signal& signal, int blockSize, Mode mode)
    {
        // Starts far above any real share, so the first run always replaces it.
        auto best = 1.0e9;

        for (int run = 0; run < runs; ++run)
        {
            // A new processor for each run, so no meter or pass state carries over from the run
            // before.
            LexameterProcessor processor;
            PlayHead head;
            head.playing = mode != Mode::idle;
            processor.setPlayHead (&head);
            processor.setNonRealtime (mode == Mode::exportOffline);
            processor.prepareToPlay (sampleRate, blockSize);

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            // The signal is cut to whole blocks: 120 s is 5,760,000 frames, which at 4096 frames
            // leaves 1,024 over, so 5,758,976 frames are processed.
            const auto total = signal.numFrames() - signal.numFrames() % blockSize;
            Clock::duration spent {};

            for (int64_t start = 0; start < total; start += blockSize)
            {
                buffer.copyFrom (0, 0, signal.left.data() + start, blockSize);
                buffer.copyFrom (1, 0, signal.right.data() + start, blockSize);
                head.position = start;

                // Only processBlock is timed; copying the input into the buffer is left out.
                const auto t0 = Clock::now();
                processor.processBlock (buffer, midi);
                spent += Clock::now() - t0;
            }

            // The snapshots are collected after the last block, so liveResult holds this run's
            // outcome; a playback or export run must show exactly one pass, or the bench stops
            // with status 1.
            processor.collectSnapshots (0.0);

            if (mode != Mode::idle && processor.liveResult.measurement.pass != 1)
            {
                std::printf ("unexpected pass count %d\n", processor.liveResult.measurement.pass);
                std::exit (1);
            }

            processor.setPlayHead (nullptr);
            // The share is processing time over audio time, so 0.012 means 1.2 % of a core.
            best = std::min (best, std::chrono::duration<double> (spent).count() / ((double) total / sampleRate));
        }

        return best;
    }
}

int main (int argc, char** argv)
{
    // A value that is missing or not a number gives 0 and is raised to 1 second.
    const auto seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 120.0;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto signal = Lexameter::test::speechLike (sampleRate, seconds);
    std::printf ("processBlock at %.0f Hz stereo, %.0f s of speech-like audio per run, best of %d\n\n",
                 sampleRate, seconds, runs);
    std::printf ("%-20s %8s %14s %16s\n", "mode", "block", "ns per frame", "share of a core");

    for (const auto mode : { Mode::idle, Mode::playback, Mode::exportOffline })
    {
        for (const auto blockSize : { 64, 512, 4096 })
        {
            const auto share = measure (signal, blockSize, mode);
            // Nanoseconds per frame come from the share: 0.012 / 48,000 × 1e9 = 250 ns.
            std::printf ("%-20s %8d %14.1f %15.3f %%\n", nameOf (mode), blockSize,
                         share / sampleRate * 1.0e9, share * 100.0);
        }
    }

    return 0;
}
