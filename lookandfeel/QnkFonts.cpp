/*
 * Builds the two display typefaces from embedded TrueType data once, on the first call, and keeps
 * them for the rest of the program. displayFont picks one by weight and sets its height; uiFont
 * passes a height on to the shared user-interface font at semi-bold weight.
 */
#include "QnkFonts.h"

#include "TvkFonts.h"

#include <QnkBinaryData.h>

namespace qnk::fonts
{

namespace
{
    struct DisplayFaces
    {
        juce::Typeface::Ptr light, extraBold;
    };

    const DisplayFaces& getDisplayFaces()
    {
        // A function-local static is initialised once, safely even if two threads call first, so
        // later calls do not parse the font data again.
        static const DisplayFaces faces {
            createTypeface (QnkBinaryData::UnboundedLight_ttf, (size_t) QnkBinaryData::UnboundedLight_ttfSize),
            createTypeface (QnkBinaryData::UnboundedExtraBold_ttf, (size_t) QnkBinaryData::UnboundedExtraBold_ttfSize)
        };
        return faces;
    }
} // namespace

juce::Typeface::Ptr createTypeface (const void* data, size_t size)
{
    return juce::Typeface::createSystemTypefaceFor (data, size);
}

juce::Font displayFont (float height, int weight)
{
    const auto& faces = getDisplayFaces();
    return juce::Font (weight == 1 ? faces.extraBold : faces.light).withHeight (height);
}

juce::Font uiFont (float height)
{
    return tvk::fonts::uiFont (height, tvk::fonts::semiBold);
}

} // namespace qnk::fonts
