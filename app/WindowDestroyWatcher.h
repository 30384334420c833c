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
    /** Starts watching the peer's native window; onDestroyed is called once, later on the
        message thread, when the window is destroyed or is already gone. Make a new watcher
        whenever the component gets a new peer. Message thread only. */
    WindowDestroyWatcher (juce::ComponentPeer& peer, std::function<void()> onDestroyed);
    ~WindowDestroyWatcher() override;

private:
    struct Connection;

    void readEvents();
    void handleAsyncUpdate() override;

    std::function<void()> onDestroyed;
    std::unique_ptr<Connection> connection;
    bool destroyed = false;

    JUCE_DECLARE_NON_COPYABLE (WindowDestroyWatcher)
};

} // namespace Lexameter
