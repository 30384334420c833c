/*
 * Drives the editor's refresh through EditorHarness::tick and tickLater and checks which
 * rectangles each tick repaints. The editor keeps the processor and file batch change counters it
 * last saw, starting at -1 so the first tick rebuilds everything. It compares signatures of what
 * it shows to choose a whole repaint, a repaint of the status bar, level cards and room tone
 * areas, a repaint of the meter or measuring dot alone, or none. The tests also pin down when a
 * new pass switches the tab, which result each view shows through makeView, and how file list
 * changes reach the status bar.
 */
#include "EditorHarness.h"

#include "ChapterMap.h"
#include "OutputMeter.h"
#include "TestSignals.h"
#include "panels/AboutPanel.h"

using Lexameter::Measurement;
using Lexameter::test::EditorHarness;
using Lexameter::test::TempFolder;
using R = juce::Rectangle<int>;

namespace
{
    // Exact match only: a rectangle counts when some repainted area equals it, not when a larger
    // area merely covers it.
    bool contains (const std::vector<R>& list, R r)
    {
        return std::find (list.begin(), list.end(), r) != list.end();
    }
}

TEST (EditorRefresh, TheFirstTickRebuildsEverythingAndAnIdleTickRepaintsNothing)
{
    EditorHarness h;
    auto& e = h.open();
    // -1 never equals a processor counter, which makes the first tick treat everything as changed.
    EXPECT_EQ (e.seenChangeCounter, -1);
    EXPECT_EQ (e.seenBatchChangeCounter, -1);

    const auto first = h.tick();
    EXPECT_TRUE (h.repaintedWhole (first));
    EXPECT_TRUE (contains (first, e.outputMeter->getBounds()));     // the meter's first readings
    EXPECT_EQ (e.seenChangeCounter, h.processor->changeCounter);
    EXPECT_EQ (e.seenBatchChangeCounter, h.processor->fileBatch.changeCounter.load());
    // For a processor that has seen no audio, the meter's signature after the first tick is this
    // fixed string.
    EXPECT_EQ (e.outputMeter->signature, "00,0,0,-1000,0,0,-1000");

    // Five further ticks with nothing changed return no repaint areas at all.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (h.tickLater().empty()) << i;

    // A counter that moved without any visible change repaints nothing either.
    ++h.processor->changeCounter;
    EXPECT_TRUE (h.tickLater().empty());
}

TEST (EditorRefresh, ANewPassSwitchesTheTabOnceAtHalfASecond)
{
    struct Case
    {
        const char* name;
        int startTab;               // 0: Files mode
        bool lastExportExists;
        int liveKind;
        float seconds;
        bool expectFilesMode;
        int expectTab;
    };

    constexpr int files = 0, exp = LexameterEditor::lastExport, play = LexameterEditor::playback;
    // An export of at least 0.5 s switches to Last export from Playback or from Files, and 0.49 s
    // stays put. A playback pass switches to Playback only when no last export exists, whatever
    // was shown. When a last export exists, a playback pass never moves the view, even out of
    // Files mode.
    const Case cases[] {
        { "export from playback",                  play,  false, Measurement::exported, 0.5f,  false, exp },
        { "export from Files mode",                files, true,  Measurement::exported, 0.7f,  false, exp },
        { "export under half a second",            play,  false, Measurement::exported, 0.49f, false, play },
        { "playback without a last export",        exp,   false, Measurement::playback, 0.5f,  false, play },
        { "playback from Files, no last export",   files, false, Measurement::playback, 2.0f,  false, play },
        { "playback never leaves a last export",   exp,   true,  Measurement::playback, 5.0f,  false, exp },
        { "playback leaves Files alone too",       files, true,  Measurement::playback, 5.0f,  true,  exp },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        if (c.lastExportExists)
            h.processor->lastExport = EditorHarness::pass (Measurement::exported, 1, 60.0f, -20.0f, 1000);

        auto& e = h.open();
        if (c.startTab == files)
            e.selectFile (0);
        else
            e.selectTab (c.startTab);
        // The first tick records the starting state, so the second tick sees the pass as new.
        h.tick();

        h.setLive (EditorHarness::pass (c.liveKind, 7, c.seconds), true);
        h.tick();
        EXPECT_EQ (e.filesMode, c.expectFilesMode);
        EXPECT_EQ (e.tab, c.expectTab);
        // seenLivePass takes the pass number 7 only when the pass has reached 0.5 s; below that it
        // stays 0.
        EXPECT_EQ (e.seenLivePass, c.seconds >= 0.5f ? 7 : 0);
    }
}

