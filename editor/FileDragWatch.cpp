#include "FileDragWatch.h"

FileDragWatch::FileDragWatch (juce::Component& targetToWatch, std::function<void()> onDragEnded)
    : target (targetToWatch), onEnded (std::move (onDragEnded))
{
}

FileDragWatch::~FileDragWatch()
{
    stopTimer();
}

bool FileDragWatch::judgeOnce (const juce::StringArray& files, const std::function<bool (const juce::StringArray&)>& judge)
{
    lastSeenMs = juce::Time::getMillisecondCounterHiRes();

    if (! judged || files != judgedFiles)
    {
        judgedFiles = files;
        verdict = judge (files);
        judged = true;
    }

    if (! isTimerRunning())
        startTimer (100);

    return verdict;
}

void FileDragWatch::dragSeen (const juce::StringArray& files)
{
    lastFiles = files;
    lastSeenMs = juce::Time::getMillisecondCounterHiRes();
    watching = true;

    if (! isTimerRunning())
        startTimer (100);
}

void FileDragWatch::dragEnded()
{
    watching = false;
    forgetVerdict();
    stopTimer();
}

void FileDragWatch::forgetVerdict()
{
    judged = false;
    judgedFiles.clear();
}

void FileDragWatch::dragRefused (const juce::StringArray& files)
{
    refusedFiles = files;

    if (refusalPending)
        return;

    refusalPending = true;
    juce::Component::SafePointer<juce::Component> safeTarget (&target);

    juce::MessageManager::callAsync ([this, safeTarget]
    {
        if (safeTarget == nullptr)
            return;

        refusalPending = false;

        // A drag the target has taken since is its own and ends as usual.
        if (! watching)
            tellPeerTheDragLeft (refusedFiles);
    });
}

void FileDragWatch::check()
{
    if (! watching && ! judged)
    {
        stopTimer();
        return;
    }

    if (juce::Time::getMillisecondCounterHiRes() - lastSeenMs < quietMs || isMouseButtonDown())
        return;

    if (! watching)
    {
        // A refused drag is over: the same files may be judged otherwise in the next one.
        forgetVerdict();
        stopTimer();
        return;
    }

    dragEnded();
    tellPeerTheDragLeft (lastFiles);

    if (onEnded != nullptr)
        onEnded();
}

void FileDragWatch::tellPeerTheDragLeft (const juce::StringArray& files)
{
    if (auto* peer = target.getPeer())
    {
        // The peer takes a drag without files for a text drag and would call the target's text
        // callbacks, which a file target does not have.
        juce::ComponentPeer::DragInfo info;
        info.files = files.isEmpty() ? juce::StringArray { "" } : files;
        peer->handleDragExit (info);
    }
}
