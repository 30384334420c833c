#pragma once

#include "Analyser.h"
#include "FileBatch.h"
#include "HistorySnapshot.h"
#include "LevelMeter.h"
#include "Measurement.h"
#include "MeasurementSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

/** Measures every playback pass and offline export that runs through it, passing the audio on
    untouched, and checks dropped files in its file batch.

    The audio thread meters each block, decides from the play head where passes begin and end,
    feeds the analyser and publishes sequence-counted snapshots. A 33 ms timer on the message
    thread reads them into the result records that the editor polls, and files each finished
    pass of at least 0.5 s as the last export (kept in the saved state) or the last playback. */
class LexameterProcessor  : public juce::AudioProcessor,
                            private juce::Timer
{
public:
    using MeterReadings = Lexameter::MeterReadings;

    /** Stereo "Input" and "Output" buses; starts the 33 ms timer. Message thread. */
    LexameterProcessor();

    /** Stops the timer, then releases the records and, last, the file batch. */
    ~LexameterProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    /** Prepares the analyser and meter for the rate and stops a running pass without a final
        snapshot; the timer's 1.5 s rule files it. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Meters, measures and publishes; never changes the buffer. Audio thread: no allocation,
        no lock, no wait. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Writes the stored last export into the state. Any thread. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Replaces the stored last export from the state; unreadable data or another root element
        changes nothing. Applied at once on the message thread, else at the next timer tick.
        Any thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Mono or stereo, the same on input and output. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** The output meter's latest readings (−100 dB where nothing was metered). Any thread. */
    MeterReadings getMeterReadings() const;

    /** The timer's work, with now the high-resolution clock in seconds: applies a pending restored
        state, takes new history, final and live snapshots into the records and files a live pass
        that has sent nothing for more than 1.5 s. Message thread. */
    void collectSnapshots (double nowSeconds);

    /** Files an ended pass: into liveResult unless a newer pass is shown there, and, when it
        lasted 0.5 s or more, as the last export (also stored for the saved state) or the last
        playback. Message thread. */
    void finishPass (Lexameter::Measurement measurement, bool fromFinalSnapshot);

    /** Empties the last export (also the stored one), the last playback and, unless a pass is
        running, the live result. Message thread. */
    void clearResults();

    /** Shows the stored last export as the last export. Message thread. */
    void applyStoredLastExport();

    /** A copy of the last export as the saved state keeps it. Any thread. */
    Lexameter::PassResult getStoredLastExport() const;

    //==============================================================================
    /** The files under check; owned here so that it lives as long as the plug-in. */
    Lexameter::FileBatch fileBatch;

private:
    //==============================================================================
    // Audio thread (and prepareToPlay)
    void startPass (bool offline, double hostSeconds) noexcept;
    void endPass() noexcept;
    Lexameter::Measurement makeMeasurement (bool finished) const noexcept;
    void publishHistory() noexcept;

    Lexameter::Analyser analyser;
    Lexameter::LevelMeter meter;

public:
    /** Set true (message thread) to clear the held peaks at the next block with input channels. */
    std::atomic<bool> peakHoldResetRequested { false };

private:
    bool passRunning = false;
    bool passIsExport = false;          // the running (or latest) pass began in a non-realtime block
    bool sawPlayingOffline = false;     // some non-realtime block reported playing; never cleared
    int64_t expectedPosition = -1;      // timeline samples where the running pass's next block should begin
    int64_t lastPosition = -1;          // timeline samples reported with the previous block; −1 for none
    int passCounter = 0;                // number of the latest pass
    float passStartSeconds = -1.0f;     // host time at the pass's first block; −1 when not reported
    float lastHistorySeconds = 0.0f;    // measured seconds at the latest history snapshot
    float lastLiveSeconds = 0.0f;       // measured seconds at the latest live snapshot

    Lexameter::MeasurementSnapshot liveSnapshot;
    Lexameter::MeasurementSnapshot finalSnapshot;
    Lexameter::HistorySnapshot historySnapshot;

    //==============================================================================
    // Message thread
    void timerCallback() override;

    int lastLiveSequence = 0;
    int lastFinalSequence = 0;
    int lastHistorySequence = 0;
    std::shared_ptr<Lexameter::History> currentHistory;     // newest map read from the history snapshot
    int currentHistoryPass = -1;
    double lastLiveUpdate = 0.0;        // seconds (high-resolution clock) when a new live sequence was last seen
    int maxFinishedPass = 0;            // live snapshots of this pass or older are ignored

public:
    /** The records the editor reads on the message thread, each changing only there. */
    bool liveRunning = false;                   // liveResult still receives snapshots
    Lexameter::PassResult liveResult;           // the running pass, or the latest once it ended
    Lexameter::PassResult lastExport;           // latest export of at least 0.5 s, or the restored one
    Lexameter::PassResult lastPlayback;         // latest playback of at least 0.5 s
    int mostRecentKind = Lexameter::Measurement::none;  // kind of the latest pass that reached 0.5 s
    int changeCounter = 0;                      // raised on every change of the records above

private:
    juce::CriticalSection storedLock;           // guards storedLastExport
    Lexameter::PassResult storedLastExport;     // the last export as the saved state keeps it
    std::atomic<bool> restoredStatePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LexameterProcessor)
};