TEST (EditorRefresh, EachPassSwitchesAtMostOnceEvenWhenFiledBetweenTicks)
{
    EditorHarness h;
    auto& e = h.open();
    e.selectTab (LexameterEditor::playback);
    h.tick();

    // A fast bounce: begun and filed between two ticks.
    const auto bounce = EditorHarness::pass (Measurement::exported, 3, 40.0f, -20.0f, 5000);
    h.processor->lastExport = bounce;
    h.setLive (bounce, false);
    h.tick();
    EXPECT_EQ (e.tab, LexameterEditor::lastExport);

    // The user goes back; later changes of the same pass leave the choice alone.
    e.selectTab (LexameterEditor::playback);
    // Bumping the counter makes the editor look again, but pass 3 was already seen, so the user's
    // choice of Playback stands.
    ++h.processor->changeCounter;
    h.tick();
    EXPECT_EQ (e.tab, LexameterEditor::playback);

    h.setLive (EditorHarness::pass (Measurement::exported, 4, 0.5f), true);
    // Files is selected after pass 4 is set but before the tick, and the tick still switches out
    // of Files mode.
    e.selectFile (0);
    h.tick();
    EXPECT_FALSE (e.filesMode);
    EXPECT_EQ (e.tab, LexameterEditor::lastExport);
    // Back in Files mode, the same pass 4 growing to 3 s does not switch again.
    e.selectFile (0);
    h.setLive (EditorHarness::pass (Measurement::exported, 4, 3.0f), true);
    h.tick();
    EXPECT_TRUE (e.filesMode);
}

TEST (EditorRefresh, TheViewShowsTheLivePassOnlyInItsOwnTab)
{
    EditorHarness h;
    const auto storedExport = EditorHarness::pass (Measurement::exported, 1, 754.0f, -21.0f, 1000);
    const auto storedPlayback = EditorHarness::pass (Measurement::playback, 2, 30.0f, -25.0f, 2000);
    h.processor->lastExport = storedExport;
    h.processor->lastPlayback = storedPlayback;
    h.setLive (EditorHarness::pass (Measurement::playback, 3, 10.0f, -19.0f), true);
    auto& e = h.open();

    // The editor opened on Last export because one exists. The live pass is a playback pass, so
    // this view shows stored pass 1 and is not live.
    auto v = e.makeView();
    EXPECT_TRUE (v.exportTab);
    EXPECT_FALSE (v.live);
    EXPECT_EQ (v.current.measurement.pass, 1);

    e.selectTab (LexameterEditor::playback);
    v = e.makeView();
    EXPECT_FALSE (v.exportTab);
    EXPECT_TRUE (v.live);
    EXPECT_EQ (v.current.measurement.pass, 3);
    // In the pass's own tab the live pass 3 is current and the filed playback pass 2 becomes
    // previous.
    EXPECT_EQ (v.previous.measurement.pass, 2);

    // Once the pass stops running, the tab shows its filed result.
    h.processor->liveRunning = false;
    v = e.makeView();
    EXPECT_FALSE (v.live);
    EXPECT_EQ (v.current.measurement.pass, 2);

    // Files mode with no files gives no selected index, a count of zero and an empty measurement,
    // so the advice has no items and no failed checks.
    e.selectFile (0);
    v = e.makeView();
    EXPECT_TRUE (v.filesMode);
    EXPECT_TRUE (v.exportTab);
    EXPECT_EQ (v.fileIndex, -1);
    EXPECT_EQ (v.fileCount, 0);
    EXPECT_EQ (v.current.measurement.kind, Measurement::none);
    const auto advice = e.makeAdvice (v);
    EXPECT_TRUE (advice.items.empty());
    EXPECT_EQ (advice.countFailedChecks(), 0);
    for (bool check : advice.checks)
        EXPECT_FALSE (check);
    // The chapter map follows the mode and shows the drop hint only in Files mode.
    EXPECT_TRUE (e.chapterMap->filesMode);
    EXPECT_TRUE (e.chapterMap->showDropHint);

    // selectTab alone clears both flags, without a tick.
    e.selectTab (LexameterEditor::lastExport);
    EXPECT_FALSE (e.chapterMap->filesMode);
    EXPECT_FALSE (e.chapterMap->showDropHint);
}

