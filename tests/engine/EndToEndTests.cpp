// Generated chapters go through the file batch and the advice rules, as the Files view sees them.
#include "Advice.h"
#include "FileBatch.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using Lexameter::Advice;
using Lexameter::FileBatch;
namespace test = Lexameter::test;

namespace
{
    // The rows' texts contain non-ASCII characters such as the minus sign, so they are decoded as
    // UTF-8 instead of being passed to the char* constructor.
    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    /** Room tone, speech-like material with room tone in its pauses, room tone again. */
    test::Signal chapter (double sampleRate, double headSeconds, double speechSeconds, double tailSeconds,
                          double rmsDb, double peakDb, double roomToneDb)
    {
        auto signal = test::noise (sampleRate, headSeconds, roomToneDb, 2, 11);
        signal.append (test::speechLike (sampleRate, speechSeconds, rmsDb, peakDb, roomToneDb, 2, 5));
        signal.append (test::noise (sampleRate, tailSeconds, roomToneDb, 2, 13));
        return signal;
    }

    test::Signal plainChapter (double sampleRate = 44100.0)
    {
        // The default chapter is 0.8 s of room tone, 20 s of speech and 2 s of tail, 22.8 s in
        // all, which is the length the figures test expects. It is generated at -19.5 dB average
        // with -70 dB room tone.
        return chapter (sampleRate, 0.8, 20.0, 2.0, -19.5, -6.0, -70.0);
    }

    /** Hard-clipped 10 ms bursts at the given times, as a narrator's plosives would clip. */
    test::Signal withClippedBursts (test::Signal signal, std::initializer_list<double> times)
    {
        // At 44100 Hz a burst is 441 frames.
        const auto burstFrames = (size_t) (0.01 * signal.sampleRate);
        for (const auto time : times)
        {
            const auto start = (size_t) (time * signal.sampleRate);
            // The bound on the signal's size stops a burst that starts near the end from writing
            // past the last frame.
            for (size_t i = 0; i < burstFrames && start + i < signal.left.size(); ++i)
            {
                // A 1 kHz sine at twice full scale, clamped to ±1, gives flat full-scale tops for
                // most of each cycle. That is a 0 dB peak, well over the -3 dB line. Both channels
                // get the same value.
                const auto v = (float) juce::jlimit (-1.0, 1.0, 2.0 * std::sin (2.0 * M_PI * 1000.0 * (double) i / signal.sampleRate));
                signal.left[start + i] = v;
                signal.right[start + i] = v;
            }
        }
        return signal;
    }

    struct ExpectedItem
    {
        int severity;
        const char* title;      // UTF-8; * and ? stand for measured figures
    };

    struct Row
    {
        const char* name;                       // file name; the extension picks the format
        // Writes the row's file and returns false on failure. It receives the shared folder so the
        // MP3 rows can place their source WAV beside the output.
        std::function<bool (const juce::File&, const test::TemporaryFolder&)> make;
        const char* checks;                     // the nineteen check flags, '1' for true
        std::vector<ExpectedItem> items;        // in display order
        const char* summary;                    // UTF-8
    };

    bool writeWav (const juce::File& file, const test::Signal& signal)
    {
        return test::writeAudioFile (file, signal);
    }

    bool writeMp3 (const juce::File& file, const test::TemporaryFolder& folder, const juce::String& lameArguments)
    {
        // The source WAV is named after the output, so "cbr128.mp3" is encoded from
        // "cbr128-source.wav". Only the row names go into the batch, so source files are never
        // checked.
        const auto wav = folder.getFile (file.getFileNameWithoutExtension() + "-source.wav");
        // Encoding is attempted only after the WAV has been written.
        return writeWav (wav, plainChapter()) && test::encodeMp3 (wav, file, lameArguments);
    }

    // The summaries are compared exactly with advice.summary, so they must match the advice text
    // character for character.
    const char* const fixSummary = "Fix it in the project, export again, and drop the new file in.";
    const char* const wavPassSummary = "Level, peaks and noise pass. ACX's reviewers also listen for edits, mouth noises "
                                       "and a steady sound across chapters.";
    const char* const mp3PassSummary = "Ready to upload. ACX's reviewers also listen for edits, mouth noises "
                                       "and a steady sound across chapters.";

