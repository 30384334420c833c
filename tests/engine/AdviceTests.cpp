/*
 * Checks how createAdvice turns a Measurement, an optional History of peak events and an optional
 * FileInfo into an Advice. An Advice holds items (severity, title, lines and r88Lines), a row of
 * check flags, a summary and countFailedChecks. Each test starts from cleanExport(), changes only
 * the levels or fields it is about, and compares the exact wording through the helpers from
 * AdviceExpectations.h. Many cases are worked plans in which a gain change moves the average, the
 * peaks and the room noise by the same number of dB. The plan then has to keep every figure inside
 * its limit, or it falls back to asking for noise reduction.
 */
#include "AdviceExpectations.h"

#include <limits>
#include <memory>

using namespace Lexameter;
using namespace Lexameter::test;

namespace
{
    // Shared follow-up lines of every noise-reduction item, so the expected items below can list
    // them without repeating the text.
    const std::string noiseLine2 = "Use only as much as it takes: too much sounds watery.";
    const std::string noiseLine3 = "Next recording: fans and computers off, blankets around you, closer to the mic.";
    const std::string noiseR88Line2 = "For steady hiss, a noise-reduction plugin is still best.";
    // MINUS is pasted between adjacent string literals, so it must expand to a string literal
    // itself. This range is appended to every "Too quiet" and "Too loud" title.
    const std::string acxRange = "(ACX: " MINUS "23 dB to " MINUS "18 dB)";

    // Every other field keeps the cleanExport() baseline, so a test that changes only these four
    // levels sees only level, peak and noise advice.
    Measurement withLevels (float rms, float noise, float peak, float truePeak)
    {
        auto m = cleanExport();
        m.rms = rms;
        m.noise = noise;
        m.peak = peak;
        m.truePeak = truePeak;
        return m;
    }

    // The FileInfo from goodMp3() selects the fileEnding wording of gain lines. Calling
    // createAdvice with a null FileInfo gives passEnding instead, as
    // MeasuredPassUsesThePluginGainEnding shows.
    Advice adviseFile (const Measurement& m, const History* history = nullptr)
    {
        const auto info = goodMp3();
        return createAdvice (m, history, &info);
    }

    // Writes the times into consecutive event slots, each with a peak of 0.9. eventsTotal is set
    // on its own, so a test can count more events than it stores. The list must fit in the
    // history's event arrays.
    std::shared_ptr<History> historyWithEvents (int eventsTotal, std::initializer_list<float> times)
    {
        auto history = std::make_shared<History>();
        for (auto t : times)
        {
            history->eventSeconds[history->numEvents] = t;
            history->eventPeak[history->numEvents] = 0.9f;
            ++history->numEvents;
        }
        history->eventsTotal = eventsTotal;
        return history;
    }
}

// Any average at or below −99 dB counts as silence, and so do NaN and −infinity. Every check flag
// is then cleared, no item is made and only the silent summary is given, with or without file
// info. The head of 20 s and the length of 9000 s would fail on their own (compare the 12 s head
// and the 8000 s length in CountFailedChecksCountsMeasuredPairsThatFail), so this shows that
// silence suppresses every other judgement.
TEST (Advice, SilentMeasurementGivesOnlyTheNothingToMeasureSummary)
{
    const auto info = goodMp3();
    const float silentLevels[] = { -100.0f, -99.0f, std::numeric_limits<float>::quiet_NaN(),
                                   -std::numeric_limits<float>::infinity() };

    for (auto rms : silentLevels)
    {
        SCOPED_TRACE (testing::Message() << "rms " << rms);
        auto m = cleanExport();
        m.rms = rms;
        m.head = 20.0f;
        m.seconds = 9000.0f;

        for (const auto* fileInfo : { (const FileInfo*) nullptr, &info })
        {
            const auto advice = createAdvice (m, nullptr, fileInfo);
            EXPECT_EQ (checksOf (advice), std::string (19, '0'));
            EXPECT_TRUE (advice.items.empty());
            EXPECT_EQ (advice.summary.toStdString(),
                       "Nothing to measure: it was silent. Is this plugin on the output your chapter plays through?");
            EXPECT_EQ (advice.countFailedChecks(), 0);
        }
    }

    // −98.9 dB is the first tenth above the −99 dB cut-off, so the level counts as measured again.
    auto justAudible = cleanExport();
    justAudible.rms = -98.9f;
    EXPECT_TRUE (adviseFile (justAudible).checks[Advice::levelMeasured]);
}