TEST (EditorRefresh, TheMeasuringDotMarksTheLivePassWhenAnotherViewIsShown)
{
    EditorHarness h;
    h.processor->lastExport = EditorHarness::pass (Measurement::exported, 1, 60.0f, -20.0f, 1000);
    auto& e = h.open();
    h.tick();

    struct Case { int liveKind; int shown; juce::Rectangle<float> dot; };
    // Each rectangle is where the dot is expected beside a tab button, and an empty one means no
    // dot. For example, (251, 88, 6, 6) expanded by 6 gives (245, 82, 18, 18), the area a tick
    // repaints for it.
    const juce::Rectangle<float> none, atPlayback (251.0f, 88.0f, 6.0f, 6.0f), atExport (151.0f, 88.0f, 6.0f, 6.0f);
    // The dot appears only when the live pass's own tab is not the one shown, and that includes
    // Files mode.
    const Case cases[] {
        { Measurement::playback, LexameterEditor::lastExport, atPlayback },
        { Measurement::playback, LexameterEditor::playback,   none },
        { Measurement::playback, 0,                           atPlayback },
        { Measurement::exported, LexameterEditor::playback,   atExport },
        { Measurement::exported, LexameterEditor::lastExport, none },
        { Measurement::exported, 0,                           atExport },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.liveKind << " shown " << c.shown);
        h.setLive (EditorHarness::pass (c.liveKind, 2, 0.2f), true);
        if (c.shown == 0)
            e.selectFile (0);
        else
            e.selectTab (c.shown);

        EXPECT_EQ (e.getMeasuringDotBounds(), c.dot);

        // The dot is repainted on every tick, with nothing else changed.
        h.tickLater();
        // The earlier tick absorbs the view change, so this one returns only the dot's area when
        // there is a dot.
        const auto repaints = h.tick();
        if (c.dot.isEmpty())
            EXPECT_TRUE (repaints.empty());
        else
            EXPECT_EQ (repaints, std::vector<R> { c.dot.expanded (6.0f).getSmallestIntegerContainer() });
    }

    // A playback pass shown in Last export leaves the last export on screen.
    h.setLive (EditorHarness::pass (Measurement::playback, 2, 0.2f), true);
    e.selectTab (LexameterEditor::lastExport);
    EXPECT_EQ (e.makeView().current.measurement.pass, 1);

    // Not while an overlay is open, nor once the pass stopped.
    e.aboutPanel = std::make_unique<LexameterEditor::AboutPanel>();
    EXPECT_TRUE (e.getMeasuringDotBounds().isEmpty());
    e.aboutPanel.reset();
    EXPECT_FALSE (e.getMeasuringDotBounds().isEmpty());
    h.processor->liveRunning = false;
    EXPECT_TRUE (e.getMeasuringDotBounds().isEmpty());
}

TEST (EditorRefresh, SignaturesDecideBetweenFullPartialAndNoRepaint)
{
    EditorHarness h;
    h.processor->lastExport = EditorHarness::pass (Measurement::exported, 1, 60.0f, -20.0f, 1000);
    auto& e = h.open();
    h.tick();
    // The three areas are expected in this order, which is how the ticks return them.
    const std::vector<R> partial { e.statusBarArea, e.levelCardsArea, e.roomToneArea };

    // Only the numbers of the shown result change: three areas, at most every 30 ms.
    h.processor->lastExport.measurement.rms = -19.5f;
    ++h.processor->changeCounter;
    EXPECT_EQ (h.tickLater(), partial);

    h.processor->lastExport.measurement.noise = -65.0f;
    ++h.processor->changeCounter;
    e.lastRepaintMs = juce::Time::getMillisecondCounterHiRes() + 1.0e6;     // the last repaint was just now
    EXPECT_TRUE (h.tick().empty());
    // The skipped partial repaint is kept as pending rather than dropped.
    EXPECT_TRUE (e.partialRepaintPending);
    EXPECT_EQ (h.tickLater(), partial);                                     // a later tick does it
    EXPECT_FALSE (e.partialRepaintPending);

    // A new history is new content too.
    h.processor->lastExport.history = std::make_shared<Lexameter::History>();
    ++h.processor->changeCounter;
    EXPECT_EQ (h.tickLater(), partial);

    // What changes the kind of view repaints everything, even just after a repaint.
    struct Change { const char* name; std::function<void (LexameterProcessor&)> apply; };
    const Change changes[] {
        { "finishing time",   [] (LexameterProcessor& p) { p.lastExport.finishedAt = 2000; } },
        { "a last playback",  [] (LexameterProcessor& p) { p.lastPlayback = EditorHarness::pass (Measurement::playback, 2, 5.0f); } },
        { "a pass starts",    [] (LexameterProcessor& p) { p.liveRunning = true; p.liveResult = EditorHarness::pass (Measurement::playback, 3, 0.1f); } },
        { "the pass stops",   [] (LexameterProcessor& p) { p.liveRunning = false; } },
        { "results cleared",  [] (LexameterProcessor& p) { p.clearResults(); } },
    };

    // Each change is applied on top of the previous ones, so by the end the results are cleared
    // and Clear is disabled.
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        c.apply (*h.processor);
        ++h.processor->changeCounter;
        // Even with the last repaint time pushed into the future, these changes give a whole
        // repaint.
        e.lastRepaintMs = juce::Time::getMillisecondCounterHiRes() + 1.0e6;
        EXPECT_TRUE (h.repaintedWhole (h.tick()));
    }
    EXPECT_FALSE (e.clearButton.isEnabled());
}