    //   checks:  level  peak  noise  start  end   length  mp3  just  edit  rate  short start/end
    std::vector<Row> makeRows()
    {
        using S = Advice::Severity;
        // Every WAV row ends with this note, because items are listed in display order.
        const ExpectedItem wavNote { S::note, "ACX takes MP3s: this is a WAV" };

        // In the titles, ? matches exactly one measured character and * matches any run. quiet.wav
        // differs from plain.wav only in the second level flag, and its -75 dB room tone still
        // passes after the raise. no-head.wav, with no leading room tone, gets a note and sets the
        // short-start flag but keeps the pass summary. broken.wav clears all nineteen flags and
        // gets the silent summary.
        return {
            { "plain.wav", [] (auto& f, auto&) { return writeWav (f, plainChapter()); },
              "11" "11" "11" "11" "11" "11" "00" "0" "0" "0" "0" "0",
              { wavNote }, wavPassSummary },

            { "quiet.wav", [] (auto& f, auto&) { return writeWav (f, chapter (44100.0, 0.8, 20.0, 2.0, -29.5, -16.0, -75.0)); },
              "10" "11" "11" "11" "11" "11" "00" "0" "0" "0" "0" "0",
              { { S::toFix, "Too quiet: average −3?.? dB (ACX: −23 dB to −18 dB)" },
                { S::passes, "Noise floor: no change needed (−6?.? dB after the raise, still a pass)" },
                wavNote },
              fixSummary },

            { "loud.wav", [] (auto& f, auto&) { return writeWav (f, chapter (44100.0, 0.8, 20.0, 2.0, -13.5, -1.0, -70.0)); },
              "10" "10" "11" "11" "11" "11" "00" "0" "0" "0" "0" "0",
              { { S::toFix, "Too loud: average −1?.? dB (ACX: −23 dB to −18 dB)" }, wavNote },
              fixSummary },

            { "noisy.wav", [] (auto& f, auto&) { return writeWav (f, chapter (44100.0, 0.8, 20.0, 2.0, -19.5, -6.0, -50.0)); },
              "11" "11" "10" "11" "11" "11" "00" "0" "0" "0" "0" "0",
              { { S::toFix, "Room noise too loud: −5?.? dB (ACX: −60 dB or lower)" },
                { S::passes, "Level and peaks already pass" },
                wavNote },
              fixSummary },

            { "clipped.wav", [] (auto& f, auto&) { return writeWav (f, withClippedBursts (plainChapter(), { 4.2, 8.6, 15.1 })); },
              "11" "10" "11" "11" "11" "11" "00" "0" "0" "0" "0" "0",
              { { S::toFix, "Three peaks over −3 dB: 0:04, 0:08, 0:15" }, wavNote },
              fixSummary },

            { "long-head.wav", [] (auto& f, auto&) { return writeWav (f, chapter (44100.0, 8.0, 20.0, 2.0, -19.5, -6.0, -70.0)); },
              "11" "11" "11" "10" "11" "11" "00" "0" "0" "0" "0" "0",
              { { S::toFix, "Too much room tone at the start: ?.? s (ACX: 0.5 to 1 s)" }, wavNote },
              fixSummary },

            { "long-tail.wav", [] (auto& f, auto&) { return writeWav (f, chapter (44100.0, 0.8, 20.0, 9.0, -19.5, -6.0, -70.0)); },
              "11" "11" "11" "11" "10" "11" "00" "0" "0" "0" "0" "0",
              { { S::toFix, "Too much room tone at the end: ?.? s (ACX: 5 s at most)" }, wavNote },
              fixSummary },

            { "no-head.wav", [] (auto& f, auto&) { return writeWav (f, chapter (44100.0, 0.0, 20.0, 2.0, -19.5, -6.0, -70.0)); },
              "11" "11" "11" "11" "11" "11" "00" "0" "0" "0" "1" "0",
              { { S::note, "Short room tone at the start: 0.? s (ACX: 0.5 to 1 s)" }, wavNote },
              wavPassSummary },

            { "cbr128.mp3", [] (auto& f, auto& folder) { return writeMp3 (f, folder, "-b 128 --cbr"); },
              "11" "11" "11" "11" "11" "11" "10" "0" "0" "0" "0" "0",
              { { S::toFix, "Wrong MP3 settings: 128 kbps" } },
              fixSummary },

            { "vbr.mp3", [] (auto& f, auto& folder) { return writeMp3 (f, folder, "-V 6"); },
              "11" "11" "11" "11" "11" "11" "10" "0" "0" "0" "0" "0",
              { { S::toFix, "Wrong MP3 settings: as low as * kbps, variable bit rate (VBR)" } },
              fixSummary },

            { "cbr192.mp3", [] (auto& f, auto& folder) { return writeMp3 (f, folder, "-b 192 --cbr"); },
              "11" "11" "11" "11" "11" "11" "11" "0" "0" "0" "0" "0",
              {}, mp3PassSummary },

            { "rate48k.wav", [] (auto& f, auto&) { return writeWav (f, plainChapter (48000.0)); },
              "11" "11" "11" "11" "11" "11" "00" "0" "0" "0" "0" "0",
              { { S::note, "ACX takes MP3s: this is a WAV at 48 kHz" } },
              wavPassSummary },

            { "broken.wav", [] (auto& f, auto&) { return f.replaceWithText ("RIFF, but nothing else"); },
              "00" "00" "00" "00" "00" "00" "00" "0" "0" "0" "0" "0",
              {}, "Nothing to measure: it was silent. Is this plugin on the output your chapter plays through?" },
        };
    }

