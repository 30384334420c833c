/*
 * On the audio thread, processBlock() meters every block, uses the play head to decide whether the
 * block belongs to a pass, and starts and ends passes. It publishes live, final and history
 * snapshots, each under its own sequence counter. On the message thread, collectSnapshots() reads
 * them, history first, then final, then live, into the result records. It finishes a live pass
 * that stalls, raising changeCounter whenever a record changes. The audio-thread members are
 * touched only in processBlock() and prepareToPlay(); storedLastExport is the one record shared
 * across threads, under storedLock.
 */
#include "LexameterProcessor.h"

#include "SavedState.h"

#include <cmath>
#include <cstdlib>

namespace
{
    constexpr int timerIntervalMs = 33;
    constexpr int64_t maxPositionJump = 2048;       // samples a block may begin away from where the last one ended
    constexpr float liveInterval = 0.03f;           // measured seconds between live snapshots in real time
    constexpr float historyInterval = 0.2f;         // measured seconds between history snapshots in real time
    constexpr float minimumFiledSeconds = 0.5f;     // shorter passes are never filed as last export or playback
    constexpr double stalledPassSeconds = 1.5;      // a live pass silent for longer is finished by the timer
}

LexameterProcessor::LexameterProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    startTimer (timerIntervalMs);
}

LexameterProcessor::~LexameterProcessor()
{
    stopTimer();
}

//==============================================================================
const juce::String LexameterProcessor::getName() const      { return "Lexameter"; }
void LexameterProcessor::releaseResources()                 {}
double LexameterProcessor::getTailLengthSeconds() const     { return 0.0; }
bool LexameterProcessor::acceptsMidi() const                { return false; }
bool LexameterProcessor::producesMidi() const               { return false; }
bool LexameterProcessor::hasEditor() const                  { return true; }
int LexameterProcessor::getNumPrograms()                    { return 1; }
int LexameterProcessor::getCurrentProgram()                 { return 0; }
void LexameterProcessor::setCurrentProgram (int)            {}
const juce::String LexameterProcessor::getProgramName (int) { return {}; }
void LexameterProcessor::changeProgramName (int, const juce::String&) {}

bool LexameterProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // The input layout must match the output, so processBlock() reads the same channel count it
    // passes through.
    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
        && out == layouts.getMainInputChannelSet();
}

//==============================================================================
void LexameterProcessor::prepareToPlay (double sampleRate, int)
{
    analyser.prepare (sampleRate);
    meter.prepare (sampleRate);
    passRunning = false;
    // With no expected position, the first block after preparing cannot count as a jump.
    expectedPosition = -1;
}

void LexameterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    // At most two channels, limited by both the declared inputs and the buffer.
    const auto numCh = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels(), 2);
    const float* left = numCh >= 1 ? buffer.getReadPointer (0) : nullptr;
    const float* right = numCh >= 2 ? buffer.getReadPointer (1) : left;

    if (numCh >= 1)
    {
        // The exchange clears the request, so each request resets the hold once.
        if (peakHoldResetRequested.exchange (false))
            meter.resetHold();

        // Metering runs whether or not the block is measured, so the meter moves while the
        // transport is stopped.
        meter.process (left, right, numSamples, numCh, juce::Time::getMillisecondCounter());
    }

    int64_t position = -1;
    bool playing = false;
    double seconds = -1.0;

    if (auto* head = getPlayHead())
    {
        if (const auto info = head->getPosition())
        {
            playing = info->getIsPlaying();

            if (const auto samples = info->getTimeInSamples())
                position = *samples;

            if (const auto time = info->getTimeInSeconds())
                seconds = *time;
        }
    }

    const auto offline = isNonRealtime();
    // This compares against the previous block's position before it is overwritten.
    const auto samePosition = position >= 0 && position == lastPosition;
    lastPosition = position;

    bool measured = playing;

    // Offline, once any block has reported playing, the playing flag decides. Until then, every
    // block counts unless its position repeats the previous one. For example, a renderer whose
    // position advances without a playing flag is measured, and a repeated position ends the pass.
    if (offline)
    {
        if (playing)
            sawPlayingOffline = true;
        else
            measured = ! (sawPlayingOffline || samePosition);
    }

    // The block that ends a pass is not measured.
    if (! measured)
    {
        if (passRunning)
            endPass();

        return;
    }

    if (passRunning)
    {
        // For example, if the expected position is 96000 and the block begins at 100000, the
        // 4000-sample gap exceeds 2048 and starts a new pass. Switching between realtime and
        // offline also ends the pass.
        const auto jumped = position >= 0 && expectedPosition >= 0
                              && std::abs (position - expectedPosition) > maxPositionJump;

        if (jumped || offline != passIsExport)
            endPass();
    }

    if (! passRunning)
        startPass (offline, seconds);

    if (numCh >= 1)
        analyser.process (left, right, numSamples, numCh);

    // With no position reported, the next block's jump test is switched off.
    expectedPosition = position >= 0 ? position + numSamples : -1;

    const auto t = (float) ((double) analyser.framesProcessed / analyser.sampleRate);

    // startPass() zeroes lastLiveSeconds, which forces a snapshot on the pass's first block. The
    // jmax keeps the value above zero even at t = 0, so later blocks wait the full interval.
    // Offline, every block publishes both the live and history snapshots and returns early.
    if (offline || t - lastLiveSeconds >= liveInterval || lastLiveSeconds <= 0.0f)
    {
        liveSnapshot.write (makeMeasurement (false));
        lastLiveSeconds = juce::jmax (t, 0.000001f);

        if (offline)
        {
            publishHistory();
            lastHistorySeconds = t;
            return;
        }
    }

    if (t - lastHistorySeconds >= historyInterval)
    {
        publishHistory();
        lastHistorySeconds = t;
    }
}

