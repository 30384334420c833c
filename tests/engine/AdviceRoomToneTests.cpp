/*
 * Checks the room-tone rules at the start and end of a chapter, the 120-minute length limit and
 * the note for dead silence between words. checkRoomTone runs each row twice: through createAdvice
 * on a clean export judged as a passing MP3, and through addRoomToneAdvice on a default Advice,
 * and expects the same items both ways, with the direct call setting only the three flags it is
 * given. The other tests build single measurements and compare items, flags and failed-check
 * counts.
 */
#include "AdviceExpectations.h"

#include <limits>

using namespace Lexameter;
using namespace Lexameter::test;

namespace
{
    Advice adviseFile (const Measurement& m)
    {
        const auto info = goodMp3();
        return createAdvice (m, nullptr, &info);
    }

    // measured and passes are that end's flag pair; isShort is the third flag, which these rows
    // set for every room-tone note, a long start included, and never for a fix.
    struct RoomToneRow
    {
        float seconds;
        bool measured;
        bool passes;
        bool isShort;
        std::vector<ExpectedItem> items;
    };

    void checkRoomTone (bool atStart, const std::vector<RoomToneRow>& rows)
    {
        // Only the measured flag of each pair is named; its pass flag is read at the next index,
        // so the two must stay adjacent in the check list.
        const auto pair = atStart ? Advice::startRoomToneMeasured : Advice::endRoomToneMeasured;
        const auto shortFlag = atStart ? Advice::startRoomToneShort : Advice::endRoomToneShort;

        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << (atStart ? "head " : "tail ") << row.seconds);
            auto m = cleanExport();
            (atStart ? m.head : m.tail) = row.seconds;
            const auto advice = adviseFile (m);
            expectItems (advice, row.items);
            EXPECT_EQ (advice.checks[(size_t) pair], row.measured);
            EXPECT_EQ (advice.checks[(size_t) pair + 1], row.passes);
            EXPECT_EQ (advice.checks[(size_t) shortFlag], row.isShort);

            // The direct call judges the same way on a fresh Advice.
            Advice direct;
            // Same seconds, end and flag indexes as the full call, so any difference between the
            // two paths shows as a mismatch in items or flags.
            addRoomToneAdvice (direct, row.seconds, atStart, pair, shortFlag);
            expectItems (direct, row.items);
            // Expects the direct call to leave every flag but these three at 0.
            auto expected = std::string (19, '0');
            expected[(size_t) pair] = row.measured ? '1' : '0';
            expected[(size_t) pair + 1] = row.passes ? '1' : '0';
            expected[(size_t) shortFlag] = row.isShort ? '1' : '0';
            EXPECT_EQ (checksOf (direct), expected);
            // Only a measured end that fails counts; notes leave the count at 0.
            EXPECT_EQ (direct.countFailedChecks(), row.measured && ! row.passes ? 1 : 0);
        }
    }
}

// Worked from the rows: 0.44 s asks to add 0.4 and 2.0 s to trim 1.2; 5.04 s prints as 5.0 and
// stays a note, while 5.05 s prints as 5.1, fails and asks to trim 4.3; from 29.96 s, printed as
// 30.0, the amount gives way to a no-voice line. -1 means not measured.
TEST (AdviceRoomTone, Start)
{
    const std::string range = " (ACX: 0.5 to 1 s)";
    const std::string noVoice = "Trim the start: there's no voice in the first 30 s.";

    // From 1 to 5 s the start passes but is noted; the amounts aim at 0.8 s.
    checkRoomTone (true, {
        { -1.0f, false, false, false, {} },
        { 0.94f, true, true, false, {} },
        { 1.04f, true, true, false, {} },
        { 0.5f, true, true, false, {} },
        { 1.0f, true, true, false, {} },
        { 0.44f, true, true, true,
          { { Advice::note, "Short room tone at the start: 0.4 s" + range,
              { "Add 0.4 s of room tone at the start (silence is fine)." }, {} } } },
        { 0.0f, true, true, true,
          { { Advice::note, "Short room tone at the start: 0.0 s" + range,
              { "Add 0.8 s of room tone at the start (silence is fine)." }, {} } } },
        { 1.1f, true, true, true,
          { { Advice::note, "Long room tone at the start: 1.1 s" + range, { "Trim 0.3 s from the start." }, {} } } },
        { 2.0f, true, true, true,
          { { Advice::note, "Long room tone at the start: 2.0 s" + range, { "Trim 1.2 s from the start." }, {} } } },
        { 5.04f, true, true, true,
          { { Advice::note, "Long room tone at the start: 5.0 s" + range, { "Trim 4.2 s from the start." }, {} } } },
        { 5.05f, true, false, false,
          { { Advice::toFix, "Too much room tone at the start: 5.1 s" + range, { "Trim 4.3 s from the start." }, {} } } },
        { 29.96f, true, false, false,
          { { Advice::toFix, "Too much room tone at the start: 30.0 s" + range, { noVoice }, {} } } },
        { 30.0f, true, false, false,
          { { Advice::toFix, "Too much room tone at the start: 30.0 s" + range, { noVoice }, {} } } },
    });
}