    // Used only in trace output: one "severity title" line per item, then the summary.
    juce::String describe (const Advice& advice)
    {
        juce::String text;
        for (const auto& item : advice.items)
            text << item.severity << " " << item.title << "\n";
        return text + advice.summary;
    }
}

/** Writes every chapter once and checks them all through one batch. */
class EndToEnd  : public ::testing::Test
{
protected:
    // Writes every chapter once, queues them all in one batch, and polls until each entry is done
    // or unreadable. On any failure, whether a file could not be made or the deadline passed,
    // entries stays empty, so SetUp fails every test with one message instead of letting tests
    // read partial results.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<test::TemporaryFolder>();
        // The rows are kept in static storage so each test pairs rows[r] with entries[r]. That
        // pairing relies on the batch keeping the order in which the distinct paths were added.
        rows = makeRows();

        juce::StringArray paths;
        for (const auto& row : rows)
        {
            const auto file = folder->getFile (row.name);
            // Returning here leaves entries empty, which the size check in SetUp reports.
            if (! row.make (file, *folder))
                return;
            paths.add (file.getFullPathName());
        }

        FileBatch batch;
        batch.addFiles (paths);

        // The 120 s deadline covers decoding every chapter, the MP3s included.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (120);
        while (std::chrono::steady_clock::now() < end)
        {
            entries = batch.getSnapshot();
            if (std::all_of (entries.begin(), entries.end(), [] (const FileBatch::Entry& e)
                             { return e.state == FileBatch::Entry::done || e.state == FileBatch::Entry::unreadable; }))
                return;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        // After a timeout the partial snapshot is dropped, so that no test runs on entries still
        // being checked.
        entries.clear();
    }

    static void TearDownTestSuite()
    {
        // The results are released before the folder holding the files is removed.
        entries.clear();
        folder.reset();
    }

    void SetUp() override
    {
        // An ASSERT in SetUp ends each test before it can index entries out of range.
        ASSERT_EQ (entries.size(), rows.size()) << "the chapters could not be written or checked";
    }

    // Finds an entry by file name alone. When none matches, it records a failure and returns a
    // default entry, so the caller can still read fields without a crash.
    static const FileBatch::Entry& entryFor (const char* name)
    {
        for (const auto& e : entries)
            if (juce::File (e.path).getFileName() == name)
                return e;
        // Static, so the reference returned still refers to a live object after the function
        // returns.
        static const FileBatch::Entry none;
        ADD_FAILURE() << name << " was not checked";
        return none;
    }

    // Static because SetUpTestSuite is static and runs once for every test in the suite.
    static std::unique_ptr<test::TemporaryFolder> folder;
    static std::vector<Row> rows;
    static std::vector<FileBatch::Entry> entries;
};

std::unique_ptr<test::TemporaryFolder> EndToEnd::folder;
std::vector<Row> EndToEnd::rows;
std::vector<FileBatch::Entry> EndToEnd::entries;

