#pragma once

#include "FileInfo.h"
#include "Measurement.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace Lexameter
{

/** The judgement of one measurement: which checks pass, what to do, in order, and a closing sentence. */
struct Advice
{
    enum Severity { toFix = 0, passes = 1, note = 2 };

    /** Indices into checks: seven measured/passes pairs, then five single flags. */
    enum Check
    {
        levelMeasured = 0, levelPasses,
        peakMeasured, peakPasses,
        noiseMeasured, noisePasses,
        startRoomToneMeasured, startRoomTonePasses,
        endRoomToneMeasured, endRoomTonePasses,
        lengthMeasured, lengthPasses,
        mp3SettingsMeasured, mp3SettingsPass,
        peaksPassOnlyJust,
        soundsEdited,
        projectRateNot44k,
        startRoomToneShort,             // passes, but shorter or longer than the start's range
        endRoomToneShort,               // passes, but shorter than the end's range
        numChecks
    };

    struct Item
    {
        int severity = toFix;           // a Severity
        juce::String title;
        juce::StringArray lines;        // one sentence a line
        juce::StringArray r88Lines;     // the same fix as R-88 settings; empty when there is no such wording
    };

    std::array<bool, numChecks> checks {};
    std::vector<Item> items;            // in display order
    juce::String summary;

    /** The number of measured pairs that do not pass: the count of things to fix. */
    int countFailedChecks() const;

    /** Appends an item with no R-88 lines. */
    void addItem (int severity, juce::String title, juce::StringArray lines);
};

/** Judges a measurement. history supplies the peak events and may be null; fileInfo is given for a
    checked file and null for a measured pass. Pure; called on the message thread. */
Advice createAdvice (const Measurement& measurement, const History* history, const FileInfo* fileInfo);

/** Judges the room tone at one end: seconds −1 when it was not found; pairIndex is the measured flag
    of that end (its passes flag follows it), shortIndex the flag set when it passes but lies outside
    the range asked of that end. */
void addRoomToneAdvice (Advice& advice, float seconds, bool atStart, int pairIndex, int shortIndex);

/** A copy of first followed by the strings of more. */
juce::StringArray joinLines (const juce::StringArray& first, juce::StringArray more);

/** Two lines, a then b. */
juce::StringArray makeLines (juce::String a, juce::String b);

} // namespace Lexameter