TEST (AdviceRoomTone, End)
{
    // 1.2 and 4.0 s pass silently, 0.5 s is a short note asking to add 1.0 s, and 12 s fails
    // asking to trim 9.0 s; each end fix here adds the bounce-tail line, and at 30 s the amount
    // gives way to the no-voice line.
    checkRoomTone (false, {
        { -1.0f, false, false, false, {} },
        { 4.0f, true, true, false, {} },
        { 1.2f, true, true, false, {} },
        { 12.0f, true, false, false,
          { { Advice::toFix, "Too much room tone at the end: 12.0 s (ACX: 5 s at most)",
              { "Trim 9.0 s from the end.", "A bounce tail counts too." }, {} } } },
        { 30.0f, true, false, false,
          { { Advice::toFix, "Too much room tone at the end: 30.0 s (ACX: 5 s at most)",
              { "Trim the end: there's no voice in the last 30 s.", "A bounce tail counts too." }, {} } } },
        { 0.5f, true, true, true,
          { { Advice::note, "Short room tone at the end: 0.5 s (ACX recommends 1 to 5 s)",
              { "Add 1.0 s of room tone at the end (silence is fine)." }, {} } } },
    });
}

TEST (AdviceRoomTone, DamagedValues)
{
    // A room tone that is not a number was not determined; an infinite one is far too long.
    auto m = cleanExport();
    m.head = std::numeric_limits<float>::quiet_NaN();
    m.tail = std::numeric_limits<float>::infinity();
    const auto advice = adviseFile (m);
    // The start pair stays unset while the end pair reads measured and failing, and the infinite
    // tail gets the 30 s no-voice wording.
    EXPECT_EQ (checksOf (advice).substr (6, 4), "0010");
    EXPECT_FALSE (advice.checks[Advice::startRoomToneShort] || advice.checks[Advice::endRoomToneShort]);
    ASSERT_EQ (advice.items.size(), 1u);
    EXPECT_EQ (advice.items[0].severity, Advice::toFix);
    EXPECT_EQ (toStrings (advice.items[0].lines),
               (std::vector<std::string> { "Trim the end: there's no voice in the last 30 s.", "A bounce tail counts too." }));
    EXPECT_EQ (advice.countFailedChecks(), 1);
}

TEST (AdviceRoomTone, StartComesBeforeEnd)
{
    auto m = cleanExport();
    m.head = 0.2f;
    m.tail = 7.0f;
    const auto advice = adviseFile (m);
    EXPECT_EQ (titlesOf (advice), (std::vector<std::string> {
        "Short room tone at the start: 0.2 s (ACX: 0.5 to 1 s)",
        "Too much room tone at the end: 7.0 s (ACX: 5 s at most)" }));
    // Only the end counts as failed; the short start is a note, yet the single fix is enough for
    // the fix-and-drop summary.
    EXPECT_EQ (advice.countFailedChecks(), 1);
    EXPECT_EQ (advice.summary.toStdString(), fixAndDropSummary);
}

TEST (AdviceRoomTone, PlaybackPassIsNotJudgedOnRoomToneOrLength)
{
    auto m = cleanExport();
    m.kind = Measurement::playback;
    m.head = 12.0f;
    m.tail = 0.2f;
    m.seconds = 9000.0f;
    m.rms = -26.0f;
    m.noise = -70.0f;
    m.peak = -12.0f;
    m.truePeak = -11.5f;
    const auto advice = createAdvice (m, nullptr, nullptr);
    // Playback sets only the first flags: room tone, length and everything after stay 0, so the 12
    // s head, 0.2 s tail and 9000 s length raise nothing; the first item is a fix because -26 dB
    // is under the level range.
    EXPECT_EQ (checksOf (advice), "1011110000000000000");
    ASSERT_EQ (advice.items.size(), 2u);
    EXPECT_EQ (advice.items[0].severity, Advice::toFix);
    EXPECT_EQ (advice.summary.toStdString(), "From playback: only what you played. Export the whole chapter for the full check.");
}

