/*
 * Turns a file's format and a project's sample rate into advice items, and picks the closing
 * summary line. A wrong MP3 setting becomes an item to fix, while a file that is not an MP3, or a
 * project at another rate, gets only a note. chooseSummary reads whatever items the Advice already
 * holds, so it belongs after the rules that add them.
 */
#include "AdviceRules.h"

#include "TextFormat.h"

#include <algorithm>
#include <cmath>

namespace Lexameter::adviceRules
{

namespace
{
    // A rate within 1 Hz of 44.1 kHz counts as 44.1 kHz.
    bool isCdRate (float sampleRate)
    {
        // 44099 Hz still counts, since the difference is exactly 1; 48000 Hz does not.
        return std::abs (sampleRate - 44100.0f) <= 1.0f;
    }

    const char* const reviewersListen = "ACX's reviewers also listen for edits, mouth noises and a steady sound across chapters.";
}

void addFileFormatAdvice (Advice& advice, const FileInfo& fileInfo)
{
    const auto rateFits = isCdRate (fileInfo.sampleRate);

    // A file that is not an MP3 returns before the MP3 checks are marked, so mp3SettingsMeasured
    // and mp3SettingsPass keep their earlier values.
    if (fileInfo.type != FileInfo::mp3)
    {
        auto title = "ACX takes MP3s: this is a " + fileInfo.getTypeName();

        if (! rateFits)
            title << " at " << formatKilohertz (fileInfo.sampleRate);

        advice.addItem (Advice::note, title,
                        { "Make the MP3 (192 kbps or higher, CBR, 44.1 kHz) and check that too: encoding can raise the peaks." });
        return;
    }

    juce::StringArray problems;

    // A minimum of 0, or of 192 or more, adds no bit-rate problem. Example: a VBR file whose
    // lowest frame is 128 kbps gives "as low as 128 kbps" here and the VBR entry below.
    if (fileInfo.kbpsMin >= 1 && fileInfo.kbpsMin <= 191)
        problems.add (fileInfo.cbr ? juce::String (fileInfo.kbpsMin) + " kbps"
                                   : "as low as " + juce::String (fileInfo.kbpsMin) + " kbps");

    if (fileInfo.kbpsMin > 0 && ! fileInfo.cbr)
        problems.add ("variable bit rate (VBR)");

    if (! rateFits)
        problems.add (formatKilohertz (fileInfo.sampleRate));

    advice.checks[Advice::mp3SettingsMeasured] = true;
    advice.checks[Advice::mp3SettingsPass] = problems.isEmpty();

    if (! problems.isEmpty())
        advice.addItem (Advice::toFix, "Wrong MP3 settings: " + problems.joinIntoString (", "),
                        { "Export the MP3 again at 192 kbps or higher, CBR, 44.1 kHz. ACX rejects anything else." });
}

void addProjectRateAdvice (Advice& advice, const Measurement& measurement)
{
    // The negated test also returns for a rate that is not a number, since NaN > 0 is false.
    if (! (measurement.sampleRate > 0.0f) || isCdRate (measurement.sampleRate))
        return;

    advice.checks[Advice::projectRateNot44k] = true;
    advice.addItem (Advice::note, "Project runs at " + formatKilohertz (measurement.sampleRate) + " (ACX wants 44.1 kHz)",
                    { "Choose 44.1 kHz when you export." });
}

juce::String chooseSummary (const Advice& advice, const Measurement& measurement, const FileInfo* fileInfo)
{
    // Any single toFix item switches the summary to the fix lines, whichever rule added it.
    const auto fixes = std::any_of (advice.items.begin(), advice.items.end(),
                                    [] (const Advice::Item& item) { return item.severity == Advice::toFix; });

    if (fileInfo != nullptr)
    {
        if (fixes)
            return "Fix it in the project, export again, and drop the new file in.";

        return fileInfo->type == FileInfo::mp3 ? "Ready to upload. " + juce::String (reviewersListen)
                                               : "Level, peaks and noise pass. " + juce::String (reviewersListen);
    }

    // Playback measurements get this line whether or not anything must be fixed.
    if (measurement.kind != Measurement::exported)
        return "From playback: only what you played. Export the whole chapter for the full check.";

    if (fixes)
        return "Then export again, with this plugin still last.";

    return "Export as MP3: 192 kbps or higher, CBR, 44.1 kHz. " + juce::String (reviewersListen);
}

} // namespace Lexameter::adviceRules
