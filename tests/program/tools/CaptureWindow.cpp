// Writes what a window shows, or a rectangle of it, to standard output as a binary PPM image.
// Usage: CaptureWindow <window id> [x y width height]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main (int argc, char* argv[])
{
    // Either the window id alone or the id with a full rectangle; exit code 2 means bad usage, 1
    // any other failure.
    if (argc != 2 && argc != 6)
    {
        std::fprintf (stderr, "usage: CaptureWindow <window id> [x y width height]\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 1;

    // Base 0 accepts the hexadecimal "0x..." form as well as decimal ids.
    const auto window = (Window) std::strtoul (argv[1], nullptr, 0);
    XWindowAttributes attributes {};
    // Only a viewable window is read; XGetImage cannot capture an unmapped one.
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return 1;

    int x = 0, y = 0, width = attributes.width, height = attributes.height;
    if (argc == 6)
    {
        x = std::atoi (argv[2]);
        y = std::atoi (argv[3]);
        width = std::atoi (argv[4]);
        height = std::atoi (argv[5]);
    }

    // The rectangle must lie wholly inside the window, for example 0 0 950 800 in a 950 x 800
    // window.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > attributes.width || y + height > attributes.height)
        return 1;

    XImage* image = XGetImage (display, window, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 1;

    // Shifts the mask down to its lowest set bit and scales the field to 0 to 255; with a 0xF800
    // red mask the shift is 11, a field of 31 gives 255 and 16 gives 131. A zero mask yields 0.
    const auto channel = [] (unsigned long pixel, unsigned long mask)
    {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) { mask >>= 1; ++shift; }
        return (unsigned char) (((pixel >> shift) & mask) * 255 / (mask != 0 ? mask : 1));
    };

    std::vector<unsigned char> rgb;
    rgb.reserve ((size_t) width * (size_t) height * 3);
    // Rows are written top to bottom and pixels left to right, the order a P6 body expects.
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            const auto pixel = XGetPixel (image, column, row);
            rgb.push_back (channel (pixel, image->red_mask));
            rgb.push_back (channel (pixel, image->green_mask));
            rgb.push_back (channel (pixel, image->blue_mask));
        }
    }

    XDestroyImage (image);
    XCloseDisplay (display);

    // The header gives width, height and a maximum of 255, one byte per channel.
    std::printf ("P6\n%d %d\n255\n", width, height);
    std::fwrite (rgb.data(), 1, rgb.size(), stdout);
    return 0;
}
