/*
 * Builds in-memory test signals as separate left and right float vectors, and writes them to audio
 * files or to MP3 through the lame encoder. Every generator starts from makeSignal, which sizes
 * zeroed channels, and the random ones are seeded so their results repeat. TemporaryFolder gives
 * tests a scratch directory that is removed with the object.
 */
#include "TestSignals.h"

#include <cmath>
#include <random>

namespace Lexameter::test
{

Signal& Signal::append (const Signal& other)
{
    left.insert (left.end(), other.left.begin(), other.left.end());
    // The right channel grows only when one side already has one, so appending mono to mono stays
    // mono.
    if (! right.empty() || ! other.right.empty())
        right.insert (right.end(), other.right.begin(), other.right.end());
    return *this;
}

float dbToGain (double db)
{
    return (float) std::pow (10.0, db / 20.0);
}

static Signal makeSignal (double sampleRate, double seconds, int channels)
{
    Signal s;
    s.sampleRate = sampleRate;
    // The frame count rounds to nearest; for example, 0.5 s at 48 kHz is 24000 frames. Any channel
    // count above 1 gives stereo.
    const auto frames = (size_t) std::llround (seconds * sampleRate);
    s.left.assign (frames, 0.0f);
    if (channels > 1)
        s.right.assign (frames, 0.0f);
    return s;
}

Signal sine (double sampleRate, double seconds, double frequency, double amplitude, int channels, double phase)
{
    auto s = makeSignal (sampleRate, seconds, channels);
    // This is the phase advance per sample in radians; for example, 1 kHz at 48 kHz steps 2π/48,
    // so the wave repeats every 48 samples.
    const double step = 2.0 * M_PI * frequency / sampleRate;
    for (size_t i = 0; i < s.left.size(); ++i)
        s.left[i] = (float) (amplitude * std::sin (phase + step * (double) i));
    if (channels > 1)
        s.right = s.left;
    return s;
}

Signal silence (double sampleRate, double seconds, int channels)
{
    return makeSignal (sampleRate, seconds, channels);
}

Signal noise (double sampleRate, double seconds, double rmsDb, int channels, uint32_t seed)
{
    auto s = makeSignal (sampleRate, seconds, channels);
    std::mt19937 rng (seed);
    // The standard deviation is the linear RMS; for example, −20 dB gives 0.1. All left samples
    // are drawn before any right, so the left channel is the same for mono and stereo with one
    // seed.
    std::normal_distribution<double> dist (0.0, std::pow (10.0, rmsDb / 20.0));
    for (auto& x : s.left)
        x = (float) dist (rng);
    for (auto& x : s.right)
        x = (float) dist (rng);
    return s;
}

Signal speechLike (double sampleRate, double seconds, double rmsDb, double peakDb, double roomToneDb,
                   int channels, uint32_t seed)
{
    auto s = makeSignal (sampleRate, seconds, channels);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> burstLength (0.4, 2.5), pauseLength (0.15, 0.8), unit (0.0, 1.0);
    std::normal_distribution<double> gauss (0.0, 1.0);

    const double burstGain = std::pow (10.0, rmsDb / 20.0) * 1.25;   // bursts carry the level over the pauses
    const double roomGain = std::pow (10.0, roomToneDb / 20.0);
    const double peakGain = std::pow (10.0, peakDb / 20.0);
    const auto total = s.left.size();

    size_t pos = 0;
    // The material begins with a pause and then alternates pauses and bursts until the signal is
    // full; the last segment is cut at the end.
    bool inBurst = false;
    while (pos < total)
    {
        const auto len = (size_t) ((inBurst ? burstLength (rng) : pauseLength (rng)) * sampleRate);
        const auto end = std::min (total, pos + len);
        const double gain = inBurst ? burstGain : roomGain;
        // About 30% of bursts plant one peak at a random frame; total means no peak, since it
        // never passes the end test below.
        const size_t peakAt = inBurst && unit (rng) < 0.3 ? pos + (size_t) (unit (rng) * (double) (end - pos)) : total;
        for (size_t i = pos; i < end; ++i)
        {
            // a smooth envelope keeps the bursts from clicking, like syllables
            const double env = inBurst ? 0.6 + 0.4 * std::sin (M_PI * (double) (i - pos) / (double) std::max<size_t> (1, end - pos)) : 1.0;
            for (auto* ch : { &s.left, &s.right })
                if (! ch->empty())
                {
                    double v = gauss (rng) * gain * env;
                    v = std::clamp (v, -peakGain * 0.9, peakGain * 0.9);
                    (*ch)[i] = (float) v;
                }
        }
        // The peak is written after the noise, so it replaces that frame's sample on every
        // channel.
        if (peakAt < end)
            for (auto* ch : { &s.left, &s.right })
                if (! ch->empty())
                    (*ch)[peakAt] = (float) (peakGain * 0.98);
        pos = end;
        inBurst = ! inBurst;
    }
    return s;
}

bool writeAudioFile (const juce::File& file, const Signal& signal, int bitsPerSample)
{
    std::unique_ptr<juce::AudioFormat> format;
    const auto ext = file.getFileExtension().toLowerCase();
    if (ext == ".wav")
        format = std::make_unique<juce::WavAudioFormat>();
    else if (ext == ".aif" || ext == ".aiff")
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (ext == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        return false;

    // Any old file is deleted first, since a JUCE file output stream writes after existing
    // content.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    const int channels = signal.numChannels();
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), signal.sampleRate,
                                                                              (unsigned int) channels, bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream once it is created, so the stream leaves the unique_ptr only
    // after that succeeds.
    stream.release();

    const float* channelData[2] = { signal.left.data(), channels > 1 ? signal.right.data() : nullptr };
    return writer->writeFromFloatArrays (channelData, channels, (int) signal.numFrames());
}

bool encodeMp3 (const juce::File& wav, const juce::File& mp3, const juce::String& lameArguments)
{
    juce::StringArray args;
    args.add ("lame");
    args.add ("--quiet");
    args.addTokens (lameArguments, " ", "\"");
    args.removeEmptyStrings();
    args.add (wav.getFullPathName());
    args.add (mp3.getFullPathName());

    juce::ChildProcess lame;
    if (! lame.start (args, 0))
        return false;
    lame.waitForProcessToFinish (600000);
    // The process gets up to 600,000 ms to finish; success needs exit code 0 and a non-empty
    // output file.
    return lame.getExitCode() == 0 && mp3.getSize() > 0;
}

TemporaryFolder::TemporaryFolder()
    : folder (juce::File::createTempFile ("lexameter-test"))
{
    // createTempFile yields a unique path that does not exist yet, and it is made into the
    // directory here.
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

} // namespace Lexameter::test