// The level range is −23 to −18 dB, both ends included, judged after rounding to a tenth with
// halves going away from zero. −23.05 rounds to −23.1 and fails, −17.95 rounds to −18.0 and
// passes, and −17.94 rounds to −17.9 and fails. The noise and both peaks pass, so an item appears
// exactly when the level fails.
TEST (Advice, LevelLimitsAreComparedAfterRoundingToATenth)
{
    struct Row { float rms; bool passes; };
    const Row rows[] = {
        { -23.04f, true }, { -23.05f, false }, { -23.0f, true }, { -18.0f, true },
        { -18.04f, true }, { -17.95f, true }, { -17.94f, false }, { -20.0f, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "rms " << row.rms);
        const auto advice = adviseFile (withLevels (row.rms, -65.0f, -8.0f, -7.5f));
        EXPECT_EQ (advice.checks[Advice::levelPasses], row.passes);
        EXPECT_EQ (advice.items.empty(), row.passes);
    }
}

TEST (Advice, PeakAndNoiseLimitsAreComparedAfterRoundingToATenth)
{
    struct Row { float peak; float noise; bool peakPasses; bool noisePasses; };
    const Row rows[] = {
        { -3.04f, -59.96f, true, true },
        { -2.95f, -59.95f, true, true },   // halves away from zero land on the limits
        { -2.94f, -59.94f, false, false },
        { -3.0f, -60.0f, true, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "peak " << row.peak << " noise " << row.noise);
        const auto advice = adviseFile (withLevels (-20.0f, row.noise, row.peak, row.peak));
        EXPECT_EQ (advice.checks[Advice::peakPasses], row.peakPasses);
        EXPECT_EQ (advice.checks[Advice::noisePasses], row.noisePasses);
        EXPECT_TRUE (advice.checks[Advice::peakMeasured] && advice.checks[Advice::noiseMeasured]);
    }
}

// The worked plans: one gain and one noise reduction, planned together.
TEST (Advice, LevelAndNoisePassLeavesOnlyThePeaks)
{
    // Only the peak fails (−1.0 against −3). The limiter ceiling is half a dB under the limit, at
    // −3.5. In checksOf each flag is one character, so the fourth character (peakPasses) is the
    // only 0 among the first six.
    const auto advice = adviseFile (withLevels (-20.0f, -65.0f, -1.0f, -0.5f));
    expectItems (advice, {
        { Advice::toFix, "Peaks too high: " MINUS "1.0 dB (ACX: " MINUS "3 dB or lower)",
          { "Add a limiter with its ceiling at " MINUS "3.5 dB." },
          { loudnessMeasure, loudnessApply, "Its CEILING holds every peak under " MINUS "3 dB." } },
    });
    EXPECT_EQ (checksOf (advice), "1110111111111100000");
    EXPECT_EQ (advice.countFailedChecks(), 1);
    EXPECT_EQ (advice.summary.toStdString(), fixAndDropSummary);
}

// The noise of −58 is 2 dB over its limit. A cut of 2.5 dB takes it to −60.5, half a dB under, and
// the average falls from −20 to −22.5, still inside −23. The cut alone is therefore the whole
// plan.
TEST (Advice, CutThatFitsTheLevelLowersItForTheNoise)
{
    const auto advice = adviseFile (withLevels (-20.0f, -58.0f, -10.0f, -9.5f));
    expectItems (advice, {
        { Advice::toFix, "Room noise too loud: " MINUS "58.0 dB (ACX: " MINUS "60 dB or lower)",
          { "Lower the level by 2.5 dB" + fileEnding,
            "The average stays in range at " MINUS "22.5 dB, and the room noise drops to " MINUS "60.5 dB." },
          { "Lower OUTPUT LEVEL by 2.5 dB." } },
    });
    EXPECT_EQ (checksOf (advice).substr (0, 6), "111110");
}

// Reaching −61 from −55 takes 6 dB of noise reduction. Turning the chapter down far enough to
// bring the noise to −60 would put the average at −27, below −23. So the level is kept, and a
// passes item explains why.
TEST (Advice, CutThatWouldDropTheLevelTooFarAsksForNoiseReduction)
{
    const auto advice = adviseFile (withLevels (-22.0f, -55.0f, -10.0f, -9.5f));
    expectItems (advice, {
        { Advice::toFix, "Room noise too loud: " MINUS "55.0 dB (ACX: " MINUS "60 dB or lower)",
          { "Bring the room noise down by at least 6.0 dB first, with noise reduction.", noiseLine2, noiseLine3 },
          { "EXPANDER: THRESHOLD just above your room noise (" MINUS "55.0 dB), RATIO 2:1, RANGE about 12 dB.", noiseR88Line2 } },
        { Advice::passes, "Level and peaks already pass",
          { "Don't turn the whole chapter down to hide the noise: the average would fall to " MINUS "27.0 dB, under " MINUS "23 dB." },
          {} },
    });
}