TEST (EditorRefresh, ALivePassInItsOwnTabRepaintsThePartsThatMove)
{
    EditorHarness h;
    auto& e = h.open();
    h.tick();

    h.setLive (EditorHarness::pass (Measurement::exported, 1, 0.6f), true);
    // The first tick of a new live export switches the view to live, so it repaints everything.
    EXPECT_TRUE (h.repaintedWhole (h.tickLater()));
    EXPECT_TRUE (e.makeView().live);

    // Later readings of the same pass, about 33 ms apart, change only numbers, so only the three
    // partial areas repaint.
    for (float seconds : { 0.633f, 0.666f, 0.7f })
    {
        h.setLive (EditorHarness::pass (Measurement::exported, 1, seconds), true);
        const auto r = h.tickLater();
        EXPECT_EQ (r, (std::vector<R> { e.statusBarArea, e.levelCardsArea, e.roomToneArea }));
    }
}

TEST (EditorRefresh, TheMeterIsRepaintedOnlyWhenItsRoundedReadingsChange)
{
    EditorHarness h;
    auto& e = h.open();
    h.tick();
    const auto meter = e.outputMeter->getBounds();

    auto& p = *h.processor;
    // 480-sample blocks at 48 kHz last 10 ms, so the 50 blocks fed below make half a second of
    // tone in each channel.
    p.prepareToPlay (48000.0, 480);
    const auto tone = Lexameter::test::sine (48000.0, 0.01, 1000.0, 0.5);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    auto feed = [&]
    {
        buffer.copyFrom (0, 0, tone.left.data(), 480);
        buffer.copyFrom (1, 0, tone.right.data(), 480);
        p.processBlock (buffer, midi);
    };

    for (int i = 0; i < 50; ++i)
        feed();

    // Two channels metered and a hold of −6.0 dB, whether or not the readings are still active.
    auto r = h.tick();
    EXPECT_TRUE (contains (r, meter));
    EXPECT_TRUE (e.outputMeter->signature.substring (1).startsWith ("2,"));
    EXPECT_TRUE (e.outputMeter->signature.endsWith (",-60"));
    EXPECT_EQ (e.outputMeter->readings.numChannels, 2);

    const auto before = e.outputMeter->signature;
    r = h.tick();
    // The second tick repaints the meter exactly when the meter's signature changed, whichever way
    // that goes.
    EXPECT_EQ (contains (r, meter), e.outputMeter->signature != before);
}

TEST (EditorRefresh, FileChangesRepaintTheStatusBarUnlessTheShownFileChangesState)
{
    EditorHarness h;
    TempFolder tmp;
    // Two one-second files in one folder, so adding the folder queues both.
    Lexameter::test::writeAudioFile (tmp.folder.getChildFile ("a.wav"), Lexameter::test::sine (44100.0, 1.0, 440.0, 0.1));
    Lexameter::test::writeAudioFile (tmp.folder.getChildFile ("b.wav"), Lexameter::test::sine (44100.0, 1.0, 440.0, 0.1));
    auto& e = h.open();
    e.addFiles ({ tmp.folder.getFullPathName() });
    // waitForBatch lets the batch check both files before the list and the shown file name are
    // read.
    ASSERT_TRUE (h.waitForBatch());
    h.tick();
    EXPECT_EQ (e.getFileListSignature(), "2:0:2");
    EXPECT_EQ (e.makeView().fileName, "a.wav");

    // The batch moved without the count, the selection or the shown file's state changing.
    e.seenBatchChangeCounter = -1;
    // Resetting seenBatchChangeCounter makes the tick copy the list again although the processor's
    // batch did not move.
    EXPECT_EQ (h.tick(), std::vector<R> { e.statusBarArea });

    // The shown file was checking when last copied and is done now.
    e.entries[0].state = Lexameter::FileBatch::Entry::checking;
    e.seenBatchChangeCounter = -1;
    EXPECT_TRUE (h.repaintedWhole (h.tick()));

    // Another file than the shown one finishing: the status bar only.
    e.entries[1].state = Lexameter::FileBatch::Entry::checking;
    // Only entry 1 was altered, and it is not the shown file.
    e.seenBatchChangeCounter = -1;
    EXPECT_EQ (h.tick(), std::vector<R> { e.statusBarArea });

    // In a tab the list is copied but nothing is repainted for it.
    e.selectTab (LexameterEditor::lastExport);
    h.tick();
    e.seenBatchChangeCounter = -1;
    // In a tab the list copy still happens, and the tick returns no areas.
    EXPECT_TRUE (h.tick().empty());

    EXPECT_EQ (e.getFileListSignature(), "2:0:2");
    e.selectedFile = 5;
    // With two files, the middle field follows selectedFile, and the last field is empty once the
    // index is outside the list.
    EXPECT_EQ (e.getFileListSignature(), "2:5:");
}
