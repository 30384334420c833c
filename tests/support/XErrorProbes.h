#pragma once

// Header only: the plug-in host tests link none of the project's libraries.
#include <X11/Xlib.h>

namespace Lexameter::test
{

/** Asks for the tree of a window that was just destroyed, as JUCE does on a focus change once
    the window manager's frame has gone. XQueryTree waits for its reply, so the BadWindow error
    has been handled when this returns. */
inline void queryDestroyedWindow (::Display* display)
{
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (display, window);

    ::Window root = 0, parent = 0, * children = nullptr;
    unsigned int count = 0;
    XQueryTree (display, window, &root, &parent, &children, &count);
    if (children != nullptr)
        XFree (children);
    XSync (display, False);
}

/** The process's X error handler now, read by swapping one in and back. */
inline XErrorHandler currentXErrorHandler()
{
    static constexpr XErrorHandler probe = [] (::Display*, XErrorEvent*) { return 0; };
    auto current = XSetErrorHandler (probe);
    XSetErrorHandler (current);
    return current;
}

} // namespace Lexameter::test