// When the peaks fail as well, the items run noise, then peaks, then the passes item, and the
// passes item's title narrows to the level alone.
TEST (Advice, KeptLevelWithLoudPeaksSaysOnlyTheLevelPasses)
{
    const auto advice = adviseFile (withLevels (-22.0f, -55.0f, -2.0f, -1.5f));
    ASSERT_EQ (advice.items.size(), 3u);
    EXPECT_EQ (advice.items[1].title.toStdString(), "Peaks too high: " MINUS "2.0 dB (ACX: " MINUS "3 dB or lower)");
    EXPECT_EQ (advice.items[2].title.toStdString(), "Level already passes");
    EXPECT_EQ (advice.items[2].severity, Advice::passes);
}

// A 6 dB raise takes the average from −26 to −20. It takes the noise from −70 to −64, which still
// passes, so a passes item reports the new floor and only the level counts as failed.
TEST (Advice, PlainRaiseLeavesTheNoiseFloorPassing)
{
    const auto advice = adviseFile (withLevels (-26.0f, -70.0f, -12.0f, -11.5f));
    expectItems (advice, {
        { Advice::toFix, "Too quiet: average " MINUS "26.0 dB " + acxRange,
          { "Raise the level by 6.0 dB" + fileEnding, "That puts the average at " MINUS "20.0 dB, mid-range." },
          { loudnessMeasure, loudnessApply,
            "That sets about " MINUS "19 LUFS, every peak under " MINUS "3 dB. (Or raise OUTPUT LEVEL by 6.0 dB.)" } },
        { Advice::passes, "Noise floor: no change needed (" MINUS "64.0 dB after the raise, still a pass)", {}, {} },
    });
    EXPECT_EQ (advice.countFailedChecks(), 1);
}

// The full 6 dB raise would lift the noise from −65 to −59. The raise stops at 4.5 dB instead, so
// the noise lands at −60.5 and the average at −21.5, which is inside the range. The r88 lines name
// OUTPUT LEVEL, since the AUDIOBOOK preset would aim higher.
TEST (Advice, RaiseStopsWhereTheNoiseFloorReachesItsLimit)
{
    const auto advice = adviseFile (withLevels (-26.0f, -65.0f, -12.0f, -11.5f));
    expectItems (advice, {
        { Advice::toFix, "Too quiet: average " MINUS "26.0 dB " + acxRange,
          { "Raise the level by 4.5 dB" + fileEnding,
            "That puts the average at " MINUS "21.5 dB. Not all the way to " MINUS "20 dB: higher would lift the room noise over " MINUS "60 dB." },
          { "Raise OUTPUT LEVEL by 4.5 dB.",
            "Not LOUDNESS's AUDIOBOOK: its " MINUS "19 LUFS would lift the room noise over " MINUS "60 dB." } },
        { Advice::passes, "Noise floor: no change needed (" MINUS "60.5 dB after the raise, still a pass)", {}, {} },
    });
}

// The noise of −62 allows at most a 1.5 dB raise, which would leave the average at −24.5, out of
// range. So the full 6 dB raise is asked for, after noise reduction: −62 + 6 = −56 needs 5 dB to
// reach −61. The noise item comes first, and noisePasses stays true because today's floor passes.
TEST (Advice, FullRaiseWithNoiseReductionWhenThePartialRaiseFallsShort)
{
    const auto advice = adviseFile (withLevels (-26.0f, -62.0f, -12.0f, -11.5f));
    expectItems (advice, {
        { Advice::toFix, "Room noise will be too loud once the level goes up",
          { "Bring the room noise down by at least 5.0 dB first, with noise reduction.", noiseLine2, noiseLine3 },
          { "EXPANDER: THRESHOLD just above your room noise (" MINUS "62.0 dB), RATIO 2:1, RANGE about 12 dB.", noiseR88Line2 } },
        { Advice::toFix, "Too quiet: average " MINUS "26.0 dB " + acxRange,
          { "Raise the level by 6.0 dB" + fileEnding, "That puts the average at " MINUS "20.0 dB, mid-range." },
          { loudnessMeasure, loudnessApply,
            "That sets about " MINUS "19 LUFS, every peak under " MINUS "3 dB. (Or raise OUTPUT LEVEL by 6.0 dB.)" } },
    });
    EXPECT_TRUE (advice.checks[Advice::noisePasses]);
}