void LexameterProcessor::startPass (bool offline, double hostSeconds) noexcept
{
    analyser.reset();
    // The counter rises before any snapshot of the new pass, so every snapshot carries its number.
    ++passCounter;
    meter.resetHold();
    passIsExport = offline;
    passRunning = true;
    lastHistorySeconds = lastLiveSeconds = 0.0f;
    // This stays -1 when the host reports no time, because seconds starts at -1.0.
    passStartSeconds = (float) hostSeconds;
}

void LexameterProcessor::endPass() noexcept
{
    passRunning = false;
    // The history goes out before the final snapshot, the same order in which collectSnapshots()
    // reads them.
    publishHistory();
    finalSnapshot.write (makeMeasurement (true));
}

Lexameter::Measurement LexameterProcessor::makeMeasurement (bool finished) const noexcept
{
    auto m = analyser.getMeasurement();
    m.kind = passIsExport ? Lexameter::Measurement::exported : Lexameter::Measurement::playback;
    m.finished = finished;
    m.pass = passCounter;
    m.startSeconds = passStartSeconds;
    return m;
}

void LexameterProcessor::publishHistory() noexcept
{
    historySnapshot.write (analyser.history, passCounter);
}

LexameterProcessor::MeterReadings LexameterProcessor::getMeterReadings() const
{
    return meter.getReadings (juce::Time::getMillisecondCounter());
}

//==============================================================================
void LexameterProcessor::timerCallback()
{
    collectSnapshots (juce::Time::getMillisecondCounterHiRes() * 0.001);
}

void LexameterProcessor::collectSnapshots (double nowSeconds)
{
    // A state restored off the message thread is applied here, on the next tick.
    if (restoredStatePending.exchange (false))
        applyStoredLastExport();

    // The snapshot is read and a map allocated only when the counter has moved.
    if (historySnapshot.getSequence() != lastHistorySequence)
    {
        auto history = std::make_shared<Lexameter::History>();
        int sequence = 0, pass = 0;

        // Only a complete map under a new sequence replaces currentHistory. The shared pointer
        // lets the records keep the map they were given.
        if (historySnapshot.read (*history, sequence, pass) && sequence != lastHistorySequence)
        {
            lastHistorySequence = sequence;
            currentHistory = std::move (history);
            currentHistoryPass = pass;

            // The map is attached to the live result only when it belongs to that pass.
            if (liveRunning && liveResult.measurement.pass == pass)
            {
                liveResult.history = currentHistory;
                ++changeCounter;
            }
        }
    }

    Lexameter::Measurement m;
    int sequence = 0;

    finalSnapshot.read (m, sequence);

    if (sequence != lastFinalSequence)
    {
        lastFinalSequence = sequence;

        // A final snapshot with no kind is marked as seen but files nothing.
        if (m.kind != Lexameter::Measurement::none)
            finishPass (m, true);
    }

    liveSnapshot.read (m, sequence);

    if (sequence != lastLiveSequence)
    {
        lastLiveUpdate = nowSeconds;
        lastLiveSequence = sequence;

        // Live snapshots of a pass that a final snapshot already finished are ignored, so a late
        // one cannot reopen it.
        if (m.kind != Lexameter::Measurement::none && m.pass > maxFinishedPass)
        {
            // A new pass drops the previous pass's map.
            if (m.pass != liveResult.measurement.pass)
                liveResult.history.reset();

            liveResult.measurement = m;
            liveResult.finishedAt = 0;

            if (m.pass == currentHistoryPass)
                liveResult.history = currentHistory;

            liveRunning = true;

            if (m.seconds >= minimumFiledSeconds)
                mostRecentKind = m.kind;

            ++changeCounter;
            // A tick that received a live snapshot skips the stall test below.
            return;
        }
    }

    // A stall finishes the pass with its last live measurement but leaves maxFinishedPass
    // unchanged. A later live snapshot of the same pass therefore makes it run again.
    if (liveRunning && nowSeconds - lastLiveUpdate > stalledPassSeconds)
        finishPass (liveResult.measurement, false);
}

