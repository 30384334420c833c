#pragma once

#include "Advice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Expected advice items written as UTF-8 literals; MINUS is the minus sign U+2212.
#define MINUS "\xe2\x88\x92"

namespace Lexameter::test
{

struct ExpectedItem
{
    int severity;
    std::string title;
    std::vector<std::string> lines;
    std::vector<std::string> r88Lines;
};

inline std::vector<std::string> toStrings (const juce::StringArray& lines)
{
    std::vector<std::string> result;
    for (const auto& line : lines)
        result.push_back (line.toStdString());
    return result;
}

inline std::vector<std::string> titlesOf (const Advice& advice)
{
    std::vector<std::string> titles;
    for (const auto& item : advice.items)
        titles.push_back (item.title.toStdString());
    return titles;
}

/** Every item in order, with its severity, title, lines and R-88 lines. */
inline void expectItems (const Advice& advice, const std::vector<ExpectedItem>& expected)
{
    ASSERT_EQ (advice.items.size(), expected.size()) << testing::PrintToString (titlesOf (advice));

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "item " << i);
        const auto& item = advice.items[i];
        EXPECT_EQ (item.severity, expected[i].severity);
        EXPECT_EQ (item.title.toStdString(), expected[i].title);
        EXPECT_EQ (toStrings (item.lines), expected[i].lines);
        EXPECT_EQ (toStrings (item.r88Lines), expected[i].r88Lines);
    }
}

/** The nineteen flags as a string of 0 and 1, index 0 first, for readable comparisons. */
inline std::string checksOf (const Advice& advice)
{
    std::string flags;
    for (auto flag : advice.checks)
        flags += flag ? '1' : '0';
    return flags;
}

/** An exported chapter whose level, peaks, noise, room tone and length all pass. */
inline Measurement cleanExport()
{
    Measurement m;
    m.kind = Measurement::exported;
    m.finished = true;
    m.seconds = 600.0f;
    m.rms = -20.0f;
    m.peak = -8.0f;
    m.truePeak = -7.5f;
    m.noise = -65.0f;
    m.head = 0.8f;
    m.tail = 3.0f;
    m.channels = 1;
    m.sampleRate = 44100.0f;
    return m;
}

/** An MP3 that meets every format rule. */
inline FileInfo goodMp3()
{
    FileInfo info;
    info.type = FileInfo::mp3;
    info.name = "chapter.mp3";
    info.sampleRate = 44100.0f;
    info.channels = 1;
    info.kbpsMin = 192;
    info.kbpsMax = 192;
    info.cbr = true;
    return info;
}

inline const std::string fileEnding = " in your project (a gain plugin or region gain), then export again.";
inline const std::string passEnding = ", with a gain plugin before this one or the region's gain.";
inline const std::string loudnessMeasure = "LOUDNESS: pick AUDIOBOOK and press MEASURE.";
inline const std::string loudnessApply = "Export the chapter, then press APPLY and export it again.";
inline const std::string fixAndDropSummary = "Fix it in the project, export again, and drop the new file in.";
inline const std::string readySummary = "Ready to upload. ACX's reviewers also listen for edits, mouth noises and a steady sound across chapters.";

} // namespace Lexameter::test