// The 5 dB cut that centres the level takes the noise from −50 only to −55, still too loud. So
// noise reduction of 6 dB (to −61) comes first, and both the level and the noise count as failed.
TEST (Advice, CutThatLeavesTheNoiseOverAlsoAsksForNoiseReduction)
{
    const auto advice = adviseFile (withLevels (-15.0f, -50.0f, -9.0f, -8.5f));
    expectItems (advice, {
        { Advice::toFix, "Room noise too loud: " MINUS "50.0 dB (ACX: " MINUS "60 dB or lower)",
          { "Bring the room noise down by at least 6.0 dB first, with noise reduction.", noiseLine2, noiseLine3 },
          { "EXPANDER: THRESHOLD just above your room noise (" MINUS "50.0 dB), RATIO 2:1, RANGE about 12 dB.", noiseR88Line2 } },
        { Advice::toFix, "Too loud: average " MINUS "15.0 dB " + acxRange,
          { "Lower the level by 5.0 dB" + fileEnding, "That puts the average at " MINUS "20.0 dB, mid-range." },
          { loudnessMeasure, loudnessApply,
            "That sets about " MINUS "19 LUFS, every peak under " MINUS "3 dB. (Or lower OUTPUT LEVEL by 5.0 dB.)" } },
    });
    EXPECT_EQ (advice.countFailedChecks(), 2);
}

TEST (Advice, CutThatBringsTheNoiseUnderTheLimitNeedsNoReduction)
{
    // −16 → −20 takes the noise from −57 to −61: the cut alone is enough.
    const auto advice = adviseFile (withLevels (-16.0f, -57.0f, -9.0f, -8.5f));
    ASSERT_EQ (advice.items.size(), 1u);
    EXPECT_EQ (advice.items[0].title.toStdString(), "Too loud: average " MINUS "16.0 dB " + acxRange);
}

// Every noise value in this grid is over −60 after rounding, and every average passes. So the
// answer is either a single cut item, or noise reduction followed by "Level and peaks already
// pass"; never both and never a raise.
TEST (Advice, PassedLevelWithLoudNoiseNeverRaises)
{
    // Either a cut for the noise, or noise reduction with the level kept: never both, never a raise.
    for (float rms = -23.0f; rms <= -18.0f; rms += 0.5f)
        for (float noise = -59.9f; noise < -40.0f; noise += 0.7f)
        {
            SCOPED_TRACE (testing::Message() << "rms " << rms << " noise " << noise);
            const auto advice = adviseFile (withLevels (rms, noise, -12.0f, -11.5f));
            const auto titles = titlesOf (advice);
            ASSERT_FALSE (titles.empty());
            const auto cut = advice.items[0].lines[0].startsWith ("Lower the level by");
            const auto kept = titles.back() == "Level and peaks already pass";
            EXPECT_NE (cut, kept);
            EXPECT_EQ (titles.size(), cut ? 1u : 2u);
            for (const auto& item : advice.items)
                EXPECT_FALSE (item.lines[0].startsWith ("Raise"));
        }
}

TEST (Advice, NoiseReductionIsTheExactWholeNumberNeeded)
{
    // −44.7 asks for a raise of 24.7 dB; with the noise at −66.7 it would end at −42.0 and needs
    // exactly 19 dB to reach −61. A sum in plain single precision would ask for 20.
    const auto advice = adviseFile (withLevels (-44.7f, -66.7f, -40.0f, -39.5f));
    // The noise-reduction item comes before the raise it makes room for.
    ASSERT_GE (advice.items.size(), 2u);
    EXPECT_EQ (advice.items[0].lines[0].toStdString(), "Bring the room noise down by at least 19.0 dB first, with noise reduction.");
    EXPECT_EQ (advice.items[1].lines[0].toStdString(), "Raise the level by 24.7 dB" + fileEnding);
}

// With no file info, gain lines end with passEnding instead of fileEnding, both for a raise and
// for a cut.
TEST (Advice, MeasuredPassUsesThePluginGainEnding)
{
    auto m = withLevels (-26.0f, -70.0f, -12.0f, -11.5f);
    const auto advice = createAdvice (m, nullptr, nullptr);
    ASSERT_FALSE (advice.items.empty());
    EXPECT_EQ (advice.items[0].lines[0].toStdString(), "Raise the level by 6.0 dB" + passEnding);

    const auto cut = createAdvice (withLevels (-20.0f, -58.0f, -10.0f, -9.5f), nullptr, nullptr);
    ASSERT_FALSE (cut.items.empty());
    EXPECT_EQ (cut.items[0].lines[0].toStdString(), "Lower the level by 2.5 dB" + passEnding);
}

