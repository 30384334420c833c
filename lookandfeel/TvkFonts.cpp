/*
 * Builds typefaces from embedded font data on first request and hands out fonts made from them.
 * getInterFaces and getMonoFace each keep a function-local static, so the first getTypeface call
 * makes all four Inter weights together and the first monoFont call makes the mono face. Later
 * calls reuse the same typeface pointers. uiFont and monoFont only wrap these typefaces at a
 * requested height.
 */
#include "TvkFonts.h"

#include <TvkBinaryData.h>

namespace tvk::fonts
{

namespace
{
    struct InterFaces
    {
        juce::Typeface::Ptr regular, medium, semiBold, bold;
    };

    const InterFaces& getInterFaces()
    {
        // Braced initialisation runs in order: Regular, Medium, SemiBold, Bold.
        static const InterFaces faces {
            createTypeface (TvkBinaryData::InterRegular_ttf, (size_t) TvkBinaryData::InterRegular_ttfSize),
            createTypeface (TvkBinaryData::InterMedium_ttf, (size_t) TvkBinaryData::InterMedium_ttfSize),
            createTypeface (TvkBinaryData::InterSemiBold_ttf, (size_t) TvkBinaryData::InterSemiBold_ttfSize),
            createTypeface (TvkBinaryData::InterBold_ttf, (size_t) TvkBinaryData::InterBold_ttfSize)
        };
        return faces;
    }

    const juce::Typeface::Ptr& getMonoFace()
    {
        static const juce::Typeface::Ptr face =
            createTypeface (TvkBinaryData::JetBrainsMonoBold_ttf, (size_t) TvkBinaryData::JetBrainsMonoBold_ttfSize);
        return face;
    }
} // namespace

// Every embedded face in this file is made through this one function.
juce::Typeface::Ptr createTypeface (const void* data, size_t size)
{
    return juce::Typeface::createSystemTypefaceFor (data, size);
}

juce::Typeface::Ptr getTypeface (Weight weight)
{
    const auto& faces = getInterFaces();

    switch (weight)
    {
        case bold:     return faces.bold;
        case semiBold: return faces.semiBold;
        case medium:   return faces.medium;
        case regular:
        // A Weight cast from a number outside the enum, such as 7, falls to the default and gets
        // the regular face.
        default:       return faces.regular;
    }
}

juce::Font uiFont (float height, Weight weight)
{
    // Every font made here shares the one typeface object; only the height differs.
    return juce::Font (getTypeface (weight)).withHeight (height);
}

juce::Font monoFont (float height)
{
    return juce::Font (getMonoFace()).withHeight (height);
}

} // namespace tvk::fonts