TEST (AdviceLength, LongerThan120MinutesFails)
{
    struct Row { float seconds; std::string minutes; };
    // Minutes are rounded with halves going to the even number: 7230 s is 120.5 and prints 120,
    // 7290 s is 121.5 and prints 122; any length past 7200 s fails even when it prints as 120.
    const Row failing[] = { { 7201.0f, "120" }, { 7230.0f, "120" }, { 7290.0f, "122" }, { 9000.0f, "150" } };

    for (const auto& row : failing)
    {
        SCOPED_TRACE (testing::Message() << "seconds " << row.seconds);
        auto m = cleanExport();
        m.seconds = row.seconds;
        const auto advice = adviseFile (m);
        expectItems (advice, { { Advice::toFix, "Too long: " + row.minutes + " minutes (ACX: 120 at most)",
                                 { "Split this chapter into two files." }, {} } });
        EXPECT_TRUE (advice.checks[Advice::lengthMeasured]);
        EXPECT_FALSE (advice.checks[Advice::lengthPasses]);
        EXPECT_EQ (advice.countFailedChecks(), 1);
    }

    auto m = cleanExport();
    // Exactly 7200 s, 120 minutes, still passes.
    m.seconds = 7200.0f;
    auto advice = adviseFile (m);
    EXPECT_TRUE (advice.items.empty());
    EXPECT_TRUE (advice.checks[Advice::lengthMeasured] && advice.checks[Advice::lengthPasses]);

    // A length that is not a number is not judged.
    m.seconds = std::numeric_limits<float>::quiet_NaN();
    advice = adviseFile (m);
    EXPECT_TRUE (advice.items.empty());
    EXPECT_FALSE (advice.checks[Advice::lengthMeasured] || advice.checks[Advice::lengthPasses]);
    EXPECT_EQ (advice.countFailedChecks(), 0);
}

TEST (AdviceEdits, DeadSilenceBetweenWords)
{
    const std::string first = "It sounds like an edit: ACX wants room tone throughout.";
    const std::string hides = "It passes, but hides how quiet your room really is.";
    const std::string gate = "On your gate, set the range, not its threshold, to about " MINUS "12 dB.";
    const std::string logic = "In Logic's Noise Gate that's the Reduction slider (it starts at " MINUS "100 dB).";
    const std::string expander = "EXPANDER: turn RANGE down from FULL to about 12 dB.";

    struct Row { float gapSilence; bool gated; std::vector<ExpectedItem> items; };
    // Under 0.5 s of gap silence there is no note unless the floor is gated, when the title says
    // every pause; a gated floor also adds the line that it hides the room's real level. 1.26 s
    // prints as 1.3 s.
    const Row rows[] = {
        { 0.49f, false, {} },
        { 0.0f, false, {} },
        { 0.49f, true, { { Advice::note, "Dead silence between words: every pause", { first, hides, gate, logic }, { expander } } } },
        { 0.5f, false, { { Advice::note, "Dead silence between words: 0.5 s of the gaps", { first, gate, logic }, { expander } } } },
        { 1.26f, false, { { Advice::note, "Dead silence between words: 1.3 s of the gaps", { first, gate, logic }, { expander } } } },
        { 3.0f, true, { { Advice::note, "Dead silence between words: 3.0 s of the gaps", { first, hides, gate, logic }, { expander } } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "gaps " << row.gapSilence << " gated " << row.gated);
        auto m = cleanExport();
        m.gapSilence = row.gapSilence;
        m.noiseGated = row.gated;

        // Edits are noted for playback passes too.
        for (auto kind : { (int) Measurement::exported, (int) Measurement::playback })
        {
            m.kind = kind;
            const auto advice = createAdvice (m, nullptr, nullptr);
            expectItems (advice, row.items);
            EXPECT_EQ (advice.checks[Advice::soundsEdited], ! row.items.empty());
            EXPECT_EQ (advice.countFailedChecks(), 0);
        }
    }
}
