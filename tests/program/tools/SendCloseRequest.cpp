// Sends WM_DELETE_WINDOW to a window, as a window manager does when its close button is pressed.
// Usage: SendCloseRequest <window id>
//        SendCloseRequest --hold   (makes the protocol atoms exist and stays connected until killed)
//
// A program looks these atoms up when it starts and takes them as absent when no window manager
// has made them yet, as on a bare X server, which also forgets them whenever its last client
// leaves; keep a --hold running while the program starts and runs.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: SendCloseRequest <window id>\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 1;

    const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    if (std::strcmp (argv[1], "--hold") == 0)
    {
        XSync (display, False);
        std::printf ("ready\n");
        std::fflush (stdout);
        for (;;)
            pause();
    }

    const auto window = (Window) std::strtoul (argv[1], nullptr, 0);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) deleteWindow;
    event.xclient.data.l[1] = CurrentTime;

    const Status sent = XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    XCloseDisplay (display);
    return sent != 0 ? 0 : 1;
}
