/*
 * Turns processor and file-batch state into repaints, driven by timerCallback. makeView decides
 * what to show: in files mode the selected batch entry, otherwise the live pass when its kind
 * matches the shown tab, else the last export or playback result. timerCallback compares change
 * counters and string signatures (meter readings, layout, content, file list) with what it saw
 * last, and repaints only what changed: the meter at once, the whole editor for a layout or
 * file-list change, and the status bar and cards for a content change, at most every 30 ms.
 */
#include "LexameterEditor.h"

#include "ChapterMap.h"
#include "LexameterProcessor.h"
#include "OutputMeter.h"
#include "panels/FilesPanel.h"

#include <cmath>

using Lexameter::Measurement;

namespace
{
    /** A meter level in dB; anything not finite reads as nothing measured. */
    float finiteDb (float db)
    {
        return std::isfinite (db) ? db : -100.0f;
    }

    juce::String getMeterSignature (const Lexameter::MeterReadings& r)
    {
        auto level = [&r] (float db)
        {
            // Levels are kept to whole dB over the 60 dB below zero: -12.4 reads 48, anything
            // under -60 reads 0 and an inactive meter reads 0. Clamping to ±1000 first keeps the
            // rounding in range.
            return r.active ? juce::jlimit (0, 60, juce::roundToInt (juce::jlimit (-1000.0f, 1000.0f, finiteDb (db)) + 60.0f)) : 0;
        };
        auto hold = [] (float db)
        {
            // Hold values are kept to tenths of a dB, so -3.27 becomes -33.
            return juce::roundToInt (juce::jlimit (-1000.0f, 1000.0f, finiteDb (db)) * 10.0f);
        };

        juce::String s;
        s << (r.active ? 1 : 0) << r.numChannels;

        // Both channel slots are included whatever numChannels says; numChannels is in the
        // signature itself.
        for (int ch = 0; ch < 2; ++ch)
            s << "," << level (r.rmsDb[ch]) << "," << level (r.peakDb[ch]) << "," << hold (r.holdDb[ch]);

        return s;
    }

    bool hasResult (const Lexameter::PassResult& r)
    {
        return r.measurement.kind != Measurement::none;
    }
}

//==============================================================================
LexameterEditor::View LexameterEditor::makeView() const
{
    View view;

    if (filesMode)
    {
        view.filesMode = true;
        view.fileCount = (int) entries.size();

        if (! entries.empty())
        {
            // The selection is clamped, so an index past the end shows the last entry.
            view.fileIndex = juce::jlimit (0, view.fileCount - 1, selectedFile);
            const auto& e = entries[(size_t) view.fileIndex];

            // The name is the part after the last separator, or the whole path when it has none.
            view.fileName = e.path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
            view.pending = e.state == Lexameter::FileBatch::Entry::waiting
                        || e.state == Lexameter::FileBatch::Entry::checking;
            view.progress = e.progress;

            if (e.state == Lexameter::FileBatch::Entry::unreadable)
                view.error = e.error;

            // Only a finished entry supplies a measurement; waiting, checking and unreadable
            // entries leave current with kind none.
            if (e.state == Lexameter::FileBatch::Entry::done)
            {
                view.current.measurement = e.measurement;
                view.current.history = e.history;
                view.fileInfo = e.info;
            }
        }

        return view;
    }

    // Any tab other than playback counts as the export tab.
    view.exportTab = tab != playback;
    const auto& p = audioProcessor;
    const bool liveIsExport = p.liveResult.measurement.kind == Measurement::exported;

    // The live pass is shown only on the tab of its own kind, with the last finished result of
    // that kind kept as previous.
    if (p.liveRunning && liveIsExport == view.exportTab)
    {
        view.current = p.liveResult;
        view.live = true;
        view.previous = view.exportTab ? p.lastExport : p.lastPlayback;
    }
    else
    {
        view.current = view.exportTab ? p.lastExport : p.lastPlayback;
    }

    return view;
}

Lexameter::Advice LexameterEditor::makeAdvice (const View& view) const
{
    if (! hasResult (view.current))
        return {};

    return Lexameter::createAdvice (view.current.measurement, view.current.history.get(),
                                    view.filesMode ? &view.fileInfo : nullptr);
}

void LexameterEditor::updateChapterMap()
{
    if (chapterMap == nullptr)
        return;

    const auto view = makeView();
    // The drop hint shows only in files mode with no entries.
    const bool dropHint = view.filesMode && view.fileCount == 0;

    if (chapterMap->filesMode != view.filesMode || chapterMap->showDropHint != dropHint)
    {
        chapterMap->filesMode = view.filesMode;
        chapterMap->showDropHint = dropHint;
        repaintArea (chapterMap->getBounds());
    }

    // While live, the map shows the previous result with the live pass's elapsed seconds;
    // otherwise -1 marks no live position.
    if (view.live)
        chapterMap->setResult (view.previous, view.current.measurement.seconds, view.exportTab);
    else
        chapterMap->setResult (view.current, -1.0f, view.exportTab);
}

