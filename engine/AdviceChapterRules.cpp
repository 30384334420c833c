#include "AdviceRules.h"

#include "TextFormat.h"

#include <cmath>

namespace Lexameter
{

namespace
{
    /** What one end of a chapter must hold, and the amounts the advice aims at. */
    struct RoomToneRule
    {
        const char* place;
        const char* searched;       // where no voice was found when the analyser gives up
        const char* tooMuchRange;
        const char* noteRange;
        float shortBelow;           // seconds
        float longAbove;            // seconds; from here up to 5 s the room tone passes but is noted
        float trimTo;               // seconds left by a trim
        float addTo;                // seconds reached by an addition
        const char* lastLine;       // after the trim; may be null
    };

    const RoomToneRule startRule { "the start", "the first", " (ACX: 0.5 to 1 s)", " (ACX: 0.5 to 1 s)",
                                   0.5f, 1.0f, 0.8f, 0.8f, nullptr };
    const RoomToneRule endRule { "the end", "the last", " (ACX: 5 s at most)", " (ACX recommends 1 to 5 s)",
                                 1.0f, 5.0f, 3.0f, 1.5f, "A bounce tail counts too." };
}

void addRoomToneAdvice (Advice& advice, float seconds, bool atStart, int pairIndex, int shortIndex)
{
    // Below 0 means no room tone was found for this end; NaN counts as not found too.
    if (std::isnan (seconds) || seconds < 0.0f)
        return;

    const auto& rule = atStart ? startRule : endRule;
    const auto rounded = roundToTenth (seconds);
    const juce::String place (rule.place);

    advice.checks[(size_t) pairIndex] = true;
    advice.checks[(size_t) pairIndex + 1] = rounded <= 5.0f;

    juce::StringArray trim;

    // 30 s is what the analyser reports when no voice came within the first or last 30 s.
    if (rounded >= 30.0f)
        trim.add ("Trim " + place + ": there's no voice in " + rule.searched + " 30 s.");
    else
        trim.add ("Trim " + formatSeconds (rounded - rule.trimTo) + " from " + place + ".");

    if (rule.lastLine != nullptr)
        trim.add (rule.lastLine);

    if (rounded > 5.0f)
    {
        advice.addItem (Advice::toFix, "Too much room tone at " + place + ": " + formatSeconds (rounded) + rule.tooMuchRange, trim);
    }
    else if (rounded > rule.longAbove)
    {
        // Up to 5 s only the range is missed, not the limit: a note, which neither the verdict nor the fix count sees.
        advice.checks[(size_t) shortIndex] = true;
        advice.addItem (Advice::note, "Long room tone at " + place + ": " + formatSeconds (rounded) + rule.noteRange, trim);
    }
    else if (rounded < rule.shortBelow)
    {
        advice.checks[(size_t) shortIndex] = true;
        advice.addItem (Advice::note, "Short room tone at " + place + ": " + formatSeconds (rounded) + rule.noteRange,
                        { "Add " + formatSeconds (rule.addTo - rounded) + " of room tone at " + place + " (silence is fine)." });
    }
}

namespace adviceRules
{

void addLengthAdvice (Advice& advice, const Measurement& measurement)
{
    // A length that is not a number has no minutes to report.
    if (std::isnan (measurement.seconds))
        return;

    advice.checks[Advice::lengthMeasured] = true;
    advice.checks[Advice::lengthPasses] = measurement.seconds <= 7200.0f;

    if (advice.checks[Advice::lengthPasses])
        return;

    const auto minutes = juce::roundToInt ((double) (measurement.seconds / 60.0f));
    advice.addItem (Advice::toFix, "Too long: " + juce::String (minutes) + " minutes (ACX: 120 at most)",
                    { "Split this chapter into two files." });
}

void addEditedSilenceAdvice (Advice& advice, const Measurement& measurement)
{
    const auto silentGaps = measurement.gapSilence >= 0.5f;

    if (! silentGaps && ! measurement.noiseGated)
        return;

    advice.checks[Advice::soundsEdited] = true;

    juce::StringArray lines { "It sounds like an edit: ACX wants room tone throughout." };

    if (measurement.noiseGated)
        lines.add ("It passes, but hides how quiet your room really is.");

    lines.add ("On your gate, set the range, not its threshold, to about " + formatWholeDb (-12.0f) + ".");
    lines.add ("In Logic's Noise Gate that's the Reduction slider (it starts at " + formatWholeDb (-100.0f) + ").");

    advice.addItem (Advice::note,
                    silentGaps ? "Dead silence between words: " + formatSeconds (measurement.gapSilence) + " of the gaps"
                               : juce::String ("Dead silence between words: every pause"),
                    lines);

    advice.items.back().r88Lines = juce::StringArray { "EXPANDER: turn RANGE down from FULL to about 12 dB." };
}

} // namespace adviceRules
} // namespace Lexameter
