// Build tool: renders the program's SVG icon into square PNG files.
// Usage: RenderIcon icon.svg size out.png [size out.png ...]
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char* argv[])
{
    // Needs the SVG and at least one size-and-file pair, with pairs complete. "icon.svg 256 a.png"
    // gives argc 4, and (4-2)%2 is 0. A trailing lone "512" makes argc 5 and exits with 2.
    if (argc < 4 || (argc - 2) % 2 != 0)
    {
        std::fprintf (stderr, "usage: RenderIcon icon.svg size out.png [size out.png ...]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    auto drawable = juce::Drawable::createFromImageFile (juce::File (argv[1]));
    if (drawable == nullptr)
    {
        std::fprintf (stderr, "RenderIcon: cannot read %s\n", argv[1]);
        return 1;
    }

    for (int i = 2; i + 1 < argc; i += 2)
    {
        const int size = juce::String (argv[i]).getIntValue();
        // A size outside 1..4096 ends the run with code 2 and no message; getIntValue gives 0 for
        // text that is not a number. Files written for earlier pairs remain.
        if (size <= 0 || size > 4096)
            return 2;

        juce::Image image (juce::Image::ARGB, size, size, true);
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, { 0.0f, 0.0f, (float) size, (float) size },
                                  juce::RectanglePlacement::centred, 1.0f);
        }

        juce::File out (argv[i + 1]);
        // Deleted first, because a juce::FileOutputStream on an existing file appends to it.
        out.deleteFile();
        juce::FileOutputStream stream (out);
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        {
            std::fprintf (stderr, "RenderIcon: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
