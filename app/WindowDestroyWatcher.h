#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Lexameter
{

/** Tells when another program destroys a window outright (as `xdotool windowclose` does)
    instead of asking it to close. JUCE takes no notice of that, and the program would live on
    without a window. Watches through an X connection of its own, read on the message thread
    when it has something to read, so nothing polls. On other systems it watches nothing. */
class WindowDestroyWatcher  : private juce::AsyncUpdater
{
public:
    /** Starts watching the native window of the component's peer; onDestroyed is called once,
        later on the message thread, when that window is destroyed or is already gone. A native
        window that JUCE itself replaces is not reported: the component's new one is watched
        instead. Message thread only. */
    WindowDestroyWatcher (juce::Component& window, std::function<void()> onDestroyed);
    ~WindowDestroyWatcher() override;

    /** The native window watched now; nullptr when nothing is. */
    void* getWatchedWindow() const noexcept;

private:
    struct Connection;

    void watch (void* nativeWindow);
    void readEvents();
    void handleAsyncUpdate() override;

    juce::Component::SafePointer<juce::Component> window;
    std::function<void()> onDestroyed;
    std::unique_ptr<Connection> connection;
    bool reported = false;

    JUCE_DECLARE_NON_COPYABLE (WindowDestroyWatcher)
};

} // namespace Lexameter
