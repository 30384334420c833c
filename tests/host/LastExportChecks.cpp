/*
 * Compares a LastExport element read from the plug-in's state with what the test played: its
 * attributes against TestTone statistics and the export's known settings, and its Map child's
 * Base64 float arrays, unpacked by decodeFloats, against the tone's steady level.
 */
#include "LastExportChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace Lexameter::test
{

void LastExportChecks::expectMeasures (const juce::XmlElement& lastExport, const TestTone::Statistics& played, const Export& expected)
{
    // This tolerance applies to the rms and peak levels and bounds how far the true peak may fall
    // below the sample peak.
    constexpr double levelTolerance = 0.01;    // dB

    EXPECT_TRUE (lastExport.hasTagName ("LastExport"));
    // Every attribute is read as a double, so whole numbers compare exactly.
    EXPECT_EQ (lastExport.getDoubleAttribute ("kind"), 2.0);
    EXPECT_EQ (lastExport.getDoubleAttribute ("finished"), 1.0);
    EXPECT_EQ (lastExport.getDoubleAttribute ("pass"), (double) expected.pass);

    // Every played frame is measured and nothing else: the length is exact to float precision.
    EXPECT_NEAR (lastExport.getDoubleAttribute ("seconds"), played.seconds (expected.sampleRate), 1.0e-5);

    EXPECT_NEAR (lastExport.getDoubleAttribute ("rms"), played.rmsDb(), levelTolerance);
    EXPECT_NEAR (lastExport.getDoubleAttribute ("peak"), played.peakDb(), levelTolerance);

    // The oversampled peak of a steady tone lies at its amplitude, 0.5.
    EXPECT_NEAR (lastExport.getDoubleAttribute ("truePeak"), 20.0 * std::log10 (0.5), 0.05);
    // An oversampled peak cannot lie below the highest sample, save for rounding.
    EXPECT_GE (lastExport.getDoubleAttribute ("truePeak"), played.peakDb() - levelTolerance);

    EXPECT_EQ (lastExport.getDoubleAttribute ("channels"), (double) expected.channels);
    EXPECT_EQ (lastExport.getDoubleAttribute ("sameChannels"), 0.0);
    EXPECT_EQ (lastExport.getDoubleAttribute ("sampleRate"), expected.sampleRate);
    EXPECT_NEAR (lastExport.getDoubleAttribute ("startSeconds"), expected.startSeconds, 1.0e-4);
    EXPECT_EQ (lastExport.getDoubleAttribute ("gapSilence"), 0.0);

    // Milliseconds since 1970 overflow an int, so the text is read as a 64-bit value.
    const auto finishedAt = lastExport.getStringAttribute ("finishedAt").getLargeIntValue();
    EXPECT_GE (finishedAt, expected.notBeforeMs);
    EXPECT_LE (finishedAt, juce::Time::currentTimeMillis());
}

void LastExportChecks::expectMapOfTone (const juce::XmlElement& lastExport, const TestTone::Statistics& played, double sampleRate)
{
    const auto* map = lastExport.getChildByName ("Map");
    // On failure ASSERT_NE returns from this function, so map is never used when it is null.
    ASSERT_NE (map, nullptr);

    EXPECT_DOUBLE_EQ (map->getDoubleAttribute ("binSeconds"), 0.1);
    EXPECT_EQ (map->getIntAttribute ("eventsTotal", -1), 0);    // the tone stays under −3 dBFS

    const auto power = decodeFloats (map->getStringAttribute ("power"));
    const auto peak = decodeFloats (map->getStringAttribute ("peak"));
    // At 48000 Hz a bin holds 4800 frames, so 96000 frames give 20 bins; a partial bin at the end
    // is not counted.
    const auto completeBins = (size_t) (played.frames / juce::roundToInt (sampleRate * 0.1));
    EXPECT_EQ (power.size(), completeBins);
    EXPECT_EQ (peak.size(), completeBins);

    const auto tonePower = (float) (played.powerSum / (double) played.frames);
    const auto firstOff = [] (const std::vector<float>& values, float expected, float tolerance)
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (! (std::abs (values[i] - expected) <= tolerance))
                return "bin " + std::to_string (i) + " holds " + std::to_string (values[i]);

        return std::string();
    };

    // Each power bin may differ from the tone's mean power by 1 % of it.
    EXPECT_EQ (firstOff (power, tonePower, tonePower * 0.01f), "") << "mean power " << tonePower;
    EXPECT_EQ (firstOff (peak, 0.5f, 0.002f), "") << "peak 0.5";

    EXPECT_TRUE (map->getStringAttribute ("eventSeconds").isEmpty());
    EXPECT_TRUE (map->getStringAttribute ("eventPeak").isEmpty());
}

std::vector<float> LastExportChecks::decodeFloats (const juce::String& base64)
{
    juce::MemoryOutputStream bytes;

    if (! juce::Base64::convertFromBase64 (bytes, base64))
        return {};

    // Bytes left over after the last whole group of four are ignored.
    std::vector<float> values (bytes.getDataSize() / 4);
    const auto* data = static_cast<const char*> (bytes.getData());

    for (size_t i = 0; i < values.size(); ++i)
    {
        // Bytes are read as little-endian whatever the machine's order, and memcpy moves the bits
        // into a float unchanged.
        const auto word = juce::ByteOrder::littleEndianInt (data + 4 * i);
        std::memcpy (&values[i], &word, sizeof (float));
    }

    return values;
}

} // namespace Lexameter::test
