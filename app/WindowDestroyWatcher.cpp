// JUCE's own X connection is needed to flush what it has asked of the server.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowDestroyWatcher.h"

#include <utility>

namespace Lexameter
{

#if JUCE_LINUX

struct WindowDestroyWatcher::Connection
{
    ::Display* display = nullptr;
    ::Window window = 0;
    bool windowGone = false;
};

namespace
{
    /** The native window of the component's peer now; 0 when it has none. */
    ::Window nativeWindowOf (juce::Component* component)
    {
        auto* peer = component != nullptr ? component->getPeer() : nullptr;
        return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }
}

WindowDestroyWatcher::WindowDestroyWatcher (juce::Component& windowToWatch, std::function<void()> callback)
    : window (&windowToWatch), onDestroyed (std::move (callback))
{
    const auto nativeWindow = nativeWindowOf (&windowToWatch);
    auto* display = nativeWindow != 0 ? ::XOpenDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return;

    connection = std::make_unique<Connection>();
    connection->display = display;
    watch ((void*) nativeWindow);

    juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { readEvents(); });

    // The round trip in watch may already have queued the event, which no later read would wake.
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

void* WindowDestroyWatcher::getWatchedWindow() const noexcept
{
    return connection != nullptr && ! reported ? (void*) connection->window : nullptr;
}

void WindowDestroyWatcher::watch (void* nativeWindow)
{
    // JUCE may not have sent the window's creation to the server yet, and this connection's
    // requests could overtake it.
    if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating())
        juce::X11Symbols::getInstance()->xSync (system->getDisplay(), False);

    auto* display = connection->display;
    connection->window = (::Window) nativeWindow;
    connection->windowGone = false;

    // Selected before looking, so that a window destroyed in between is still noticed. If it is
    // already gone, both calls fail; the error goes to JUCE's handler, which ignores it.
    ::XSelectInput (display, connection->window, StructureNotifyMask);
    ::XWindowAttributes attributes;
    if (::XGetWindowAttributes (display, connection->window, &attributes) == 0)
        connection->windowGone = true;
}

void WindowDestroyWatcher::readEvents()
{
    auto* display = connection->display;

    for (;;)
    {
        while (::XPending (display) > 0)
        {
            ::XEvent event;
            ::XNextEvent (display, &event);
            if (event.type == DestroyNotify && event.xdestroywindow.window == connection->window)
                connection->windowGone = true;
        }

        if (! connection->windowGone || reported)
            return;

        // JUCE puts a new native window in the place of one it destroys when it recreates the
        // peer: the program lives on in that one. One the program took off the desktop itself
        // is no loss either.
        const auto current = nativeWindowOf (window.getComponent());
        if (current == connection->window)
            break;
        if (current == 0)
            return;

        watch ((void*) current);
    }

    reported = true;
    triggerAsyncUpdate();
}

#else

struct WindowDestroyWatcher::Connection {};

WindowDestroyWatcher::WindowDestroyWatcher (juce::Component& windowToWatch, std::function<void()> callback)
    : window (&windowToWatch), onDestroyed (std::move (callback)) {}

WindowDestroyWatcher::~WindowDestroyWatcher() = default;

void* WindowDestroyWatcher::getWatchedWindow() const noexcept { return nullptr; }

void WindowDestroyWatcher::watch (void*) {}

void WindowDestroyWatcher::readEvents() {}

#endif

void WindowDestroyWatcher::handleAsyncUpdate()
{
    if (onDestroyed != nullptr)
        std::exchange (onDestroyed, nullptr)();
}

} // namespace Lexameter
