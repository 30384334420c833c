#pragma once

#include "LexameterEditor.h"
#include "QnkColours.h"

#include "../lookandfeel/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

// Texts with the minus sign U+2212 and the middle dot U+00B7 written as UTF-8.
#define MINUS "\xe2\x88\x92"
#define MIDDOT "\xc2\xb7"

namespace juce
{
// JUCE's Linux message queue, dispatched by hand so that tests decide when posted calls run.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace Lexameter::test
{

using Entry = Lexameter::FileBatch::Entry;

/** Runs every message already posted, and those they post in turn; returns how many ran. */
inline int dispatchPendingMessages()
{
    int count = 0;
    while (count < 10000 && juce::dispatchNextMessageOnSystemQueue (true))
        ++count;
    return count;
}

/** Runs the message loop until the condition holds or the time in milliseconds is over;
    returns whether it held. */
inline bool dispatchUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

/** Posted host calls delivered so far, whether or not their host still existed. */
inline int& deliveredCalls()
{
    static int count = 0;
    return count;
}

/** Stands in for the editor around one overlay: owns it at the editor's size and posts its
    closes with a safe pointer to itself, so a close delivered after the host is gone does nothing. */
template <typename Panel>
class OverlayHost  : public juce::Component
{
public:
    OverlayHost()
    {
        setSize (950, 800);
        open();
    }

    void open()
    {
        panel = std::make_unique<Panel>();
        addAndMakeVisible (*panel);
        panel->setBounds (getLocalBounds());
    }

    /** Posts f, run later with the host only if the host still exists then. */
    void post (std::function<void (OverlayHost&)> f)
    {
        juce::MessageManager::callAsync ([host = juce::Component::SafePointer<OverlayHost> (this), f]
        {
            ++deliveredCalls();

            if (host != nullptr)
                f (*host);
        });
    }

    /** A callback that posts the overlay's close. */
    std::function<void()> postedClose()
    {
        return [this]
        {
            post ([] (OverlayHost& host)
            {
                if (host.panel != nullptr)
                    ++host.closes;

                host.panel.reset();
            });
        };
    }

    std::unique_ptr<Panel> panel;
    int closes = 0;
};

/** A mouse event at a position in component's own coordinates, as if the mouse went up there. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {},
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
}

/** Clicks an overlay whose close is posted, then deletes its host before the close is delivered:
    the posted call still runs, once, and finds nothing to close. */
template <typename Panel>
void expectCloseQueuedAfterTheHostWentDoesNothing()
{
    auto gone = std::make_unique<OverlayHost<Panel>>();
    gone->panel->onClose = gone->postedClose();
    gone->panel->mouseUp (mouseAt (*gone->panel, { 1.0f, 1.0f }));
    gone.reset();
    const int deliveredBefore = deliveredCalls();
    dispatchPendingMessages();
    EXPECT_EQ (deliveredCalls() - deliveredBefore, 1);
}

/** A chapter measured as passing every check at 44.1 kHz. */
inline Measurement passingMeasurement (int channels = 2)
{
    Measurement m;
    m.kind = Measurement::exported;
    m.finished = true;
    m.seconds = 605.4f;
    m.rms = -20.04f;
    m.peak = -6.26f;
    m.truePeak = -6.0f;
    m.noise = -65.0f;
    m.head = 0.8f;
    m.tail = 3.0f;
    m.channels = channels;
    m.sampleRate = 44100.0f;
    return m;
}

/** A format record: an MP3 at 192 kbps CBR unless said otherwise. */
inline FileInfo makeInfo (int channels, float sampleRate, int type = FileInfo::mp3, int kbps = 192, bool cbr = true)
{
    FileInfo info;
    info.type = type;
    info.sampleRate = sampleRate;
    info.channels = channels;
    if (type == FileInfo::mp3)
    {
        info.kbpsMin = kbps;
        info.kbpsMax = cbr ? kbps : 320;
        info.cbr = cbr;
    }
    return info;
}

/** A checked file with its measurement and format; the measurement takes the format's layout and rate. */
inline Entry doneEntry (const juce::String& path, Measurement m, const FileInfo& info)
{
    Entry e;
    e.path = path;
    e.state = Entry::done;
    e.progress = 1.0f;
    m.channels = info.channels;
    m.sampleRate = info.sampleRate;
    e.measurement = m;
    e.info = info;
    e.info.name = path.fromLastOccurrenceOf ("/", false, false);
    return e;
}

/** A file that is waiting, being checked (with its progress) or unreadable (with its error). */
inline Entry pendingEntry (const juce::String& path, int state, float progress = 0.0f, const juce::String& error = {})
{
    Entry e;
    e.path = path;
    e.state = state;
    e.progress = progress;
    e.error = error;
    return e;
}

} // namespace Lexameter::test
