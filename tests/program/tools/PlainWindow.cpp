// Maps a plain window of another program, which can take the focus from the one under test.
// Usage: PlainWindow
// Prints the window's id once it is mapped, then stays until killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 1;

    const int screen = DefaultScreen (display);
    const Window window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 160, 120, 0,
                                               BlackPixel (display, screen), WhitePixel (display, screen));
    XStoreName (display, window, "Plain window");
    XSelectInput (display, window, StructureNotifyMask);

    // A window manager places a window where it likes unless the program says where it goes.
    XSizeHints hints {};
    hints.flags = USPosition | USSize;
    hints.width = 160;
    hints.height = 120;
    XSetWMNormalHints (display, window, &hints);

    XWMHints wmHints {};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints (display, window, &wmHints);

    XMapWindow (display, window);
    for (;;)
    {
        XEvent event;
        XNextEvent (display, &event);
        if (event.type == MapNotify)
            break;
    }

    std::printf ("0x%lx\n", (unsigned long) window);
    std::fflush (stdout);

    for (;;)
    {
        XEvent event;
        XNextEvent (display, &event);
    }
}
