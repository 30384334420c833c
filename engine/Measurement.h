#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace juce { class XmlElement; }

namespace Lexameter
{

/** The measured values of one file or one pass. Levels are in dB, with −100 for nothing measured. */
struct Measurement
{
    enum Kind { none = 0, playback = 1, exported = 2 };

    static constexpr int numFields = 18;

    int kind = none;
    bool finished = false;
    int pass = 0;                // counted by the processor from 1; 0 for files
    float seconds = 0.0f;        // measured length
    float rms = -100.0f;         // dB
    float peak = -100.0f;        // dBFS
    float truePeak = -100.0f;    // dB
    float noise = -100.0f;       // dB
    float head = -1.0f;          // seconds of room tone before the voice; −1 when unknown
    float tail = -1.0f;          // seconds of room tone after the voice; −1 when unknown
    bool headSilent = false;
    bool tailSilent = false;
    float gapSilence = 0.0f;     // seconds of digital silence between sounds
    bool noiseGated = false;
    int channels = 0;
    bool sameChannels = false;
    float sampleRate = 0.0f;     // Hz
    float startSeconds = -1.0f;  // position on the host's timeline; −1 when unknown

    /** The eighteen fields in their fixed order: ints as floats, bools as exactly 1 or 0. */
    std::array<float, numFields> toFloats() const;

    /** Rebuilds a measurement from toFloats() order: ints truncated, bools true above 0.5. */
    static Measurement fromFloats (const float* values);
};

/** Level over time of one file or pass, with its peak events. Never changed once published. */
struct History
{
    static constexpr int maxBins = 1024;
    static constexpr int maxEvents = 64;

    float power[maxBins] {};        // mean power per bin, linear
    float peak[maxBins] {};         // largest absolute sample per bin, linear
    int numBins = 0;
    double binSeconds = 0.1;        // seconds per bin
    float eventSeconds[maxEvents] {};
    float eventPeak[maxEvents] {};  // linear
    int numEvents = 0;
    int eventsTotal = 0;            // also those beyond the stored ones
};

/** A measured pass as the processor keeps it; copies share the history. */
struct PassResult
{
    Measurement measurement;
    int64_t finishedAt = 0;         // milliseconds since 1970; 0 while the pass runs
    std::shared_ptr<History> history;

    /** The saved state's LastExport element, with a Map child when there is a history.
        Defined with the processor's saved state. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Reads a LastExport element: missing attributes take their defaults, non-finite values
        count as missing, arrays that cannot be decoded give no values. */
    static PassResult fromXml (const juce::XmlElement& lastExport);
};

} // namespace Lexameter
