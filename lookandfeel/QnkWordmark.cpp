/*
 * Loads the two embedded SVG wordmarks once and draws the block one scaled to stand in for the
 * plain one. getWordmarks parses both documents on its first call into a function-local static.
 * The three-argument drawWordmark passes them to the five-argument one, which scales the block
 * artwork by the ratio of the two heights, draws a recoloured copy and returns the box the plain
 * wordmark would take.
 */
#include "QnkWordmark.h"

#include <QnkBinaryData.h>

namespace qnk
{

namespace
{
    // Bounds in the drawable's parent space, after its own transform is applied.
    juce::Rectangle<float> getBounds (const juce::Drawable& drawable)
    {
        return drawable.getDrawableBounds().transformedBy (drawable.getTransform());
    }

    struct Wordmarks
    {
        std::unique_ptr<juce::Drawable> plain, block;
    };

    const Wordmarks& getWordmarks()
    {
        // A document that fails to parse stays null for the rest of the process.
        static const Wordmarks wordmarks {
            createSvgDrawable (QnkBinaryData::quennickwordmark_svg, QnkBinaryData::quennickwordmark_svgSize),
            createSvgDrawable (QnkBinaryData::quennickblockwordmark_svg, QnkBinaryData::quennickblockwordmark_svgSize)
        };
        return wordmarks;
    }
} // namespace

std::unique_ptr<juce::Drawable> createSvgDrawable (const char* data, int size)
{
    juce::String text;

    // A negative size reads up to the first zero byte; a null pointer or zero size leaves the text
    // empty, so the result is null.
    if (data != nullptr && size != 0)
        text = size < 0 ? juce::String::fromUTF8 (data) : juce::String::fromUTF8 (data, size);

    if (text.isEmpty())
        return {};

    const auto xml = juce::parseXML (text);

    if (xml == nullptr)
        return {};

    return juce::Drawable::createFromSVG (*xml);
}

juce::Rectangle<float> drawWordmark (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour colour)
{
    const auto& wordmarks = getWordmarks();
    return drawWordmark (g, area, colour, wordmarks.plain.get(), wordmarks.block.get());
}

juce::Rectangle<float> drawWordmark (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour colour,
                                     const juce::Drawable* plain, const juce::Drawable* block)
{
    if (plain == nullptr || block == nullptr)
        return area;

    const auto plainBounds = getBounds (*plain);
    const auto blockBounds = getBounds (*block);

    if (plainBounds.getHeight() <= 0.0f)
        return area;

    // Example: block height 30 and plain height 20 give scale 1.5, so a 100 by 10 area becomes a
    // 150 by 15 target moved up by 2.5 to share the area's vertical centre.
    const auto scale = blockBounds.getHeight() / plainBounds.getHeight();
    const juce::Rectangle<float> target (area.getX(), area.getY() + (area.getHeight() - scale * area.getHeight()) / 2.0f,
                                         scale * area.getWidth(), scale * area.getHeight());

    const juce::RectanglePlacement placement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    // The block bounds are fitted into the target keeping their aspect ratio, pushed to the left
    // and centred vertically.
    const auto placed = placement.appliedTo (blockBounds, target);

    // The artwork is filled with currentColor, which the SVG loader draws as opaque black.
    const auto copy = block->createCopy();
    // The colour is swapped on a copy, so the shared static drawable keeps its black fill for the
    // next call.
    copy->replaceColour (juce::Colours::black, colour);
    copy->draw (g, 1.0f, placement.getTransformToFit (getBounds (*copy), placed));

    // Dividing the placed height by the scale and centring on the same middle gives the plain
    // wordmark's box; with scale 1.5 a placed height of 15 gives 10, starting 2.5 lower.
    return { placed.getX(), placed.getY() + (placed.getHeight() - placed.getHeight() / scale) / 2.0f,
             placed.getWidth(), placed.getHeight() / scale };
}

} // namespace qnk
