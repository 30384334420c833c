/*
 * Plans one gain change and any noise reduction from the measured average and noise floor, then
 * writes the noise, level, peak and pass items from that single GainPlan. planGain aims the
 * average at −20 dB and keeps 0.5 dB of margin on the limits it works against: −60.5 dB for the
 * noise and −22.5 dB for the low end of the level. Peak and noise figures are given as they will
 * be after the planned gain. The R-88 LOUDNESS steps appear once: in the level item when
 * presetFits, otherwise in the peak item.
 */
#include "AdviceRules.h"

#include "TextFormat.h"

#include <algorithm>
#include <cmath>

namespace Lexameter::adviceRules
{

namespace
{
    // Levels are tenths, so every sum is taken back to a tenth before it meets a limit: otherwise
    // float error can tip a sum that is exactly on a limit, or a whole number, to the wrong side.
    float sumOf (float a, float b)
    {
        return roundToTenth (a + b);
    }

    // The smallest whole number of dB not below value.
    int wholeDbAtLeast (float value)
    {
        // Rounding first keeps float error from pushing 5.0 up to 6; clamping keeps the cast
        // defined, and std::fmax turns a NaN into −1e6. Example: 5.04 gives 5, while 5.1 gives 6.
        return (int) std::fmin (std::fmax (std::ceil (roundToTenth (value)), -1.0e6f), 1.0e6f);
    }

    bool isMeasured (float level)
    {
        // Levels at −99 dB or lower stand for no measurement; the Analyser reports −100 dB when it
        // has none.
        return level > -99.0f;
    }

    juce::String acxRange()
    {
        return "(ACX: " + formatWholeDb (-23.0f) + " to " + formatWholeDb (-18.0f) + ")";
    }

    juce::String noiseTooLoudTitle (float noise)
    {
        return "Room noise too loud: " + formatSignedDb (noise) + " (ACX: " + formatWholeDb (-60.0f) + " or lower)";
    }

    juce::String gainEnding (bool forFile)
    {
        // For a finished file the gain has to go into the project and be exported again; otherwise
        // it goes ahead of this plugin.
        return forFile ? " in your project (a gain plugin or region gain), then export again."
                       : ", with a gain plugin before this one or the region's gain.";
    }

    juce::String presetLine (const juce::String& direction, float gain)
    {
        return "That sets about " + minusSign() + "19 LUFS, every peak under " + formatWholeDb (-3.0f)
             + ". (Or " + direction + " OUTPUT LEVEL by " + formatDbAmount (gain) + ".)";
    }

    juce::String peakCountBeginning (int eventsTotal)
    {
        // words[0] is "Two", so a count n from 2 to 10 reads words[n − 2]. A count of 1 has its
        // own wording, and 0, negative counts and counts above 10 are written as digits.
        static const char* const words[] = { "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten" };

        if (eventsTotal == 1)
            return "One peak over ";

        if (eventsTotal >= 2 && eventsTotal <= 10)
            return juce::String (words[eventsTotal - 2]) + " peaks over ";

        return juce::String (eventsTotal) + " peaks over ";
    }