TEST (Advice, UnmeasuredNoiseFloorNeitherLimitsTheRaiseNorShowsAFigure)
{
    // A gate hides the noise floor (−100): there is nothing to raise it over and nothing to report.
    auto m = withLevels (-26.0f, -100.0f, -12.0f, -11.5f);
    m.noiseGated = true;
    auto advice = adviseFile (m);
    EXPECT_EQ (titlesOf (advice), (std::vector<std::string> { "Too quiet: average " MINUS "26.0 dB " + acxRange,
                                                              "Dead silence between words: every pause" }));
    EXPECT_EQ (advice.items[0].lines[1].toStdString(), "That puts the average at " MINUS "20.0 dB, mid-range.");

    // −70 → −20 is a 50 dB raise, which moves the peak from −60 to −10, still under −3. With the
    // floor hidden by the gate the raise is not cut short, and noisePasses stays set.
    m.rms = -70.0f;
    m.peak = -60.0f;
    m.truePeak = -59.5f;
    advice = adviseFile (m);
    ASSERT_EQ (advice.items.size(), 2u);
    EXPECT_EQ (advice.items[0].lines[0].toStdString(), "Raise the level by 50.0 dB" + fileEnding);
    EXPECT_TRUE (advice.checks[Advice::noisePasses]);
}

// The 6 dB raise takes the −5 dB peak to +1.0, so the title predicts the peak after the gain
// instead of listing the two stored events. The r88 line points back to the LOUDNESS step of the
// raise item, which comes first of the three items.
TEST (Advice, PeaksAfterARaiseAreNotListed)
{
    const auto history = historyWithEvents (2, { 12.0f, 80.0f });
    const auto advice = adviseFile (withLevels (-26.0f, -70.0f, -5.0f, -4.5f), history.get());
    ASSERT_EQ (advice.items.size(), 3u);
    const auto& peaks = advice.items[1];
    EXPECT_EQ (peaks.title.toStdString(), "Peaks will go over " MINUS "3 dB once the level goes up (to +1.0 dB)");
    EXPECT_EQ (toStrings (peaks.lines), (std::vector<std::string> { "Add a limiter with its ceiling at " MINUS "3.5 dB, after the gain." }));
    EXPECT_EQ (toStrings (peaks.r88Lines),
               (std::vector<std::string> { "The LOUDNESS step above covers this: AUDIOBOOK sets CEILING to " MINUS "3 dB." }));
}

// Event times show as m:ss, or h:mm:ss from an hour on: 75.9 s becomes 1:15 (the fraction is
// dropped) and 3725 s becomes 1:02:05. Counts up to ten are spelled out and 11 onward use digits.
// At most six times are listed, followed by "and N more", where N is eventsTotal minus the times
// shown (100 − 3 = 97). The listen line appears only for totals up to eight.
TEST (Advice, PeakEventsAreListedWhenTheGainDoesNotRise)
{
    struct Row
    {
        int eventsTotal;
        std::vector<float> times;
        std::string title;
        bool listen;
        std::string listenLine;
    };

    const Row rows[] = {
        { 1, { 75.9f }, "One peak over " MINUS "3 dB: 1:15", true, "Listen to it first: a pop or knock is better fixed by hand." },
        { 2, { 1.0f, 3725.0f }, "Two peaks over " MINUS "3 dB: 0:01, 1:02:05", true,
          "Listen to them first: a pop or knock is better fixed by hand." },
        { 8, { 1, 2, 3, 4, 5, 6, 7, 8 }, "Eight peaks over " MINUS "3 dB: 0:01, 0:02, 0:03, 0:04, 0:05, 0:06 and 2 more", true,
          "Listen to them first: a pop or knock is better fixed by hand." },
        { 9, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, "Nine peaks over " MINUS "3 dB: 0:01, 0:02, 0:03, 0:04, 0:05, 0:06 and 3 more", false, "" },
        { 10, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, "Ten peaks over " MINUS "3 dB: 0:01, 0:02, 0:03, 0:04, 0:05, 0:06 and 4 more", false, "" },
        { 11, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, "11 peaks over " MINUS "3 dB: 0:01, 0:02, 0:03, 0:04, 0:05, 0:06 and 5 more", false, "" },
        { 100, { 61, 62, 63 }, "100 peaks over " MINUS "3 dB: 1:01, 1:02, 1:03 and 97 more", false, "" },
        { 3, { 10, 20, 30 }, "Three peaks over " MINUS "3 dB: 0:10, 0:20, 0:30", true,
          "Listen to them first: a pop or knock is better fixed by hand." },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "events " << row.eventsTotal);
        // Built inline, so unlike historyWithEvents the event peaks are not set here.
        auto history = std::make_shared<History>();
        for (auto t : row.times)
            history->eventSeconds[history->numEvents++] = t;
        history->eventsTotal = row.eventsTotal;

        const auto advice = adviseFile (withLevels (-20.0f, -65.0f, -1.0f, -0.5f), history.get());
        std::vector<std::string> lines;
        if (row.listen)
            lines.push_back (row.listenLine);
        lines.push_back ("Add a limiter with its ceiling at " MINUS "3.5 dB.");

        expectItems (advice, {
            { Advice::toFix, row.title, lines, { loudnessMeasure, loudnessApply, "Its CEILING holds every peak under " MINUS "3 dB." } },
        });
    }
}

