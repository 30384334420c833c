/*
 * Renders the embedded SVG icon into a square ARGB image of the requested size, centred and scaled
 * to fit, or returns a null image for a non-positive size or unreadable data.
 */
#include "AppIcon.h"

#include "AppBinaryData.h"

namespace Lexameter
{

juce::Image createAppIcon (int size)
{
    if (size <= 0)
        return {};

    auto drawable = juce::Drawable::createFromImageData (AppBinaryData::lexametericon_svg,
                                                         (size_t) AppBinaryData::lexametericon_svgSize);
    if (drawable == nullptr)
        return {};

    // The true flag clears the image, so any area the drawing leaves uncovered stays transparent.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawable->drawWithin (g, { 0.0f, 0.0f, (float) size, (float) size }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

} // namespace Lexameter
