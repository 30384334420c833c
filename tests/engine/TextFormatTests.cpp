/*
 * Tests the text helpers: the Unicode minus sign, rounding to a tenth, and the formatters for
 * signed dB, whole dB, unsigned dB amounts, seconds, clock time and kilohertz. Most tests feed
 * float values through expectTexts and compare the output with UTF-8 strings.
 */
#include "TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Lexameter;

// The UTF-8 bytes of U+2212, which the first test checks minusSign() returns; written as a macro
// so it joins adjacent string literals.
#define MINUS "\xe2\x88\x92"

namespace
{
    struct Row
    {
        float value;
        std::string expected;   // UTF-8
    };

    // The juce::String is converted to std::string, so each comparison is on the UTF-8 bytes.
    void expectTexts (const std::function<juce::String (float)>& format, std::initializer_list<Row> rows)
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << "value " << row.value);
            EXPECT_EQ (format (row.value).toStdString(), row.expected);
        }
    }
}

TEST (TextFormat, MinusSignIsOneCharacterInUtf8)
{
    const auto minus = minusSign();
    EXPECT_EQ (minus.length(), 1);
    // One code point, U+2212, rather than an ASCII hyphen.
    EXPECT_EQ ((juce::juce_wchar) minus[0], (juce::juce_wchar) 0x2212);
    EXPECT_EQ (minus.toStdString(), std::string ("\xe2\x88\x92"));
}

// The expectations hold for these exact float literals: -23.05f becomes -23.1 and 5.05f becomes
// 5.1, both away from zero.
TEST (TextFormat, RoundToTenthHalvesAwayFromZeroInSinglePrecision)
{
    EXPECT_EQ (roundToTenth (-23.04f), -23.0f);
    EXPECT_EQ (roundToTenth (-23.05f), -23.1f);
    EXPECT_EQ (roundToTenth (0.95f), 1.0f);
    EXPECT_EQ (roundToTenth (5.05f), 5.1f);
    EXPECT_EQ (roundToTenth (5.04f), 5.0f);
    EXPECT_EQ (roundToTenth (-0.05f), -0.1f);
}

// One decimal place, with a plus for positive values and U+2212 for negative ones. There is no
// sign when the value rounds to zero, so -0.04 gives "0.0 dB". -18.25 becomes 18.3, away from
// zero.
TEST (TextFormat, SignedDb)
{
    expectTexts (formatSignedDb, {
        { -18.25f, MINUS "18.3 dB" },
        { 2.0f, "+2.0 dB" },
        { 0.04f, "0.0 dB" },
        { -0.04f, "0.0 dB" },      // rounds to a negative zero: no sign
        { 0.0f, "0.0 dB" },
        { -0.0f, "0.0 dB" },
        { 0.05f, "+0.1 dB" },
        { -0.05f, MINUS "0.1 dB" },
        { -100.0f, MINUS "100.0 dB" },
        { -60.5f, MINUS "60.5 dB" },
        { -3.5f, MINUS "3.5 dB" },
        { 12.96f, "+13.0 dB" },
    });
}

// The minus comes from the unrounded value, so -0.3 prints as minus 0 dB. The magnitude rounds
// half to even: 2.5 gives 2 and 3.5 gives 4.
TEST (TextFormat, WholeDbSignFollowsTheUnroundedValue)
{
    expectTexts (formatWholeDb, {
        { -23.0f, MINUS "23 dB" },
        { -3.0f, MINUS "3 dB" },
        { -100.0f, MINUS "100 dB" },
        { 12.0f, "12 dB" },        // never a plus
        { 0.0f, "0 dB" },
        { -0.3f, MINUS "0 dB" },
        { 2.5f, "2 dB" },          // halves to even
        { 3.5f, "4 dB" },
        { -2.5f, MINUS "2 dB" },
    });
}

// Prints the magnitude to one decimal; -2.46 and 2.46 both give "2.5 dB".
TEST (TextFormat, DbAmountDropsTheSign)
{
    expectTexts (formatDbAmount, {
        { -2.46f, "2.5 dB" },
        { 2.46f, "2.5 dB" },
        { 6.0f, "6.0 dB" },
        { -0.04f, "0.0 dB" },
        { -4.5f, "4.5 dB" },
        { 0.05f, "0.1 dB" },
    });
}

TEST (TextFormat, Seconds)
{
    // One decimal followed by " s"; 0.94 gives 0.9 and 0.95 gives 1.0.
    expectTexts (formatSeconds, {
        { 9.25f, "9.3 s" },
        { 0.0f, "0.0 s" },
        { 0.94f, "0.9 s" },
        { 0.95f, "1.0 s" },
        { 30.0f, "30.0 s" },
        { 1.26f, "1.3 s" },
    });
}

TEST (TextFormat, TimeTruncatesToWholeSeconds)
{
    // Seconds are truncated, not rounded: 75.9 gives 75 s, shown as "1:15". An hour field appears
    // from 3600 on, and minutes are zero-padded only after it: 7322 gives "2:02:02".
    expectTexts (formatTime, {
        { 75.9f, "1:15" },
        { 3599.99f, "59:59" },
        { 3600.0f, "1:00:00" },
        { 0.4f, "0:00" },
        { 7322.0f, "2:02:02" },
        { 0.0f, "0:00" },
        { 59.999f, "0:59" },
        { 36000.0f, "10:00:00" },
    });
}

TEST (TextFormat, TimeOfValuesNoIntCanHoldStaysDefined)
{
    // Values no int can hold, NaN and infinity, both give "0:00".
    EXPECT_EQ (formatTime (std::numeric_limits<float>::quiet_NaN()).toStdString(), "0:00");
    EXPECT_EQ (formatTime (std::numeric_limits<float>::infinity()).toStdString(), "0:00");
}

TEST (TextFormat, Kilohertz)
{
    // One decimal, except that a zero tenth is dropped: 48000 gives "48 kHz" and 47999 also rounds
    // to 48. 44101 still gives 44.1.
    expectTexts (formatKilohertz, {
        { 44100.0f, "44.1 kHz" },
        { 48000.0f, "48 kHz" },
        { 96000.0f, "96 kHz" },
        { 88200.0f, "88.2 kHz" },
        { 22050.0f, "22 kHz" },    // 22.05 in single precision lies just under 0.05 above 22
        { 11025.0f, "11 kHz" },
        { 47999.0f, "48 kHz" },
        { 0.0f, "0 kHz" },
        { 32000.0f, "32 kHz" },
        { 44101.0f, "44.1 kHz" },
        { 176400.0f, "176.4 kHz" },
    });
}
