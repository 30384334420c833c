#pragma once

#include "LexameterEditor.h"
#include "LexameterProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's Linux message queue: delivers one posted message, false when none is waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace Lexameter::test
{

/** A processor and its editor built headless, the editor's timer stopped so that tests tick it
    by hand, and every repaint the editor asks for recorded. */
class EditorHarness
{
public:
    explicit EditorHarness (bool standalone = false)
    {
        ignoreXErrors();

        if (standalone)
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);

        processor = std::make_unique<LexameterProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    ~EditorHarness()
    {
        editor.reset();
        processor.reset();
    }

    /** Builds the editor for the processor's current records. */
    LexameterEditor& open()
    {
        editor.reset (static_cast<LexameterEditor*> (processor->createEditor()));
        editor->stopTimer();
        editor->onRepaint = [this] (juce::Rectangle<int> r) { repaints.push_back (r); };
        return *editor;
    }

    /** One timer tick; returns the repaints it asked for. */
    std::vector<juce::Rectangle<int>> tick()
    {
        repaints.clear();
        editor->timerCallback();
        return repaints;
    }

    /** One tick at which a partial repaint is due (30 ms since the last one). */
    std::vector<juce::Rectangle<int>> tickLater()
    {
        editor->lastRepaintMs = -1.0e9;
        return tick();
    }

    bool repaintedWhole (const std::vector<juce::Rectangle<int>>& r) const
    {
        for (auto& a : r)
            if (a == editor->getLocalBounds())
                return true;
        return false;
    }

    static Lexameter::PassResult pass (int kind, int number, float seconds, float rms = -20.0f, int64_t finishedAt = 0)
    {
        Lexameter::PassResult p;
        p.measurement.kind = kind;
        p.measurement.pass = number;
        p.measurement.seconds = seconds;
        p.measurement.rms = rms;
        p.measurement.peak = -6.0f;
        p.measurement.truePeak = -5.5f;
        p.measurement.noise = -70.0f;
        p.measurement.channels = 1;
        p.measurement.sampleRate = 44100.0f;
        p.measurement.finished = finishedAt > 0;
        p.finishedAt = finishedAt;
        return p;
    }

    /** Sets the running pass as the processor's timer would. */
    void setLive (const Lexameter::PassResult& live, bool running)
    {
        processor->liveResult = live;
        processor->liveRunning = running;
        ++processor->changeCounter;
    }

    /** Ignores X errors as a JUCE application does: outside one nobody installs a handler, and on
        a bare X server JUCE's own file browser asks for window-manager properties that do not
        exist, which Xlib's default handler answers by ending the process. */
    static void ignoreXErrors()
    {
        using ErrorHandler = int (*) (void*, void*);
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
            if (auto* setHandler = reinterpret_cast<ErrorHandler (*) (ErrorHandler)> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
    }

    /** Delivers every message posted so far. */
    static void deliverMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    /** Delivers a Clear posted from the Files overlay and checks what it did: the overlay closed,
        the window in files mode with only the Files segment lit, no files left in the editor or
        in the batch. */
    void expectClearedFromTheFilesOverlay()
    {
        deliverMessages();
        EXPECT_EQ (editor->filesPanel, nullptr);
        EXPECT_TRUE (editor->filesMode);
        EXPECT_TRUE (editor->filesButton.getToggleState());
        EXPECT_FALSE (editor->lastExportButton.getToggleState());
        EXPECT_FALSE (editor->playbackButton.getToggleState());
        EXPECT_TRUE (editor->entries.empty());
        EXPECT_TRUE (processor->fileBatch.getSnapshot().empty());
    }

    /** Waits (at most timeoutMs) until every file of the batch is done or unreadable. */
    bool waitForBatch (int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            bool settled = true;
            for (auto& e : processor->fileBatch.getSnapshot())
                settled = settled && e.state >= Lexameter::FileBatch::Entry::done;

            if (settled)
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return false;
    }

    /** The editor with its children drawn into an image of its size. */
    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<LexameterProcessor> processor;
    std::unique_ptr<LexameterEditor> editor;
    std::vector<juce::Rectangle<int>> repaints;
};

/** A temporary folder removed with its contents at the end of the test. */
struct TempFolder
{
    TempFolder() : folder (juce::File::createTempFile ("lexameter-editor"))
    {
        folder.createDirectory();
    }

    ~TempFolder()    { folder.deleteRecursively(); }

    juce::File file (const juce::String& relativePath) const
    {
        auto f = folder.getChildFile (relativePath);
        f.getParentDirectory().createDirectory();
        f.create();
        return f;
    }

    juce::File folder;
};

} // namespace Lexameter::test
