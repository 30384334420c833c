#include "EditorHarness.h"

#include "panels/AboutPanel.h"
#include "panels/ExportPanel.h"
#include "panels/FilesPanel.h"

#include <sys/stat.h>

using Lexameter::test::EditorHarness;
using Lexameter::test::TempFolder;

namespace
{
    juce::StringArray namesOf (const LexameterEditor& e, const juce::File& root)
    {
        juce::StringArray names;
        for (auto& entry : e.entries)
            names.add (juce::File (entry.path).getRelativePathFrom (root));
        return names;
    }
}

TEST (EditorFiles, AFolderIsSearchedInNaturalOrderWithoutHiddenOrForeignFiles)
{
    EditorHarness h;
    TempFolder tmp;
    for (auto name : { "book/10.wav", "book/2.wav", "book/.hidden.wav", "book/notes.txt", "book/.cache/3.WAV",
                       "book/part b/Chapter 1.flac", "book/part b/chapter 01.mp3", "book/x.aiff", "book/y.aif" })
        tmp.file (name);

    auto& e = h.open();
    e.addFiles ({ tmp.folder.getChildFile ("book").getFullPathName() });

    const juce::StringArray expected { "book/.cache/3.WAV", "book/2.wav", "book/10.wav", "book/part b/chapter 01.mp3",
                                       "book/part b/Chapter 1.flac", "book/x.aiff", "book/y.aif" };
    auto names = namesOf (e, tmp.folder);
    // "Chapter 1" and "chapter 01" compare equal in natural order: either may come first.
    if (names[3].contains ("Chapter 1"))
        names.move (3, 4);
    EXPECT_EQ (names, expected);
    EXPECT_TRUE (e.filesMode);
    EXPECT_EQ (e.selectedFile, 0);

    // Once the checks have settled, adding the folder again adds nothing and records the counter.
    ASSERT_TRUE (h.waitForBatch());
    e.addFiles ({ tmp.folder.getChildFile ("book").getFullPathName() });
    EXPECT_EQ (e.entries.size(), 7u);
    EXPECT_EQ (e.seenBatchChangeCounter, h.processor->fileBatch.changeCounter.load());
}

TEST (EditorFiles, DuplicatesAreSkippedButCaseDistinctFilesAreKept)
{
    EditorHarness h;
    TempFolder tmp;
    const auto a = tmp.file ("a/ch1.wav"), b = tmp.file ("a/ch2.wav"), upper = tmp.file ("a/CH1.wav");
    const auto intro = tmp.file ("a/.intro.wav");
    auto& e = h.open();

    // A folder and a file inside it, the same file twice, in one drop: each file once.
    e.filesDropped ({ tmp.folder.getChildFile ("a").getFullPathName(), a.getFullPathName(), a.getFullPathName() }, 0, 0);
    EXPECT_EQ (namesOf (e, tmp.folder), (juce::StringArray { "a/ch1.wav", "a/CH1.wav", "a/ch2.wav" }));
    EXPECT_EQ (e.selectedFile, 0);

    // A hidden file named directly is taken.
    e.addFiles ({ intro.getFullPathName() });
    EXPECT_EQ (e.entries.size(), 4u);
    EXPECT_EQ (e.selectedFile, 3);

    // Everything already listed: nothing added, the selection stays, Files mode all the same.
    e.selectFile (1);
    e.selectTab (LexameterEditor::playback);
    ASSERT_TRUE (h.waitForBatch());
    const int counter = h.processor->fileBatch.changeCounter.load();
    e.addFiles ({ b.getFullPathName(), upper.getFullPathName(), tmp.folder.getFullPathName() });
    EXPECT_EQ (e.entries.size(), 4u);
    EXPECT_EQ (e.selectedFile, 1);
    EXPECT_TRUE (e.filesMode);
    EXPECT_EQ (h.processor->fileBatch.changeCounter.load(), counter + 1);

    // The editor's own addition does not make the next tick copy the list again.
    h.tick();
    e.entries.clear();
    EXPECT_TRUE (h.tick().empty());
    EXPECT_TRUE (e.entries.empty());
}

