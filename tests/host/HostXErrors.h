#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace Lexameter::test::HostXErrors
{

/** The host's X error handler, installed before anything else as hosts do: it records the
    connection of each error that reaches it, where GTK's handler would end the process, and
    lets the process go on. */
int handler (::Display* display, XErrorEvent* event);

/** The connections of the errors recorded since the last call, oldest first; clears them. */
std::vector<::Display*> take();

} // namespace Lexameter::test::HostXErrors
