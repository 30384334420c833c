/*
 * Judges one measurement: level, peak and noise against fixed thresholds, then items appended by
 * the adviceRules helpers in display order, then a summary chosen from all that was set.
 * countFailedChecks counts only pairs whose measured flag is set and whose passes flag is not.
 */
#include "Advice.h"

#include "AdviceRules.h"
#include "TextFormat.h"

#include <cmath>

namespace Lexameter
{

namespace
{
    // A level that is not a number (from a damaged record) counts as not measured. An infinite one
    // stays as it is: +inf must still fail, and −inf is already below the not-measured mark.
    float levelOrUnmeasured (float level)
    {
        return std::isnan (level) ? -100.0f : level;
    }
}

int Advice::countFailedChecks() const
{
    int failed = 0;

    // Relies on each passes flag directly following its measured flag: measured runs 0, 2, … 12,
    // the seven pairs. Level measured and failing, with the rest passing, gives 1.
    for (int measured = levelMeasured; measured <= mp3SettingsMeasured; measured += 2)
        if (checks[(size_t) measured] && ! checks[(size_t) measured + 1])
            ++failed;

    return failed;
}

void Advice::addItem (int severity, juce::String title, juce::StringArray lines)
{
    Item item;
    item.severity = severity;
    item.title = std::move (title);
    item.lines = std::move (lines);
    items.push_back (std::move (item));
}

juce::StringArray joinLines (const juce::StringArray& first, juce::StringArray more)
{
    auto joined = first;
    joined.addArray (more);
    return joined;
}

juce::StringArray makeLines (juce::String a, juce::String b)
{
    juce::StringArray lines;
    lines.add (std::move (a));
    lines.add (std::move (b));
    return lines;
}

Advice createAdvice (const Measurement& measurement, const History* history, const FileInfo* fileInfo)
{
    using namespace adviceRules;

    Advice advice;

    // Written as "not above" so that a NaN average counts as nothing measured.
    if (! (measurement.rms > -99.0f))
    {
        advice.summary = "Nothing to measure: it was silent. Is this plugin on the output your chapter plays through?";
        return advice;
    }

    Levels levels;
    // The thresholds below apply to roundToTenth's values, not to the raw readings.
    levels.average = roundToTenth (measurement.rms);
    levels.peak = roundToTenth (levelOrUnmeasured (measurement.peak));
    levels.truePeak = roundToTenth (levelOrUnmeasured (measurement.truePeak));
    levels.noise = roundToTenth (levelOrUnmeasured (measurement.noise));

    auto& checks = advice.checks;
    checks[Advice::levelMeasured] = true;
    checks[Advice::peakMeasured] = true;
    checks[Advice::noiseMeasured] = true;
    // The limits are inclusive: average from −23 to −18, peak at most −3, noise at most −60. A NaN
    // peak or noise entered as −100.
    checks[Advice::levelPasses] = levels.average >= -23.0f && levels.average <= -18.0f;
    checks[Advice::peakPasses] = levels.peak <= -3.0f;
    checks[Advice::noisePasses] = levels.noise <= -60.0f;

    // One gain plan is shared by the noise, level, peak and pass items, appended in that order.
    const auto plan = planGain (levels, checks[Advice::levelPasses], checks[Advice::noisePasses]);
    addNoiseItem (advice, levels, plan);
    addLevelItem (advice, levels, plan, fileInfo != nullptr);
    addPeakItems (advice, levels, plan, history);
    addPassItems (advice, levels, plan);

    // Room tone and length are judged only for an exported measurement. Otherwise those pairs stay
    // unmeasured and never count as failed.
    if (measurement.kind == Measurement::exported)
    {
        addRoomToneAdvice (advice, measurement.head, true, Advice::startRoomToneMeasured, Advice::startRoomToneShort);
        addRoomToneAdvice (advice, measurement.tail, false, Advice::endRoomToneMeasured, Advice::endRoomToneShort);
        addLengthAdvice (advice, measurement);
    }

    addEditedSilenceAdvice (advice, measurement);

    if (fileInfo != nullptr)
        addFileFormatAdvice (advice, *fileInfo);
    else
        addProjectRateAdvice (advice, measurement);

    advice.summary = chooseSummary (advice, measurement, fileInfo);
    return advice;
}

} // namespace Lexameter