TEST (EditorFiles, ACancelledChooserOrAnEmptyFolderAddsNothingButShowsFiles)
{
    EditorHarness h;
    TempFolder tmp;
    const auto empty = tmp.folder.getChildFile ("empty");
    empty.createDirectory();
    auto& e = h.open();
    e.addFiles ({ tmp.file ("one.wav").getFullPathName(), tmp.file ("two.wav").getFullPathName() });
    e.selectFile (1);
    e.selectTab (LexameterEditor::lastExport);
    ASSERT_TRUE (h.waitForBatch());

    for (const auto& paths : { juce::StringArray(), juce::StringArray { empty.getFullPathName() },
                               juce::StringArray { tmp.folder.getChildFile ("notes.txt").getFullPathName() } })
    {
        SCOPED_TRACE (paths.joinIntoString (";"));
        const int counter = h.processor->fileBatch.changeCounter.load();
        e.selectTab (LexameterEditor::lastExport);
        e.addFiles (paths);
        EXPECT_EQ (e.entries.size(), 2u);
        EXPECT_EQ (e.selectedFile, 1);
        EXPECT_TRUE (e.filesMode);
        EXPECT_EQ (h.processor->fileBatch.changeCounter.load(), counter + 1);
    }
}

TEST (EditorFiles, ADragIsAcceptedForAFolderOrAnAudioExtension)
{
    EditorHarness h;
    TempFolder tmp;
    auto& e = h.open();
    const auto folder = tmp.folder.getFullPathName();
    const auto text = tmp.file ("notes.txt").getFullPathName();

    struct Case { juce::StringArray paths; bool interested; };
    const Case cases[] {
        { { text }, false },
        { { text, text + "2" }, false },
        { {}, false },
        { { folder }, true },
        { { text, folder }, true },
        { { "/no/such/place/chapter.MP3" }, true },     // an audio name counts without existing
        { { tmp.folder.getChildFile ("missing folder").getFullPathName() }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (e.isInterestedInFileDrag (c.paths), c.interested) << c.paths.joinIntoString (";");

    std::vector<juce::Rectangle<int>> repaints;
    e.onRepaint = [&] (juce::Rectangle<int> r) { repaints.push_back (r); };
    e.fileDragEnter ({ folder }, 10, 10);
    EXPECT_TRUE (e.dragHover);
    EXPECT_EQ (repaints.back(), e.getLocalBounds());
    e.fileDragExit ({ folder });
    EXPECT_FALSE (e.dragHover);

    e.fileDragEnter ({ folder }, 10, 10);
    e.filesDropped ({ folder }, 10, 10);
    EXPECT_FALSE (e.dragHover);
    EXPECT_TRUE (e.filesMode);
}

TEST (EditorFiles, AFifoInAFolderBecomesAnUnreadableEntryWithoutBlocking)
{
    EditorHarness h;
    TempFolder tmp;
    const auto fifo = tmp.folder.getChildFile ("x.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    tmp.file ("y.wav");
    auto& e = h.open();

    e.addFiles ({ tmp.folder.getFullPathName() });
    ASSERT_EQ (e.entries.size(), 2u);
    EXPECT_EQ (e.entries[0].path, fifo.getFullPathName());

    ASSERT_TRUE (h.waitForBatch());
    h.tick();
    EXPECT_EQ (e.entries[0].state, Lexameter::FileBatch::Entry::unreadable);
    EXPECT_EQ (e.entries[1].state, Lexameter::FileBatch::Entry::unreadable);
    EXPECT_FALSE (e.makeView().error.isEmpty());
}

TEST (EditorFiles, ClearEmptiesTheListInFilesModeAndForgetsResultsInATab)
{
    EditorHarness h;
    TempFolder tmp;
    h.processor->lastExport = EditorHarness::pass (Lexameter::Measurement::exported, 1, 60.0f, -20.0f, 1000);
    h.processor->lastPlayback = EditorHarness::pass (Lexameter::Measurement::playback, 2, 60.0f, -20.0f, 2000);
    h.setLive (EditorHarness::pass (Lexameter::Measurement::playback, 3, 4.0f), true);
    auto& e = h.open();
    e.addFiles ({ tmp.file ("a.wav").getFullPathName(), tmp.file ("b.wav").getFullPathName() });
    e.selectFile (1);
    const int generation = h.processor->fileBatch.getGeneration();

    e.clearButton.onClick();
    EXPECT_TRUE (e.entries.empty());
    EXPECT_TRUE (h.processor->fileBatch.getSnapshot().empty());
    EXPECT_EQ (h.processor->fileBatch.getGeneration(), generation + 1);
    EXPECT_EQ (e.selectedFile, 0);
    EXPECT_FALSE (e.clearButton.isEnabled());
    EXPECT_EQ (e.allFilesButton.getButtonText(), "Add files...");
    EXPECT_FALSE (e.previousFileButton.isVisible());
    EXPECT_NE (h.processor->lastExport.measurement.kind, Lexameter::Measurement::none) << "results untouched";

    e.selectTab (LexameterEditor::lastExport);
    EXPECT_TRUE (e.clearButton.isEnabled());
    e.clearButton.onClick();
    EXPECT_EQ (h.processor->lastExport.measurement.kind, Lexameter::Measurement::none);
    EXPECT_EQ (h.processor->lastPlayback.measurement.kind, Lexameter::Measurement::none);
    EXPECT_EQ (h.processor->liveResult.measurement.pass, 3) << "the running pass stays";
    h.tick();
    EXPECT_FALSE (e.clearButton.isEnabled());
}

TEST (EditorFiles, APostedCallRunsLaterAndOnlyWhileTheEditorExists)
{
    EditorHarness h;
    auto& e = h.open();
    int runs = 0;

    LexameterEditor::runAsync (&e, [&runs] (LexameterEditor& ed) { ++runs; ed.selectFile (0); });
    EXPECT_EQ (runs, 0);
    EditorHarness::deliverMessages();
    EXPECT_EQ (runs, 1);
    EXPECT_TRUE (e.filesMode);

    // An overlay's close, posted by its click and delivered after the editor is gone.
    e.showAboutPanel (true);
    ASSERT_NE (e.aboutPanel, nullptr);
    e.aboutPanel->onClose();
    EXPECT_NE (e.aboutPanel, nullptr) << "not inside the click";
    LexameterEditor::runAsync (&e, [&runs] (LexameterEditor&) { ++runs; });
    h.editor.reset();
    EditorHarness::deliverMessages();
    EXPECT_EQ (runs, 1);
}

TEST (EditorFiles, OverlaysCloseOnlyThroughPostedCalls)
{
    EditorHarness h;
    TempFolder tmp;
    auto& e = h.open();
    e.addFiles ({ tmp.file ("a.wav").getFullPathName(), tmp.file ("b.wav").getFullPathName() });

    // About and Export settings: a click posts the close; a second click before delivery is harmless.
    e.showAboutPanel (true);
    e.showExportPanel (true);
    e.aboutPanel->onClose();
    e.aboutPanel->onClose();
    e.exportPanel->onClose();
    EXPECT_NE (e.aboutPanel, nullptr);
    EditorHarness::deliverMessages();
    EXPECT_EQ (e.aboutPanel, nullptr);
    EXPECT_EQ (e.exportPanel, nullptr);

    // A row click closes the Files overlay and shows that file, after the click.
    e.selectTab (LexameterEditor::lastExport);
    e.allFilesButton.onClick();
    ASSERT_NE (e.filesPanel, nullptr);
    EXPECT_EQ (e.filesPanel->getBounds(), e.getLocalBounds());
    e.filesPanel->onOpen (1);
    EXPECT_NE (e.filesPanel, nullptr);
    EXPECT_FALSE (e.filesMode);
    EditorHarness::deliverMessages();
    EXPECT_EQ (e.filesPanel, nullptr);
    EXPECT_TRUE (e.filesMode);
    EXPECT_EQ (e.selectedFile, 1);

    // Dismissing leaves the view as it was.
    e.showFilesPanel (true);
    e.filesPanel->onDismiss();
    EditorHarness::deliverMessages();
    EXPECT_EQ (e.filesPanel, nullptr);

    // Dropping files closes the overlay at once: the drop is the editor's, not the overlay's.
    e.showFilesPanel (true);
    e.filesDropped ({ tmp.file ("c.wav").getFullPathName() }, 5, 5);
    EXPECT_EQ (e.filesPanel, nullptr);
    EXPECT_EQ (e.selectedFile, 2);

    // The overlay's Clear empties the list even when a tab is shown.
    e.selectTab (LexameterEditor::playback);
    e.showFilesPanel (true);
    e.filesPanel->onClear();
    EXPECT_EQ (e.entries.size(), 3u);
    h.expectClearedFromTheFilesOverlay();
}

TEST (EditorFiles, TheOverlaysAddFilesWithFilesListedOpensTheChooserAndKeepsTheOverlay)
{
    EditorHarness h;
    TempFolder tmp;
    auto& e = h.open();
    e.addFiles ({ tmp.file ("a.wav").getFullPathName() });

    e.allFilesButton.onClick();
    auto* panel = e.filesPanel.get();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (e.fileChooser, nullptr);

    panel->onAddFiles();
    EXPECT_EQ (e.filesPanel.get(), panel);
    EXPECT_NE (e.fileChooser, nullptr);

    // The file count changing while the overlay is open refreshes it, in a tab too.
    e.selectTab (LexameterEditor::lastExport);
    h.processor->fileBatch.addFiles ({ tmp.file ("b.wav").getFullPathName() });
    h.tick();
    EXPECT_EQ (e.entries.size(), 2u);
    EXPECT_EQ (e.filesPanel.get(), panel);

    // Closing the editor with the chooser open ends the chooser without calling back.
    h.editor.reset();
    EditorHarness::deliverMessages();
}

TEST (EditorFiles, OneDragsNamesAreJudgedOnceUntilTheDragIsOver)
{
    EditorHarness h;
    TempFolder tmp;
    auto& e = h.open();
    const auto later = tmp.folder.getChildFile ("later");
    const juce::StringArray drag { later.getFullPathName() };

    // A folder made while the same drag moves on is not seen: its names are not judged again.
    EXPECT_FALSE (e.isInterestedInFileDrag (drag));
    ASSERT_TRUE (later.createDirectory());
    EXPECT_FALSE (e.isInterestedInFileDrag (drag));

    // A refused drag is over once it has been quiet; the next drag of the same names is judged.
    e.fileDragWatch.check();
    EXPECT_FALSE (e.isInterestedInFileDrag (drag));
    e.fileDragWatch.lastSeenMs -= 2.0 * FileDragWatch::quietMs;
    e.fileDragWatch.check();
    EXPECT_TRUE (e.isInterestedInFileDrag (drag));

    // So is the next drag after a drop.
    e.fileDragEnter (drag, 10, 10);
    e.filesDropped (drag, 10, 10);
    ASSERT_TRUE (later.deleteRecursively());
    EXPECT_FALSE (e.isInterestedInFileDrag (drag));
    EditorHarness::deliverMessages();
}

TEST (EditorFiles, ADropAddsTheNamesThatCanBeOpenedAndNamesEachOtherOnStandardError)
{
    EditorHarness h;
    TempFolder tmp;
    const auto good = tmp.file ("good.wav");
    const auto folder = tmp.folder.getFullPathName().toStdString();

    // As JUCE hands them over: the decoded bytes kept, whatever they are.
    const auto named = [&folder] (const std::string& name)
    {
        const auto path = folder + "/" + name;
        return juce::String::fromUTF8 (path.data(), (int) path.size());
    };
    const auto notUtf8 = named ("bad\xff\xfeutf8.wav"), newline = named ("new\nline.wav");
    const auto notUtf8Line = "Lexameter: cannot open \"" + folder + "/bad\\xff\\xfeutf8.wav\": the name is not valid UTF-8\n";
    const auto newlineLine = "Lexameter: cannot open \"" + folder + "/new\\x0aline.wav\": the name holds a control character\n";

    auto& e = h.open();
    EXPECT_TRUE (e.isInterestedInFileDrag ({ notUtf8 }));      // taken, so that the drop can say why not

    e.fileDragEnter ({ notUtf8, newline, good.getFullPathName() }, 10, 10);
    ::testing::internal::CaptureStderr();
    e.filesDropped ({ notUtf8, newline, good.getFullPathName() }, 10, 10);
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), notUtf8Line + newlineLine);
    EXPECT_EQ (namesOf (e, tmp.folder), juce::StringArray { "good.wav" });
    EXPECT_FALSE (e.dragHover);

    // Nothing that can be opened: the lines, the overlay gone, the view as it was.
    e.selectTab (LexameterEditor::playback);
    e.fileDragEnter ({ notUtf8 }, 10, 10);
    h.repaints.clear();
    ::testing::internal::CaptureStderr();
    e.filesDropped ({ notUtf8 }, 10, 10);
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), notUtf8Line);
    EXPECT_FALSE (e.dragHover);
    EXPECT_TRUE (h.repaintedWhole (h.repaints));
    EXPECT_FALSE (e.filesMode);
    EXPECT_EQ (e.tab, LexameterEditor::playback);
    EXPECT_EQ (e.entries.size(), 1u);
}