// The 5 dB cut leaves the +3 dB peak at −2, still over −3, so the stored event is listed. Its
// limiter line adds "after the gain", and its r88 line defers to the LOUDNESS step of the cut
// item.
TEST (Advice, PeakListAfterACutAddsTheGainToTheLimiterLine)
{
    const auto history = historyWithEvents (1, { 5.0f });
    const auto advice = adviseFile (withLevels (-15.0f, -70.0f, 3.0f, 3.5f), history.get());
    expectItems (advice, {
        { Advice::toFix, "Too loud: average " MINUS "15.0 dB " + acxRange,
          { "Lower the level by 5.0 dB" + fileEnding, "That puts the average at " MINUS "20.0 dB, mid-range." },
          { loudnessMeasure, loudnessApply,
            "That sets about " MINUS "19 LUFS, every peak under " MINUS "3 dB. (Or lower OUTPUT LEVEL by 5.0 dB.)" } },
        { Advice::toFix, "One peak over " MINUS "3 dB: 0:05",
          { "Listen to it first: a pop or knock is better fixed by hand.",
            "Add a limiter with its ceiling at " MINUS "3.5 dB, after the gain." },
          { "The LOUDNESS step above covers this: AUDIOBOOK sets CEILING to " MINUS "3 dB." } },
    });
}

TEST (Advice, PeaksAfterAGainThePresetDoesNotCoverNeedTheLoudnessSteps)
{
    // Used when the gain comes from OUTPUT LEVEL rather than the LOUDNESS preset, so the peaks
    // item needs its own loudness steps.
    const std::vector<std::string> ceilingSteps { loudnessMeasure, loudnessApply, "Its CEILING holds every peak under " MINUS "3 dB." };

    // A cut for the noise with the level passing: the peak events are listed, the limiter comes after the gain.
    const auto history = historyWithEvents (2, { 12.0f, 80.0f });
    // The 2.5 dB cut for the noise takes the 0 dB peak only to −2.5, still over −3, so the two
    // events are listed after the noise item.
    auto advice = adviseFile (withLevels (-20.0f, -58.0f, 0.0f, 0.5f), history.get());
    expectItems (advice, {
        { Advice::toFix, "Room noise too loud: " MINUS "58.0 dB (ACX: " MINUS "60 dB or lower)",
          { "Lower the level by 2.5 dB" + fileEnding,
            "The average stays in range at " MINUS "22.5 dB, and the room noise drops to " MINUS "60.5 dB." },
          { "Lower OUTPUT LEVEL by 2.5 dB." } },
        { Advice::toFix, "Two peaks over " MINUS "3 dB: 0:12, 1:20",
          { "Listen to them first: a pop or knock is better fixed by hand.",
            "Add a limiter with its ceiling at " MINUS "3.5 dB, after the gain." },
          ceilingSteps },
    });

    // A raise cut short for the noise floor.
    advice = adviseFile (withLevels (-26.0f, -65.0f, -6.0f, -5.5f), history.get());
    ASSERT_EQ (advice.items.size(), 3u);
    // Wraps just the peaks item, so that expectItems can check that one item on its own.
    Advice peaksOnly;
    peaksOnly.items = { advice.items[1] };
    expectItems (peaksOnly, {
        { Advice::toFix, "Peaks will go over " MINUS "3 dB once the level goes up (to " MINUS "1.5 dB)",
          { "Add a limiter with its ceiling at " MINUS "3.5 dB, after the gain." },
          ceilingSteps },
    });
    EXPECT_EQ (advice.items[2].title.toStdString(), "Noise floor: no change needed (" MINUS "60.5 dB after the raise, still a pass)");
}