TEST_F (EndToEnd, GeneratedChaptersGetTheirChecksAndAdvice)
{
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto& row = rows[r];
        const auto& entry = entries[r];
        // Advice is built exactly as the Files view gets it. The history is passed as a raw
        // pointer, which is null for an unreadable file.
        const auto advice = Lexameter::createAdvice (entry.measurement, entry.history.get(), &entry.info);
        // The trace shows the file description and the full advice, so a failed row can be read
        // without rerunning.
        SCOPED_TRACE (juce::String (row.name) + "\n" + entry.info.getDescription() + "\n" + describe (advice));

        EXPECT_EQ (entry.path, folder->getFile (row.name).getFullPathName());
        EXPECT_EQ (entry.progress, 1.0f);
        // The state must agree with the error text: an empty error means done, and any error means
        // unreadable.
        EXPECT_EQ (entry.state, entry.error.isEmpty() ? FileBatch::Entry::done : FileBatch::Entry::unreadable);

        juce::String checks;
        // The flags are joined into a string of '1' and '0' in the same form as the row's checks.
        for (const auto flag : advice.checks)
            checks << (flag ? "1" : "0");
        EXPECT_EQ (checks, juce::String (row.checks));

        // An ASSERT, so the loop below never indexes past either list.
        ASSERT_EQ (advice.items.size(), row.items.size());
        for (size_t i = 0; i < row.items.size(); ++i)
        {
            EXPECT_EQ (advice.items[i].severity, row.items[i].severity) << advice.items[i].title;
            // The false argument makes the wildcard match case-sensitive.
            EXPECT_TRUE (advice.items[i].title.matchesWildcard (utf8 (row.items[i].title), false))
                << advice.items[i].title << "\n  expected " << row.items[i].title;
        }

        EXPECT_EQ (advice.summary, utf8 (row.summary));
    }
}

TEST_F (EndToEnd, FiguresBehindTheAdviceAreMeasuredAsGenerated)
{
    // 22.8 s is 0.8 + 20 + 2 from plainChapter. broken.wav expects every figure to be zero.
    const struct { const char* name; int type; float sampleRate; int channels, kbpsMin, kbpsMax; bool cbr; float seconds; } figures[] = {
        { "plain.wav",   Lexameter::FileInfo::wav, 44100.0f, 2, 0,   0,   false, 22.8f },
        { "rate48k.wav", Lexameter::FileInfo::wav, 48000.0f, 2, 0,   0,   false, 22.8f },
        { "cbr128.mp3",  Lexameter::FileInfo::mp3, 44100.0f, 2, 128, 128, true,  22.8f },
        { "cbr192.mp3",  Lexameter::FileInfo::mp3, 44100.0f, 2, 192, 192, true,  22.8f },
        { "broken.wav",  Lexameter::FileInfo::wav, 0.0f,     0, 0,   0,   false, 0.0f },
    };

    for (const auto& figure : figures)
    {
        SCOPED_TRACE (figure.name);
        const auto& e = entryFor (figure.name);

        EXPECT_EQ (e.info.type, figure.type);
        EXPECT_EQ (e.info.sampleRate, figure.sampleRate);
        EXPECT_EQ (e.info.channels, figure.channels);
        EXPECT_EQ (e.info.kbpsMin, figure.kbpsMin);
        EXPECT_EQ (e.info.kbpsMax, figure.kbpsMax);
        EXPECT_EQ (e.info.cbr, figure.cbr);
        // The 0.06 s tolerance allows some slack in the measured length, for instance from MP3
        // encoding and decoding.
        EXPECT_NEAR (e.measurement.seconds, figure.seconds, 0.06f);

        // A non-zero expected sample rate separates the readable rows from broken.wav.
        if (figure.sampleRate > 0.0f)
        {
            EXPECT_EQ (e.measurement.kind, Lexameter::Measurement::exported);
            // The speech is generated at -19.5 dB and the room tone at -70 dB. The measurement
            // only has to land within 2 dB and 3 dB of these, and head and tail within 1 s.
            EXPECT_NEAR (e.measurement.rms, -20.0f, 2.0f);
            EXPECT_NEAR (e.measurement.noise, -70.0f, 3.0f);
            EXPECT_NEAR (e.measurement.head, 0.8f, 1.0f);
            EXPECT_NEAR (e.measurement.tail, 2.0f, 1.0f);
            EXPECT_NE (e.history, nullptr);
        }
        else
        {
            EXPECT_EQ (e.state, FileBatch::Entry::unreadable);
            // This is the same error text that FileBatchTests expects from an unreadable file.
            EXPECT_EQ (e.error, "Couldn't read this file.");
        }
    }

    // The exact VBR rates depend on the encoder, so only their relations are checked: the minimum
    // is below 192 kbps and the maximum is above the minimum.
    const auto& vbr = entryFor ("vbr.mp3");
    EXPECT_FALSE (vbr.info.cbr);
    EXPECT_GT (vbr.info.kbpsMin, 0);
    EXPECT_LT (vbr.info.kbpsMin, 192);
    EXPECT_GT (vbr.info.kbpsMax, vbr.info.kbpsMin);
}
