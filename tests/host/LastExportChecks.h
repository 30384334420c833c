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
    /** Expects the measurement of an export of the played frames that began at the given
        timeline seconds, as pass number pass, filed after the given time (ms since 1970). */
    static void expectMeasures (const juce::XmlElement& lastExport, const TestTone::Statistics& played,
                                double startSeconds, int pass, juce::int64 notBeforeMs);

    /** Expects the level map of the played tone: one bin per whole 0.1 s, each at the tone's level. */
    static void expectMapOfTone (const juce::XmlElement& lastExport, const TestTone::Statistics& played);

    /** The little-endian floats that a Base64 attribute text holds; empty when it cannot be decoded. */
    static std::vector<float> decodeFloats (const juce::String& base64);
};

} // namespace Lexameter::test