TEST (Advice, EmptyPeakHistoryKeepsTheFigureInTheTitle)
{
    // A history with no events and eventsTotal at zero falls back to the measured figure in the
    // title.
    const auto history = std::make_shared<History>();
    const auto advice = adviseFile (withLevels (-20.0f, -65.0f, -1.0f, -0.5f), history.get());
    ASSERT_EQ (advice.items.size(), 1u);
    EXPECT_EQ (advice.items[0].title.toStdString(), "Peaks too high: " MINUS "1.0 dB (ACX: " MINUS "3 dB or lower)");
}

TEST (Advice, HeavyLimitingSuggestsACompressor)
{
    struct Row { float peak; std::vector<std::string> lines; };
    // The amount of limiting is the peak minus the −3.5 ceiling: 3.0 gives 6.5 dB and 2.6 gives
    // 6.1 dB, and both add the compressor line. 2.5 gives exactly 6.0 dB and does not, so the line
    // starts above 6 dB.
    const Row rows[] = {
        { 3.0f, { "Add a limiter with its ceiling at " MINUS "3.5 dB.",
                  "That's 6.5 dB of limiting: a gentle compressor before it sounds more natural." } },
        { 2.5f, { "Add a limiter with its ceiling at " MINUS "3.5 dB." } },
        { 2.6f, { "Add a limiter with its ceiling at " MINUS "3.5 dB.",
                  "That's 6.1 dB of limiting: a gentle compressor before it sounds more natural." } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "peak " << row.peak);
        const auto advice = adviseFile (withLevels (-20.0f, -65.0f, row.peak, row.peak + 0.5f));
        ASSERT_EQ (advice.items.size(), 1u);
        EXPECT_EQ (toStrings (advice.items[0].lines), row.lines);
    }
}

TEST (Advice, TruePeakJustOverGivesTheOnlyJustNote)
{
    // The note appears when the sample peak passes but the true peak rounds above −3. Here −2.9 dB
    // is measured between samples.
    const ExpectedItem note {
        Advice::note, "Peaks pass, but only just: " MINUS "2.9 dB between samples",
        { "ACX's MP3 encoding can push that over " MINUS "3 dB.",
          "A limiter at " MINUS "3.5 dB (true-peak mode, if it has one) removes the risk." },
        { loudnessMeasure, loudnessApply, "Its CEILING measures between samples, so the risk goes." }
    };

    // A note alone still gives the ready summary, with peakPasses set.
    auto advice = adviseFile (withLevels (-20.0f, -65.0f, -3.0f, -2.9f));
    expectItems (advice, { note });
    EXPECT_TRUE (advice.checks[Advice::peaksPassOnlyJust]);
    EXPECT_TRUE (advice.checks[Advice::peakPasses]);
    EXPECT_EQ (advice.summary.toStdString(), readySummary);

    // After a raise of 6 dB the true peak lands at the same place.
    advice = adviseFile (withLevels (-26.0f, -70.0f, -9.0f, -8.9f));
    ASSERT_EQ (advice.items.size(), 3u);
    EXPECT_EQ (advice.items[1].title.toStdString(), note.title);
    EXPECT_TRUE (advice.checks[Advice::peaksPassOnlyJust]);

    // Never together with the peaks item, and not for a true peak of exactly −3.
    advice = adviseFile (withLevels (-20.0f, -65.0f, -2.9f, -2.0f));
    // A sample peak of −2.9 fails outright, so the peaks item replaces the note.
    EXPECT_FALSE (advice.checks[Advice::peaksPassOnlyJust]);
    EXPECT_EQ (advice.items.size(), 1u);
    // A true peak of exactly −3.0 passes cleanly, so no item at all is made.
    advice = adviseFile (withLevels (-20.0f, -65.0f, -3.5f, -3.0f));
    EXPECT_FALSE (advice.checks[Advice::peaksPassOnlyJust]);
    EXPECT_TRUE (advice.items.empty());
}

TEST (Advice, CountFailedChecksCountsMeasuredPairsThatFail)
{
    auto m = withLevels (-15.0f, -50.0f, -1.0f, -0.5f);   // level, peak and noise fail
    m.head = 12.0f;                                       // start room tone fails
    m.tail = 0.5f;                                        // short, but passes
    m.seconds = 8000.0f;                                  // length fails
    m.gapSilence = 2.0f;                                  // a note, not a failed check
    auto info = goodMp3();
    info.kbpsMin = 128;
    info.kbpsMax = 128;                                   // MP3 settings fail
    const auto advice = createAdvice (m, nullptr, &info);
    EXPECT_EQ (checksOf (advice), "1010101011101001001");
    EXPECT_EQ (advice.countFailedChecks(), 6);

    // Flags set by hand on a default Advice show that a cleared passes flag counts only when its
    // measured flag is set. Flags outside the measured and passes pairs, such as soundsEdited or
    // peaksPassOnlyJust, add nothing.
    Advice unmeasured;
    unmeasured.checks[Advice::levelPasses] = false;
    unmeasured.checks[Advice::soundsEdited] = true;
    unmeasured.checks[Advice::peaksPassOnlyJust] = true;
    EXPECT_EQ (unmeasured.countFailedChecks(), 0);
}

