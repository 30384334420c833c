#include "WindowDestroyWatcher.h"

#include <utility>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace Lexameter
{

#if JUCE_LINUX

struct WindowDestroyWatcher::Connection
{
    ::Display* display = nullptr;
    ::Window window = 0;
};

WindowDestroyWatcher::WindowDestroyWatcher (juce::ComponentPeer& peer, std::function<void()> callback)
    : onDestroyed (std::move (callback))
{
    auto* nativeWindow = peer.getNativeHandle();
    auto* display = nativeWindow != nullptr ? ::XOpenDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return;

    // JUCE may not have sent the window's creation to the server yet, and this connection's
    // requests could overtake it; asking through JUCE's connection for something it must wait
    // for sends everything before.
    peer.isFocused();

    connection = std::make_unique<Connection>();
    connection->display = display;
    connection->window = (::Window) (juce::pointer_sized_uint) nativeWindow;

    // Selected before looking, so that a window destroyed in between is still noticed. If it is
    // already gone, both calls fail; the error goes to JUCE's handler, which ignores it.
    ::XSelectInput (display, connection->window, StructureNotifyMask);
    ::XWindowAttributes attributes;
    if (::XGetWindowAttributes (display, connection->window, &attributes) == 0)
        destroyed = true;

    juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { readEvents(); });

    // The round trip above may already have queued the event, which no later read would wake.
    readEvents();
}

WindowDestroyWatcher::~WindowDestroyWatcher()
{
    if (connection != nullptr)
    {
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (connection->display));
        ::XCloseDisplay (connection->display);
    }
}

void WindowDestroyWatcher::readEvents()
{
    auto* display = connection->display;
    while (::XPending (display) > 0)
    {
        ::XEvent event;
        ::XNextEvent (display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == connection->window)
            destroyed = true;
    }

    if (destroyed)
        triggerAsyncUpdate();
}

#else

struct WindowDestroyWatcher::Connection {};

WindowDestroyWatcher::WindowDestroyWatcher (juce::ComponentPeer&, std::function<void()> callback)
    : onDestroyed (std::move (callback)) {}

WindowDestroyWatcher::~WindowDestroyWatcher() = default;

void WindowDestroyWatcher::readEvents() {}

#endif

void WindowDestroyWatcher::handleAsyncUpdate()
{
    if (onDestroyed != nullptr)
        std::exchange (onDestroyed, nullptr)();
}

} // namespace Lexameter
