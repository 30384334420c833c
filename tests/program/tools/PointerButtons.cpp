// Prints which mouse buttons the X server reports held, as a program asks when no event tells it
// (XQueryPointer on the root window): "1 2 3" for the buttons down, "none" for none.
// Usage: PointerButtons
#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 1;

    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    const bool known = XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask) != False;
    XCloseDisplay (display);

    if (! known)
        return 1;

    const struct { unsigned int flag; const char* name; } buttons[] = { { Button1Mask, "1" }, { Button2Mask, "2" }, { Button3Mask, "3" } };
    bool any = false;
    for (const auto& button : buttons)
    {
        if ((mask & button.flag) != 0)
        {
            std::printf ("%s%s", any ? " " : "", button.name);
            any = true;
        }
    }

    std::printf ("%s\n", any ? "" : "none");
    return 0;
}
