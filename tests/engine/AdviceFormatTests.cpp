/*
 * Checks how createAdvice judges the file format and the project rate, and how it picks its
 * closing summary. Each test starts from cleanExport, which passes every level, peak, noise,
 * room-tone and length rule, changes one input, then compares the advice items in order, selected
 * check flags and the summary. Passing a FileInfo makes the file's format record the thing judged;
 * passing null judges the measurement's own sample rate as the project's.
 */
#include "AdviceExpectations.h"

using namespace Lexameter;
using namespace Lexameter::test;

namespace
{
    const std::string reviewers = "ACX's reviewers also listen for edits, mouth noises and a steady sound across chapters.";

    // Judges a measurement as an MP3 whose format passes, so only the measurement's own values can
    // raise items.
    Advice adviseFile (const Measurement& m)
    {
        const auto info = goodMp3();
        return createAdvice (m, nullptr, &info);
    }
}

TEST (AdviceFormat, Mp3Settings)
{
    const std::string exportAgain = "Export the MP3 again at 192 kbps or higher, CBR, 44.1 kHz. ACX rejects anything else.";

    struct Row { int kbpsMin; int kbpsMax; bool cbr; float sampleRate; std::string problems; };
    // Problems join in this order: bit rate, VBR, sample rate. A minimum under 192 kbps shows
    // alone when minimum and maximum match and as "as low as" when they differ; a zero minimum
    // without CBR reports nothing. 44101 Hz passes while 44098 Hz fails yet still prints as 44.1
    // kHz.
    const Row rows[] = {
        { 192, 192, true, 44100.0f, "" },
        { 320, 320, true, 44101.0f, "" },
        { 0, 0, false, 44100.0f, "" },   // no frames found: no bit-rate problem
        { 128, 128, true, 44100.0f, "128 kbps" },
        { 191, 191, true, 44100.0f, "191 kbps" },
        { 96, 320, false, 48000.0f, "as low as 96 kbps, variable bit rate (VBR), 48 kHz" },
        { 192, 320, false, 44100.0f, "variable bit rate (VBR)" },
        { 320, 320, true, 22050.0f, "22 kHz" },
        { 64, 64, true, 44098.0f, "64 kbps, 44.1 kHz" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.kbpsMin << "-" << row.kbpsMax << " kbps at " << row.sampleRate);
        auto info = goodMp3();
        info.kbpsMin = row.kbpsMin;
        info.kbpsMax = row.kbpsMax;
        info.cbr = row.cbr;
        info.sampleRate = row.sampleRate;
        const auto advice = createAdvice (cleanExport(), nullptr, &info);

        // A passing MP3 must give no items at all, not even a passing one.
        if (row.problems.empty())
            expectItems (advice, {});
        else
            expectItems (advice, { { Advice::toFix, "Wrong MP3 settings: " + row.problems, { exportAgain }, {} } });

        // The settings flag is set for any MP3 record, even one with no frames, and a file record
        // keeps the project-rate flag off whatever its rate.
        EXPECT_TRUE (advice.checks[Advice::mp3SettingsMeasured]);
        EXPECT_EQ (advice.checks[Advice::mp3SettingsPass], row.problems.empty());
        EXPECT_EQ (advice.summary.toStdString(), row.problems.empty() ? readySummary : fixAndDropSummary);
        EXPECT_FALSE (advice.checks[Advice::projectRateNot44k]);
    }
}

TEST (AdviceFormat, OtherFormatsAreAskedToBecomeAnMp3)
{
    const std::string makeMp3 = "Make the MP3 (192 kbps or higher, CBR, 44.1 kHz) and check that too: encoding can raise the peaks.";

    struct Row { int type; float sampleRate; std::string title; };
    // The title adds the rate only when it is off 44.1 kHz: 44100.5 is left out and 88200 prints
    // as 88.2 kHz; the other type is named audio.
    const Row rows[] = {
        { FileInfo::wav, 44100.0f, "ACX takes MP3s: this is a WAV" },
        { FileInfo::wav, 48000.0f, "ACX takes MP3s: this is a WAV at 48 kHz" },
        { FileInfo::flac, 96000.0f, "ACX takes MP3s: this is a FLAC at 96 kHz" },
        { FileInfo::aiff, 44100.5f, "ACX takes MP3s: this is a AIFF" },
        { FileInfo::other, 88200.0f, "ACX takes MP3s: this is a audio at 88.2 kHz" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.title);
        FileInfo info;
        info.type = row.type;
        info.sampleRate = row.sampleRate;
        info.channels = 2;
        const auto advice = createAdvice (cleanExport(), nullptr, &info);
        // The format raises only a note, so the summary says level, peaks and noise pass instead
        // of ready to upload.
        expectItems (advice, { { Advice::note, row.title, { makeMp3 }, {} } });
        EXPECT_FALSE (advice.checks[Advice::mp3SettingsMeasured]);
        EXPECT_FALSE (advice.checks[Advice::mp3SettingsPass]);
        EXPECT_EQ (advice.summary.toStdString(), "Level, peaks and noise pass. " + reviewers);
    }
}

