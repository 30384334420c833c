// Times the editor's work on the message thread: timer ticks (idle, and with 500 files listed
// while four checks run), a full and a partial repaint at 950 x 800 in the software renderer
// showing an hour-long file, and adding a folder tree of 10,000 files of which 200 are audio.
// Run it on one core:
//
//   taskset -c 0 ./EditorBench [cache folder, default /tmp/lexameter-bench]
#include "BenchTiming.h"
#include "LexameterEditor.h"
#include "LexameterProcessor.h"
#include "LongSpeechFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

using bench::Clock;
using bench::medianMicroseconds;
using bench::report;
using Lexameter::FileBatch;

namespace
{
    /** A checked hour-long chapter: every bin of the level map and every stored event in use. */
    FileBatch::Entry hourLongEntry()
    {
        FileBatch::Entry e;
        e.path = "/bench/chapter 01.mp3";
        e.state = FileBatch::Entry::done;
        e.progress = 1.0f;
        e.measurement.kind = Lexameter::Measurement::exported;
        e.measurement.finished = true;
        e.measurement.seconds = 3600.0f;
        e.measurement.rms = -21.3f;
        e.measurement.peak = -2.1f;
        e.measurement.truePeak = -1.8f;
        e.measurement.noise = -58.4f;
        e.measurement.head = 0.8f;
        e.measurement.tail = 6.2f;
        e.measurement.gapSilence = 3.5f;
        e.measurement.channels = 2;
        e.measurement.sampleRate = 44100.0f;
        e.info.type = Lexameter::FileInfo::mp3;
        e.info.sampleRate = 44100.0f;
        e.info.channels = 2;
        e.info.kbpsMin = 128;
        e.info.kbpsMax = 192;

        auto h = std::make_shared<Lexameter::History>();
        h->numBins = Lexameter::History::maxBins;
        h->binSeconds = 3.6;
        for (int i = 0; i < h->numBins; ++i)
        {
            const auto level = 0.08f + 0.05f * std::sin ((float) i * 0.07f);
            h->power[i] = level * level;
            h->peak[i] = level * 4.0f;
        }
        h->numEvents = Lexameter::History::maxEvents;
        h->eventsTotal = 140;
        for (int i = 0; i < h->numEvents; ++i)
        {
            h->eventSeconds[i] = (float) i * 55.0f;
            h->eventPeak[i] = 0.8f;
        }
        e.history = h;
        return e;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File cache (argc > 1 ? argv[1] : "/tmp/lexameter-bench");
    cache.createDirectory();

    LexameterProcessor processor;
    std::unique_ptr<LexameterEditor> editor (static_cast<LexameterEditor*> (processor.createEditor()));
    editor->stopTimer();
    editor->timerCallback();

    report ("timer tick, nothing changed", medianMicroseconds (2000, [&] { editor->timerCallback(); }), 50.0);

    // A full and a partial repaint showing an hour-long file.
    editor->selectFile (0);
    editor->entries = { hourLongEntry() };
    editor->selectFile (0);
    juce::Image image (juce::Image::ARGB, 950, 800, true, juce::SoftwareImageType());

    report ("full repaint 950 x 800, hour-long file", medianMicroseconds (50, [&]
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }), 20000.0);

    juce::RectangleList<int> partial;
    partial.add (editor->statusBarArea);
    partial.add (editor->levelCardsArea);
    partial.add (editor->roomToneArea);

    report ("partial repaint (status bar, cards, room tone)", medianMicroseconds (50, [&]
    {
        juce::Graphics g (image);
        g.reduceClipRegion (partial);
        editor->paintEntireComponent (g, true);
    }), 5000.0);

    // A tick with 500 files listed while four checks run.
    const auto chapter = cache.getChildFile ("speech-1h-44k1-16bit.wav");
    std::printf ("Preparing %s ...\n", chapter.getFullPathName().toRawUTF8());
    if (! Lexameter::test::ensureLongSpeechLikeWav (chapter, 3600.0, 44100.0, 2))
        return 1;

    const auto links = cache.getChildFile ("editor-bench-links");
    links.deleteRecursively();
    links.createDirectory();
    juce::StringArray paths;
    for (int i = 0; i < 500; ++i)
    {
        const auto link = links.getChildFile ("chapter " + juce::String (i) + ".wav");
        if (::link (chapter.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) != 0)
            return 1;
        paths.add (link.getFullPathName());
    }

    editor->addFiles (paths);
    juce::Thread::sleep (500);      // let the checks get going
    report ("timer tick, 500 files, 4 checks running", medianMicroseconds (200, [&]
    {
        editor->seenBatchChangeCounter = -1;     // the batch moved since the last tick
        editor->timerCallback();
    }), 1000.0);

    editor->clearButton.onClick();
    links.deleteRecursively();

    // Adding a folder tree of 10,000 files, 200 of them audio.
    const auto tree = cache.getChildFile ("editor-bench-tree");
    tree.deleteRecursively();
    for (int folder = 0; folder < 100; ++folder)
    {
        const auto dir = tree.getChildFile ("part " + juce::String (folder));
        dir.createDirectory();
        for (int i = 0; i < 100; ++i)
            dir.getChildFile (i < 2 ? "chapter " + juce::String (i) + ".wav" : "take " + juce::String (i) + ".txt").create();
    }

    const auto start = Clock::now();
    editor->addFiles ({ tree.getFullPathName() });
    const auto addMicros = std::chrono::duration<double, std::micro> (Clock::now() - start).count();
    std::printf ("(%d files listed)\n", (int) editor->entries.size());
    report ("add a folder tree of 10,000 files (200 audio)", addMicros, 500000.0);

    editor->clearButton.onClick();
    tree.deleteRecursively();
    editor.reset();
    return 0;
}