juce::Rectangle<float> LexameterEditor::getMeasuringDotBounds() const
{
    if (! audioProcessor.liveRunning || isOverlayOpen())
        return {};

    const bool liveIsExport = audioProcessor.liveResult.measurement.kind == Measurement::exported;
    const bool exportTabShown = tab != playback;

    // Outside files mode the dot is not needed when the live pass's own tab is already shown.
    if (! filesMode && exportTabShown == liveIsExport)
        return {};

    const auto b = (liveIsExport ? lastExportButton : playbackButton).getBounds();
    // The 6 px dot sits 9 px inside the live kind's button's right edge, centred vertically.
    return { (float) (b.getX() + b.getWidth() - 12 - 3), (float) (b.getY() + b.getHeight() / 2 - 3), 6.0f, 6.0f };
}

juce::String LexameterEditor::getFileListSignature() const
{
    juce::String s;
    s << (int) entries.size() << ":" << selectedFile << ":";

    // The guard leaves the state out when entries is empty or selectedFile is past the end.
    if (selectedFile < (int) entries.size())
        s << entries[(size_t) selectedFile].state;

    return s;
}

//==============================================================================
void LexameterEditor::timerCallback()
{
    const auto readings = audioProcessor.getMeterReadings();
    auto meterSignature = getMeterSignature (readings);

    if (meterSignature != outputMeter->signature)
    {
        outputMeter->signature = std::move (meterSignature);
        outputMeter->readings = readings;
        repaintArea (outputMeter->getBounds());
    }

    auto& p = audioProcessor;

    if (p.changeCounter != seenChangeCounter)
    {
        const auto& live = p.liveResult.measurement;

        // The tab follows each live pass at most once, only after 0.5 s of it, and a playback pass
        // moves it only when no export result exists, so a playback pass never hides an export
        // result.
        if (live.pass != seenLivePass && live.kind != Measurement::none && live.seconds >= 0.5f)
        {
            seenLivePass = live.pass;

            if (live.kind == Measurement::exported || ! hasResult (p.lastExport))
                selectTab (live.kind);
        }

        seenChangeCounter = p.changeCounter;

        clearButton.setEnabled (filesMode ? ! entries.empty()
                                          : hasResult (p.lastExport) || hasResult (p.lastPlayback));

        const auto view = makeView();

        juce::String layout;
        // The layout signature covers what decides which parts are drawn and where, so a change
        // repaints the whole editor.
        layout << tab << (filesMode ? 1 : 0) << (view.live ? 1 : 0) << (p.liveRunning ? 1 : 0)
               << (hasResult (view.previous) ? 1 : 0) << view.current.measurement.pass
               << ":" << juce::String ((juce::uint64) view.current.finishedAt)
               << (hasResult (p.lastExport) ? 1 : 0) << (hasResult (p.lastPlayback) ? 1 : 0);

        juce::String content;
        content.preallocateBytes (256);
        for (auto value : view.current.measurement.toFloats())
            content << "," << juce::String ((double) value);
        // The history pointer's address is part of the content, so a new history object counts as
        // a change even with equal values.
        content << juce::String ((juce::uint64) reinterpret_cast<juce::pointer_sized_uint> (view.current.history.get()));

        if (layout != layoutSignature)
        {
            // The content is stored too, so the next tick does not also schedule a partial repaint
            // for it.
            layoutSignature = layout;
            contentSignature = content;
            fullRepaintPending = true;
        }
        else if (content != contentSignature)
        {
            contentSignature = content;
            partialRepaintPending = true;
        }
    }

    const int batchCounter = p.fileBatch.changeCounter.load();

    if (batchCounter != seenBatchChangeCounter)
    {
        seenBatchChangeCounter = batchCounter;
        const auto before = getFileListSignature();
        entries = p.fileBatch.getSnapshot();

        if (filesMode)
        {
            // With no entries the bounds become 0 to 0, so selectedFile resets to 0.
            selectedFile = juce::jlimit (0, juce::jmax (0, (int) entries.size() - 1), selectedFile);
            clearButton.setEnabled (! entries.empty());
            layoutStatusBar();

            // A change of count, selection or the selected entry's state repaints everything;
            // anything else, such as progress, repaints only the status bar.
            if (getFileListSignature() != before)
                fullRepaintPending = true;
            else
                repaintArea (statusBarArea);
        }

        // The open Files overlay is updated even outside files mode.
        if (filesPanel != nullptr)
            filesPanel->setEntries (entries, selectedFile);
    }

    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (fullRepaintPending)
    {
        // A full repaint covers the partial one, so both flags clear.
        fullRepaintPending = false;
        partialRepaintPending = false;
        lastRepaintMs = now;
        updateChapterMap();
        repaintArea (getLocalBounds());
    }
    else if (partialRepaintPending && now - lastRepaintMs >= 30.0)
    {
        partialRepaintPending = false;
        lastRepaintMs = now;
        updateChapterMap();
        repaintArea (statusBarArea);
        repaintArea (levelCardsArea);
        repaintArea (roomToneArea);
    }

    const auto dot = getMeasuringDotBounds();

    // The 6 px margin covers the halo, which reaches 3 px beyond the dot.
    if (dot.getWidth() > 0.0f && dot.getHeight() > 0.0f)
        repaintArea (dot.expanded (6.0f).getSmallestIntegerContainer());
}