TEST (AdviceFormat, ProjectRateOfAPass)
{
    struct Row { float sampleRate; bool noted; std::string title; };
    // Without a file record the measured rate is judged: 44099 to 44101 Hz pass, 0 gives no note,
    // and 44102 Hz is noted yet prints as 44.1 kHz.
    const Row rows[] = {
        { 44100.0f, false, "" },
        { 44101.0f, false, "" },
        { 44099.0f, false, "" },
        { 0.0f, false, "" },
        { 48000.0f, true, "Project runs at 48 kHz (ACX wants 44.1 kHz)" },
        { 44102.0f, true, "Project runs at 44.1 kHz (ACX wants 44.1 kHz)" },
        { 88200.0f, true, "Project runs at 88.2 kHz (ACX wants 44.1 kHz)" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "rate " << row.sampleRate);
        auto m = cleanExport();
        m.sampleRate = row.sampleRate;
        const auto advice = createAdvice (m, nullptr, nullptr);

        if (row.noted)
            expectItems (advice, { { Advice::note, row.title, { "Choose 44.1 kHz when you export." }, {} } });
        else
            expectItems (advice, {});

        EXPECT_EQ (advice.checks[Advice::projectRateNot44k], row.noted);
        EXPECT_FALSE (advice.checks[Advice::mp3SettingsMeasured]);

        // A checked file is judged by its format record instead.
        EXPECT_FALSE (adviseFile (m).checks[Advice::projectRateNot44k]);
    }
}

TEST (AdviceSummary, ChosenByInputAndFixes)
{
    auto wav = goodMp3();
    wav.type = FileInfo::wav;
    const auto mp3 = goodMp3();

    auto clean = cleanExport();
    auto withFix = cleanExport();
    withFix.rms = -26.0f;
    auto withNote = cleanExport();
    withNote.head = 0.3f;
    auto playback = cleanExport();
    playback.kind = Measurement::playback;
    auto playbackWithFix = withFix;
    playbackWithFix.kind = Measurement::playback;

    struct Row { const char* name; const Measurement* m; const FileInfo* info; std::string summary; };
    // Playback gets one text whether or not it needs fixes; a file with any fix asks for a new
    // file; a clean MP3, notes allowed, is ready; a clean non-MP3 lists what passed; with no file
    // record a fix asks to export again, while a clean or noted export gives the MP3 settings.
    const Row rows[] = {
        { "mp3 with a fix", &withFix, &mp3, fixAndDropSummary },
        { "wav with a fix", &withFix, &wav, fixAndDropSummary },
        { "clean mp3", &clean, &mp3, readySummary },
        { "mp3 with a note only", &withNote, &mp3, readySummary },
        { "clean wav", &clean, &wav, "Level, peaks and noise pass. " + reviewers },
        { "playback", &playback, nullptr, "From playback: only what you played. Export the whole chapter for the full check." },
        { "playback with a fix", &playbackWithFix, nullptr,
          "From playback: only what you played. Export the whole chapter for the full check." },
        { "export with a fix", &withFix, nullptr, "Then export again, with this plugin still last." },
        { "clean export", &clean, nullptr, "Export as MP3: 192 kbps or higher, CBR, 44.1 kHz. " + reviewers },
        { "export with a note only", &withNote, nullptr, "Export as MP3: 192 kbps or higher, CBR, 44.1 kHz. " + reviewers },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (createAdvice (*row.m, nullptr, row.info).summary.toStdString(), row.summary);
    }
}

TEST (Advice, EveryRuleInOrderForOneFile)
{
    // One value per rule: -15 dB is 3 dB over the -18 dB ceiling and a 5 dB cut lands at -20, 0.3
    // s at the start is short, 8.0 s at the end is long, 7500 s is 125 minutes, 0.8 s of gap
    // silence, and a 48 kHz WAV; peaks and noise pass, and items must come out in this rule order.
    auto m = cleanExport();
    m.rms = -15.0f;
    m.noise = -70.0f;
    m.peak = -9.0f;
    m.truePeak = -7.9f;
    m.head = 0.3f;
    m.tail = 8.0f;
    m.seconds = 7500.0f;
    m.gapSilence = 0.8f;
    FileInfo wav;
    wav.type = FileInfo::wav;
    wav.sampleRate = 48000.0f;
    wav.channels = 1;

    const auto advice = createAdvice (m, nullptr, &wav);
    expectItems (advice, {
        { Advice::toFix, "Too loud: average " MINUS "15.0 dB (ACX: " MINUS "23 dB to " MINUS "18 dB)",
          { "Lower the level by 5.0 dB" + fileEnding, "That puts the average at " MINUS "20.0 dB, mid-range." },
          { loudnessMeasure, loudnessApply,
            "That sets about " MINUS "19 LUFS, every peak under " MINUS "3 dB. (Or lower OUTPUT LEVEL by 5.0 dB.)" } },
        { Advice::note, "Short room tone at the start: 0.3 s (ACX: 0.5 to 1 s)",
          { "Add 0.5 s of room tone at the start (silence is fine)." }, {} },
        { Advice::toFix, "Too much room tone at the end: 8.0 s (ACX: 5 s at most)",
          { "Trim 5.0 s from the end.", "A bounce tail counts too." }, {} },
        { Advice::toFix, "Too long: 125 minutes (ACX: 120 at most)", { "Split this chapter into two files." }, {} },
        { Advice::note, "Dead silence between words: 0.8 s of the gaps",
          { "It sounds like an edit: ACX wants room tone throughout.",
            "On your gate, set the range, not its threshold, to about " MINUS "12 dB.",
            "In Logic's Noise Gate that's the Reduction slider (it starts at " MINUS "100 dB)." },
          { "EXPANDER: turn RANGE down from FULL to about 12 dB." } },
        { Advice::note, "ACX takes MP3s: this is a WAV at 48 kHz",
          { "Make the MP3 (192 kbps or higher, CBR, 44.1 kHz) and check that too: encoding can raise the peaks." }, {} },
    });
    EXPECT_EQ (checksOf (advice), "1011111110100001010");
    // Three failed checks match the three toFix items; the notes for the start, the gaps and the
    // WAV add none.
    EXPECT_EQ (advice.countFailedChecks(), 3);
    EXPECT_EQ (advice.summary.toStdString(), fixAndDropSummary);
}
