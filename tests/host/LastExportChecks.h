#pragma once

#include "TestTone.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Lexameter::test
{

/** Checks of a saved LastExport element against what the test played through the plug-in. */
class LastExportChecks
{
public:
    /** What the test knows of an export besides the frames it played. */
    struct Export
    {
        double sampleRate = 48000.0;
        int channels = 2;
        double startSeconds = 0.0;    // the timeline position of its first frame
        int pass = 1;
        juce::int64 notBeforeMs = 0;    // ms since 1970: it was filed after this
    };

    /** Expects the measurement of an export of the played frames. */
    static void expectMeasures (const juce::XmlElement& lastExport, const TestTone::Statistics& played, const Export& expected);

    /** Expects the level map of the played tone: one bin per whole 0.1 s, each at the tone's level. */
    static void expectMapOfTone (const juce::XmlElement& lastExport, const TestTone::Statistics& played, double sampleRate = 48000.0);

    /** The little-endian floats that a Base64 attribute text holds; empty when it cannot be decoded. */
    static std::vector<float> decodeFloats (const juce::String& base64);
};

} // namespace Lexameter::test