void LexameterProcessor::finishPass (Lexameter::Measurement m, bool fromFinalSnapshot)
{
    m.finished = true;

    // Only final snapshots raise maxFinishedPass.
    if (fromFinalSnapshot)
        maxFinishedPass = juce::jmax (maxFinishedPass, m.pass);

    const auto history = currentHistoryPass == m.pass ? currentHistory : nullptr;

    // An older pass never replaces a newer one already shown in liveResult.
    if (m.pass >= liveResult.measurement.pass)
    {
        liveResult = { m, juce::Time::currentTimeMillis(), history };
        liveRunning = false;
    }

    if (m.seconds >= minimumFiledSeconds)
    {
        // The record is stamped with the wall-clock time of filing, not the time the pass ended.
        const Lexameter::PassResult filed { m, juce::Time::currentTimeMillis(), history };
        mostRecentKind = m.kind;

        if (m.kind == Lexameter::Measurement::exported)
        {
            lastExport = filed;
            // The lock is needed because getStateInformation() may read the stored copy from
            // another thread.
            const juce::ScopedLock sl (storedLock);
            storedLastExport = filed;
        }
        else
        {
            lastPlayback = filed;
        }
    }

    ++changeCounter;
}

void LexameterProcessor::clearResults()
{
    lastExport = {};
    lastPlayback = {};

    // A running pass keeps its live result.
    if (! liveRunning)
        liveResult = {};

    const juce::ScopedLock sl (storedLock);
    storedLastExport = {};
    ++changeCounter;
}

void LexameterProcessor::applyStoredLastExport()
{
    {
        const juce::ScopedLock sl (storedLock);
        lastExport = storedLastExport;
    }

    ++changeCounter;

    // A restored export sets mostRecentKind only while no pass has set it yet.
    if (lastExport.measurement.kind != Lexameter::Measurement::none && mostRecentKind == Lexameter::Measurement::none)
        mostRecentKind = Lexameter::Measurement::exported;
}

Lexameter::PassResult LexameterProcessor::getStoredLastExport() const
{
    const juce::ScopedLock sl (storedLock);
    return storedLastExport;
}

//==============================================================================
void LexameterProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("Lexameter");
    root.setAttribute ("version", 1);

    {
        const juce::ScopedLock sl (storedLock);

        // An export with no kind adds no child, so the state holds only the root and its version.
        if (storedLastExport.measurement.kind != Lexameter::Measurement::none)
            root.addChildElement (storedLastExport.createXml().release());
    }

    copyXmlToBinary (root, destData);
}

void LexameterProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = Lexameter::readStateDocument (data, sizeInBytes);

    // The root tag is matched without regard to case.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("Lexameter"))
        return;

    Lexameter::PassResult restored;

    // Only the first LastExport child is read. Without one, a default PassResult replaces the
    // stored export.
    for (auto* child : xml->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("LastExport"))
        {
            restored = Lexameter::PassResult::fromXml (*child);
            break;
        }
    }

    {
        const juce::ScopedLock sl (storedLock);
        storedLastExport = std::move (restored);
    }

    // On the message thread the restore applies at once; otherwise the flag is picked up at the
    // start of the next collectSnapshots().
    if (juce::MessageManager::existsAndIsCurrentThread())
        applyStoredLastExport();
    else
        restoredStatePending = true;
}
