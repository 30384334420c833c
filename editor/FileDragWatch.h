#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Closes, from the drop target's side, file drags that JUCE's window peer leaves open.

    The peer asks a component whether it wants a drag only when the pointer comes over another
    component than last time, and forgets the last one only when a drop is delivered or the drag
    leaves the window. A drop it never delivers (the target refused the drag, the file list was
    empty, the target was behind a modal dialog) or a drag source that goes away mid-drag leaves it
    remembering: later drags over the same component are then never offered to it, or the "drop
    here" state stays on. This watch tells the peer the drag left in those cases, through its
    public handleDragExit, which also sends the target its fileDragExit.

    It also keeps the target's verdict on one drag's files: after a refusal the peer asks again at
    every pointer move, and judging thousands of names each time would stall the window.

    Owned by the component it watches, which must be its window's only file-drop target.
    Message thread only. */
class FileDragWatch  : private juce::Timer
{
public:
    /** onEnded is called when the watch ends a drag that JUCE did not end. */
    FileDragWatch (juce::Component& target, std::function<void()> onEnded);
    ~FileDragWatch() override;

    /** Whether the target takes a drag of these files: judge's answer, asked once for the same
        files until the drag ends (dropped, left, or quiet for quietMs with no mouse button down). */
    bool judgeOnce (const juce::StringArray& files, const std::function<bool (const juce::StringArray&)>& judge);

    /** The target was offered the drag (entered or moved over); restarts the wait. */
    void dragSeen (const juce::StringArray& files);

    /** JUCE ended the drag: the drag left or its files were dropped. */
    void dragEnded();

    /** The target refused the drag: the peer is told it left, once the call that asked is over,
        so that it asks again at the next position and in the next drag. */
    void dragRefused (const juce::StringArray& files);

    /** The timer's check: once no drag message has come for quietMs and no mouse button is down
        (a drag holds one down), the drag is over: the verdict is forgotten and, for a drag the
        target took, the peer is told so and onEnded called. */
    void check();

    bool isWatching() const noexcept    { return watching; }

    static constexpr double quietMs = 500.0;
    double lastSeenMs = 0.0;                // millisecond counter at the last dragSeen or judgeOnce

    /** True while a mouse button is down anywhere on the screen, as the system reports it now.
        Tests replace it. */
    std::function<bool()> isMouseButtonDown = []
    {
        return juce::ComponentPeer::getCurrentModifiersRealtime().isAnyMouseButtonDown();
    };

private:
    void timerCallback() override       { check(); }
    void tellPeerTheDragLeft (const juce::StringArray& files);
    void forgetVerdict();

    juce::Component& target;
    std::function<void()> onEnded;
    juce::StringArray lastFiles, refusedFiles, judgedFiles;
    bool watching = false, refusalPending = false;
    bool judged = false, verdict = false;   // verdict: judge's answer for judgedFiles

    JUCE_DECLARE_NON_COPYABLE (FileDragWatch)
};
