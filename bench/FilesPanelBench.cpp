// Times the Files overlay with 500 checked files in the software renderer: setEntries (which
// judges every file) and one paint of the table scrolled to its middle, at the editor's 950 x 800;
// also the whole overlay's paint and the text report that "Copy report" builds.
// Run it on one core:
//
//   taskset -c 0 ./FilesPanelBench
#include "BenchTiming.h"
#include "LexameterEditor.h"
#include "panels/FilesPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using bench::Clock;
using bench::medianMicroseconds;
using bench::report;
using Lexameter::FileBatch;

namespace
{
    /** A checked chapter; every third one too loud with all its peak events stored, every
        fifth a WAV, every seventh mono at 48 kHz, so that every row has advice to build. */
    FileBatch::Entry checkedChapter (int i)
    {
        FileBatch::Entry e;
        e.path = "/home/narrator/Audiobook/Chapter " + juce::String (i + 1) + " - a title long enough to be cut short.mp3";
        e.state = FileBatch::Entry::done;
        e.progress = 1.0f;

        auto& m = e.measurement;
        m.kind = Lexameter::Measurement::exported;
        m.finished = true;
        m.seconds = 900.0f + (float) (i * 7 % 1800);
        m.rms = -19.0f - (float) (i % 6);
        m.peak = i % 3 == 0 ? -1.2f : -6.0f;
        m.truePeak = m.peak + 0.3f;
        m.noise = -62.0f + (float) (i % 5);
        m.head = 0.5f + (float) (i % 4);
        m.tail = 1.0f + (float) (i % 7);
        m.gapSilence = i % 4 == 0 ? 2.5f : 0.0f;
        m.channels = i % 7 == 0 ? 1 : 2;
        m.sampleRate = i % 7 == 0 ? 48000.0f : 44100.0f;

        e.info.type = i % 5 == 0 ? Lexameter::FileInfo::wav : Lexameter::FileInfo::mp3;
        e.info.sampleRate = m.sampleRate;
        e.info.channels = m.channels;
        if (e.info.type == Lexameter::FileInfo::mp3)
        {
            e.info.kbpsMin = 192;
            e.info.kbpsMax = i % 2 == 0 ? 192 : 256;
            e.info.cbr = i % 2 == 0;
        }

        auto h = std::make_shared<Lexameter::History>();
        h->numBins = Lexameter::History::maxBins;
        for (int b = 0; b < h->numBins; ++b)
        {
            h->power[b] = 0.01f;
            h->peak[b] = 0.3f;
        }
        if (i % 3 == 0)
        {
            h->numEvents = Lexameter::History::maxEvents;
            h->eventsTotal = 90;
            for (int k = 0; k < h->numEvents; ++k)
            {
                h->eventSeconds[k] = (float) k * 13.0f;
                h->eventPeak[k] = 0.87f;
            }
        }
        e.history = h;
        return e;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    LexameterEditor::Look look;

    std::vector<FileBatch::Entry> entries;
    for (int i = 0; i < 500; ++i)
        entries.push_back (checkedChapter (i));

    LexameterEditor::FilesPanel panel;
    panel.setLookAndFeel (&look);
    panel.setBounds (0, 0, 950, 800);

    report ("setEntries, 500 checked files (advice for each)",
            medianMicroseconds (50, [&] { panel.setEntries (entries, 250); }), 20000.0);

    panel.viewport.setViewPosition (0, 250 * 34 - 200);
    panel.rows.hoveredRow = 252;
    juce::Image image (juce::Image::ARGB, 950, 800, true, juce::SoftwareImageType());

    report ("paint of the scrolled table (viewport, 500 rows)", medianMicroseconds (50, [&]
    {
        juce::Graphics g (image);
        g.setOrigin (panel.viewport.getPosition());
        panel.viewport.paintEntireComponent (g, true);
    }), 16000.0);

    report ("paint of the whole overlay, table scrolled", medianMicroseconds (50, [&]
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }), 16000.0);

    std::printf ("%-52s %10.1f us\n", "report text, 500 files",
                 medianMicroseconds (20, [&] { (void) panel.createReport(); }));

    panel.setLookAndFeel (nullptr);
    return 0;
}