    juce::String peakListTitle (const History& history)
    {
        // At most six times are listed, and never more than were stored. Example: 9 events in all,
        // with 8 stored, lists 6 times and appends "and 3 more".
        const auto shown = std::clamp (history.numEvents, 0, std::min (6, History::maxEvents));

        juce::StringArray times;
        for (int i = 0; i < shown; ++i)
            times.add (formatTime (history.eventSeconds[i]));

        auto title = peakCountBeginning (history.eventsTotal) + formatWholeDb (-3.0f) + ": " + times.joinIntoString (", ");

        if (history.eventsTotal > shown)
            title << " and " << juce::String (history.eventsTotal - shown) << " more";

        return title;
    }
}

juce::StringArray loudnessSteps()
{
    return makeLines ("LOUDNESS: pick AUDIOBOOK and press MEASURE.",
                      "Export the chapter, then press APPLY and export it again.");
}

GainPlan planGain (const Levels& levels, bool levelPasses, bool noisePasses)
{
    const auto level = levels.average;
    const auto noise = levels.noise;
    GainPlan plan;

    if (levelPasses)
    {
        // The level passes but the noise does not. A cut that brings the noise to −60.5 dB is kept
        // only if the average still ends at −22.5 dB or above. Example: average −18.5 and noise
        // −58 give a −2.5 cut and an average of −21, so the cut stays. Average −20 and noise −55
        // would need −5.5 and leave −25.5, so noise reduction is asked for instead.
        if (! noisePasses)
        {
            const auto cut = roundToTenth (-60.5f - noise);

            if (sumOf (cut, level) >= -22.5f)
            {
                plan.gain = cut;
            }
            else
            {
                // ceil (noise + 61) is the reduction that takes the noise to −61 dB or lower: 6 dB
                // for noise at −55.
                plan.noiseReduction = wholeDbAtLeast (noise + 61.0f);
                plan.keepLevel = true;
            }
        }
    }
    else
    {
        // The level is out of range, so the gain moves the average to −20 dB, up or down.
        plan.gain = roundToTenth (-20.0f - level);

        // A noise floor that was not measured cannot limit the raise.
        if (plan.gain > 0.0f && isMeasured (noise) && sumOf (plan.gain, noise) > -60.5f)
        {
            // spare is the most the noise allows and enough is what reaches −22.5. Example:
            // average −24 and noise −62 give a 4 dB raise that would put the noise at −58. Both
            // spare and enough are 1.5, so the raise stops at 1.5. With an average of −26, enough
            // is 3.5, which spare cannot cover, so the full 6 dB raise stays and 5 dB of reduction
            // is asked for.
            const auto spare = roundToTenth (-60.5f - noise);
            const auto enough = roundToTenth (-22.5f - level);

            if (spare >= enough)
            {
                plan.gain = spare;
                plan.partialRaise = true;
            }
            else
            {
                plan.noiseReduction = wholeDbAtLeast (sumOf (plan.gain, noise) + 61.0f);
            }
        }
        else if (plan.gain < 0.0f && ! noisePasses && sumOf (plan.gain, noise) > -60.0f)
        {
            // Example: average −15 and noise −50 give a −5 cut that leaves the noise at −55, so 6
            // dB of reduction is added.
            plan.noiseReduction = wholeDbAtLeast (sumOf (plan.gain, noise) + 61.0f);
        }
    }

    // The preset fits only a full move of an out-of-range level. A partial raise, or a cut made
    // for the noise alone, needs a hand-set gain.
    plan.presetFits = plan.gain != 0.0f && ! plan.partialRaise && ! levelPasses;
    return plan;
}

void addNoiseItem (Advice& advice, const Levels& levels, const GainPlan& plan)
{
    if (plan.noiseReduction <= 0)
        return;

    // When the noise passes now, the reduction is needed because of the raise, so the title says
    // that instead of quoting the current noise.
    const auto title = advice.checks[Advice::noisePasses] ? juce::String ("Room noise will be too loud once the level goes up")
                                                          : noiseTooLoudTitle (levels.noise);

    advice.addItem (Advice::toFix, title,
                    joinLines (makeLines ("Bring the room noise down by at least " + formatDbAmount ((float) plan.noiseReduction)
                                              + " first, with noise reduction.",
                                          "Use only as much as it takes: too much sounds watery."),
                               { "Next recording: fans and computers off, blankets around you, closer to the mic." }));

    advice.items.back().r88Lines = makeLines ("EXPANDER: THRESHOLD just above your room noise (" + formatSignedDb (levels.noise)
                                                  + "), RATIO 2:1, RANGE about 12 dB.",
                                              "For steady hiss, a noise-reduction plugin is still best.");
}

void addLevelItem (Advice& advice, const Levels& levels, const GainPlan& plan, bool forFile)
{
    const auto gain = plan.gain;

    if (gain == 0.0f)
        return;

    const auto levelPasses = advice.checks[Advice::levelPasses];
    const auto newAverage = formatSignedDb (gain + levels.average);
    const auto midRange = "That puts the average at " + newAverage + ", mid-range.";

    if (gain > 0.0f)
    {
        const auto secondLine = plan.partialRaise
            ? "That puts the average at " + newAverage + ". Not all the way to " + formatWholeDb (-20.0f)
                  + ": higher would lift the room noise over " + formatWholeDb (-60.0f) + "."
            : midRange;

        advice.addItem (Advice::toFix, "Too quiet: average " + formatSignedDb (levels.average) + " " + acxRange(),
                        makeLines ("Raise the level by " + formatDbAmount (gain) + gainEnding (forFile), secondLine));

        // For plans from planGain, a raise that the preset does not fit is a partial raise, so the
        // user is kept off AUDIOBOOK, whose −19 LUFS would go past the spared room.
        advice.items.back().r88Lines = plan.presetFits
            ? joinLines (loudnessSteps(), { presetLine ("raise", gain) })
            : makeLines ("Raise OUTPUT LEVEL by " + formatDbAmount (gain) + ".",
                         "Not LOUDNESS's AUDIOBOOK: its " + minusSign() + "19 LUFS would lift the room noise over "
                             + formatWholeDb (-60.0f) + ".");
        return;
    }

    // A cut while the level passes is made for the noise, so the item is titled for the noise and
    // says where the noise ends up.
    const auto title = levelPasses ? noiseTooLoudTitle (levels.noise)
                                   : "Too loud: average " + formatSignedDb (levels.average) + " " + acxRange();
    const auto secondLine = levelPasses
        ? "The average stays in range at " + newAverage + ", and the room noise drops to "
              + formatSignedDb (gain + levels.noise) + "."
        : midRange;

    advice.addItem (Advice::toFix, title,
                    makeLines ("Lower the level by " + formatDbAmount (gain) + gainEnding (forFile), secondLine));

    advice.items.back().r88Lines = plan.presetFits
        ? joinLines (loudnessSteps(), { presetLine ("lower", gain) })
        : juce::StringArray { "Lower OUTPUT LEVEL by " + formatDbAmount (gain) + "." };
}

void addPeakItems (Advice& advice, const Levels& levels, const GainPlan& plan, const History* history)
{
    const auto gain = plan.gain;
    // Peaks are judged after the planned gain. Example: a −5 dB peak with a 4 dB raise becomes −1
    // dB and fails, although it passes now.
    const auto peakAfter = sumOf (gain, levels.peak);
    const auto truePeakAfter = sumOf (gain, levels.truePeak);

    if (peakAfter > -3.0f)
    {
        auto title = gain > 0.0f
            ? "Peaks will go over " + formatWholeDb (-3.0f) + " once the level goes up (to " + formatSignedDb (peakAfter) + ")"
            : "Peaks too high: " + formatSignedDb (peakAfter) + " (ACX: " + formatWholeDb (-3.0f) + " or lower)";

        juce::StringArray lines;

        // After a raise the listed peaks would not be the ones that go over.
        if (history != nullptr && history->eventsTotal > 0 && gain <= 0.0f)
        {
            title = peakListTitle (*history);

            // With more than eight peaks, listening to each one is not suggested.
            if (history->eventsTotal <= 8)
                lines.add (juce::String ("Listen to ") + (history->eventsTotal == 1 ? "it" : "them")
                           + " first: a pop or knock is better fixed by hand.");
        }

        lines.add ("Add a limiter with its ceiling at " + formatSignedDb (-3.5f) + (gain != 0.0f ? ", after the gain." : "."));

        // The limiting needed is the distance over the −3.5 ceiling. A +3 dB peak needs 6.5 dB,
        // which is over 6 and adds the compressor line; a −1 dB peak needs only 2.5.
        if (sumOf (peakAfter, 3.5f) > 6.0f)
            lines.add ("That's " + formatDbAmount (peakAfter + 3.5f)
                       + " of limiting: a gentle compressor before it sounds more natural.");

        advice.addItem (Advice::toFix, title, lines);

        // When presetFits, the level item already holds loudnessSteps, so this only points back to
        // them.
        advice.items.back().r88Lines = plan.presetFits
            ? juce::StringArray { "The LOUDNESS step above covers this: AUDIOBOOK sets CEILING to " + formatWholeDb (-3.0f) + "." }
            : joinLines (loudnessSteps(), { "Its CEILING holds every peak under " + formatWholeDb (-3.0f) + "." });
        // Failing peaks do not also get the milder true-peak note below.
        return;
    }

    // The sample peaks pass but the peak between samples is over −3 dB, so this is a note rather
    // than a fix.
    if (truePeakAfter > -3.0f)
    {
        advice.checks[Advice::peaksPassOnlyJust] = true;

        advice.addItem (Advice::note, "Peaks pass, but only just: " + formatSignedDb (truePeakAfter) + " between samples",
                        makeLines ("ACX's MP3 encoding can push that over " + formatWholeDb (-3.0f) + ".",
                                   "A limiter at " + formatSignedDb (-3.5f) + " (true-peak mode, if it has one) removes the risk."));

        advice.items.back().r88Lines = joinLines (loudnessSteps(), { "Its CEILING measures between samples, so the risk goes." });
    }
}

void addPassItems (Advice& advice, const Levels& levels, const GainPlan& plan)
{
    // Without a measured noise floor there is no figure to show after the raise.
    if (plan.gain > 0.0f && advice.checks[Advice::noisePasses] && plan.noiseReduction == 0 && isMeasured (levels.noise))
        advice.addItem (Advice::passes,
                        "Noise floor: no change needed (" + formatSignedDb (plan.gain + levels.noise) + " after the raise, still a pass)",
                        {});

    // The figure shows the cost of lowering the noise to −60 dB by gain alone. Example: average
    // −20 with noise −55 gives −25, which is under −23.
    if (plan.keepLevel)
        advice.addItem (Advice::passes,
                        advice.checks[Advice::peakPasses] ? "Level and peaks already pass" : "Level already passes",
                        { "Don't turn the whole chapter down to hide the noise: the average would fall to "
                              + formatSignedDb (levels.average - (levels.noise + 60.0f)) + ", under " + formatWholeDb (-23.0f) + "." });
}

} // namespace Lexameter::adviceRules