TEST (EditorFiles, DragsThatJucesPeerLeavesOpenAreClosedSoThatTheNextOneIsOffered)
{
    EditorHarness h;
    TempFolder tmp;
    auto& e = h.open();
    e.addToDesktop (0);
    e.setVisible (true);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);

    using DragInfo = juce::ComponentPeer::DragInfo;
    const DragInfo refused { { tmp.file ("notes.txt").getFullPathName() }, {}, { 400, 400 } };
    const DragInfo wanted { { tmp.file ("good.wav").getFullPathName() }, {}, { 400, 400 } };

    // A refused drop, then a good one over the same spot: the peer asks again.
    EXPECT_FALSE (peer->handleDragMove (refused));
    EXPECT_FALSE (peer->handleDragDrop (refused));
    EditorHarness::deliverMessages();
    EXPECT_TRUE (peer->handleDragMove (wanted));
    EXPECT_TRUE (e.dragHover);
    EXPECT_TRUE (peer->handleDragDrop (wanted));
    EditorHarness::deliverMessages();
    EXPECT_EQ (namesOf (e, tmp.folder), juce::StringArray { "good.wav" });
    EXPECT_FALSE (e.dragHover);

    // A drag that neither drops nor leaves: kept while messages come or a button is down (the
    // drag may still be on its way), ended once they stop and the button is up.
    bool buttonDown = false;
    e.fileDragWatch.isMouseButtonDown = [&buttonDown] { return buttonDown; };
    EXPECT_TRUE (peer->handleDragMove (wanted));
    e.fileDragWatch.check();
    EXPECT_TRUE (e.dragHover);
    e.fileDragWatch.lastSeenMs -= 2.0 * FileDragWatch::quietMs;
    buttonDown = true;
    e.fileDragWatch.check();
    EXPECT_TRUE (e.dragHover);
    EXPECT_TRUE (e.fileDragWatch.isWatching());
    buttonDown = false;
    h.repaints.clear();
    e.fileDragWatch.check();
    EXPECT_FALSE (e.dragHover);
    EXPECT_TRUE (h.repaintedWhole (h.repaints));
    EXPECT_FALSE (e.fileDragWatch.isWatching());

    // The peer has forgotten it: the next drag over the same spot enters afresh, and leaves.
    EXPECT_TRUE (peer->handleDragMove (wanted));
    EXPECT_TRUE (e.dragHover);
    peer->handleDragExit (wanted);
    EXPECT_FALSE (e.dragHover);
    EXPECT_FALSE (e.fileDragWatch.isWatching());
}