TEST (Advice, LineHelpers)
{
    // joinLines appends the second list after the first, and two empty lists join into an empty
    // one.
    const auto two = makeLines ("a", "b");
    EXPECT_EQ (toStrings (two), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ (toStrings (joinLines (two, { "c", "d" })), (std::vector<std::string> { "a", "b", "c", "d" }));
    EXPECT_EQ (toStrings (joinLines ({}, {})), std::vector<std::string> {});

    // addItem with a severity, a title and lines alone leaves r88Lines empty.
    Advice advice;
    advice.addItem (Advice::note, "title", two);
    ASSERT_EQ (advice.items.size(), 1u);
    EXPECT_EQ (advice.items[0].severity, Advice::note);
    EXPECT_EQ (advice.items[0].title.toStdString(), "title");
    EXPECT_EQ (toStrings (advice.items[0].lines), toStrings (two));
    EXPECT_TRUE (advice.items[0].r88Lines.isEmpty());
}

TEST (Advice, DamagedLevelsCountAsNotMeasured)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // NaN noise and peaks raise no item and clear none of the first six flags; the valid −20 dB
    // average passes as usual.
    const auto advice = adviseFile (withLevels (-20.0f, nan, nan, nan));
    EXPECT_EQ (checksOf (advice).substr (0, 6), "111111");
    EXPECT_TRUE (advice.items.empty());

    // Too quiet with a damaged noise floor: the raise is not limited by it.
    const auto raised = adviseFile (withLevels (-26.0f, nan, -12.0f, -11.5f));
    ASSERT_EQ (raised.items.size(), 1u);
    EXPECT_EQ (raised.items[0].lines[1].toStdString(), "That puts the average at " MINUS "20.0 dB, mid-range.");
}

TEST (Advice, InfinitelyLoudLevelsFailInsteadOfPassing)
{
    // An infinite sample makes an infinite average and peak: that is not silence, and not a pass.
    const auto inf = std::numeric_limits<float>::infinity();
    // An infinite average is not taken for silence: the level and peak pairs fail ("101011"),
    // giving two failed checks and the fix-and-drop summary.
    auto advice = adviseFile (withLevels (inf, -65.0f, inf, inf));
    EXPECT_NE (advice.summary.toStdString(),
               "Nothing to measure: it was silent. Is this plugin on the output your chapter plays through?");
    EXPECT_EQ (checksOf (advice).substr (0, 6), "101011");
    EXPECT_EQ (advice.countFailedChecks(), 2);
    ASSERT_FALSE (advice.items.empty());
    EXPECT_TRUE (advice.items[0].title.startsWith ("Too loud: average "));
    EXPECT_EQ (advice.summary.toStdString(), fixAndDropSummary);

    // An infinite peak under a normal average asks for the limiter.
    advice = adviseFile (withLevels (-20.0f, -65.0f, inf, inf));
    // Only the peaks fail, and they get the plain limiter line at −3.5.
    EXPECT_EQ (checksOf (advice).substr (0, 6), "111011");
    ASSERT_EQ (advice.items.size(), 1u);
    EXPECT_TRUE (advice.items[0].title.startsWith ("Peaks too high: "));
    EXPECT_EQ (advice.items[0].lines[0].toStdString(), "Add a limiter with its ceiling at " MINUS "3.5 dB.");

    // A true peak alone at infinity gives the only-just note, never a pass without a word.
    advice = adviseFile (withLevels (-20.0f, -65.0f, -8.0f, inf));
    EXPECT_TRUE (advice.checks[Advice::peaksPassOnlyJust]);
    ASSERT_EQ (advice.items.size(), 1u);
    EXPECT_EQ (advice.items[0].severity, Advice::note);

    // An infinitely loud noise floor fails and asks for noise reduction with the level kept.
    advice = adviseFile (withLevels (-20.0f, inf, -8.0f, -7.5f));
    EXPECT_FALSE (advice.checks[Advice::noisePasses]);
    EXPECT_EQ (advice.countFailedChecks(), 1);
    ASSERT_EQ (advice.items.size(), 2u);
    EXPECT_EQ (advice.items[1].title.toStdString(), "Level and peaks already pass");
}
