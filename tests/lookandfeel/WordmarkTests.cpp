/*
 * Checks qnk::drawWordmark and qnk::createSvgDrawable. With both marks given, drawWordmark
 * enlarges the area by the ratio of the block mark's height to the plain mark's height. It centres
 * that target box vertically on the area and draws the block mark fitted by height at the target's
 * left edge. It returns a box with the area's origin and height and the drawn width. Opaque black
 * in the artwork is painted in the given colour at that colour's alpha, other fills are left
 * alone, and the stored Drawable keeps its own fill. Missing artwork draws nothing and returns the
 * area unchanged.
 */
#include "QnkWordmark.h"

#include <QnkBinaryData.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Bounds of the pixels whose alpha is above the threshold; empty when there are none.
juce::Rectangle<int> findInk (const juce::Image& image, int alphaThreshold = 0)
{
    // Left and top start past the image and right and bottom at −1, so any hit moves them. If
    // right is still −1 at the end, no pixel passed the threshold.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaThreshold)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    // Right and bottom hold the last inked column and row, so +1 makes them exclusive. For
    // example, ink only in columns 3 to 5 gives x 3 and width 3.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// A DrawablePath filled with one rectangle, so its drawable bounds are exactly the given bounds
// and its fill colour can be read back afterwards.
std::unique_ptr<juce::Drawable> makeRectangleArt (juce::Rectangle<float> bounds, juce::Colour colour)
{
    auto path = std::make_unique<juce::DrawablePath>();
    juce::Path shape;
    shape.addRectangle (bounds);
    path->setPath (shape);
    path->setFill (colour);
    return path;
}

std::unique_ptr<juce::XmlElement> parseResource (const char* data, int size)
{
    // The resource is decoded as UTF-8 from exactly size bytes, so it needs no terminating nul.
    return juce::parseXML (juce::String::fromUTF8 (data, size));
}

void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance);
}

TEST (Wordmark, WorkedExampleWithViewBoxSizedArtwork)
{
    // The rectangles are sized like the embedded view boxes, so the numbers below match the real
    // artwork.
    const auto plain = makeRectangleArt ({ 0.0f, 0.0f, 729.0f, 146.43f }, juce::Colours::black);
    const auto block = makeRectangleArt ({ 0.0f, 0.0f, 782.48f, 181.44f }, juce::Colours::black);

    // The area sits 10 px down so that the enlarged block mark stays inside the image.
    juce::Image image (juce::Image::ARGB, 200, 50, true);
    juce::Rectangle<float> box;
    {
        juce::Graphics g (image);
        box = qnk::drawWordmark (g, { 0.0f, 10.0f, 140.0f, 22.0f }, juce::Colour (0xffe8e8ecu), plain.get(), block.get());
    }

    // The ratio is 181.44 / 146.43 ≈ 1.239, so the target is 22 × 1.239 ≈ 27.26 high and 173.47
    // wide, with its top at 21 − 13.63 ≈ 7.37. Fitting 782.48 × 181.44 by height gives 27.26 ×
    // 782.48 / 181.44 ≈ 117.56 wide, and that width is returned with the area's origin and height.
    expectNear (box, { 0.0f, 10.0f, 117.56f, 22.0f }, 0.01f);

    // Drawn fitted by height into the target box (0, 7.37, 173.47, 27.26): 117.56 wide.
    const auto ink = findInk (image, 127);
    // At threshold 127, an edge pixel counts only when more than half covered. Top 7.37 covers row
    // 7 by 0.63, bottom 34.63 covers row 34 by 0.63, and right 117.56 covers column 117 by 0.56,
    // which gives rows 7 to 34 and columns 0 to 117.
    EXPECT_EQ (ink, juce::Rectangle<int> (0, 7, 118, 28));
    // Pixel (50, 20) lies well inside the mark, so black ink must come out as exactly the given
    // opaque colour.
    EXPECT_EQ (image.getPixelAt (50, 20), juce::Colour (0xffe8e8ecu));
    // Column 119 is past the drawn width, so the rest of the wider target box stays empty.
    EXPECT_EQ (image.getPixelAt (119, 20).getAlpha(), 0);

    // The stored artwork is not recoloured.
    EXPECT_EQ (dynamic_cast<juce::DrawablePath*> (block.get())->getFill().colour, juce::Colours::black);
}

TEST (Wordmark, OnlyOpaqueBlackIsRecolouredAndAlphaIsKept)
{
    const auto plain = makeRectangleArt ({ 0.0f, 0.0f, 100.0f, 20.0f }, juce::Colours::black);

    auto block = std::make_unique<juce::DrawableComposite>();
    // The left child is opaque black and the right one opaque red, so each half shows whether its
    // fill was recoloured.
    block->addAndMakeVisible (makeRectangleArt ({ 0.0f, 0.0f, 50.0f, 25.0f }, juce::Colours::black).release());
    block->addAndMakeVisible (makeRectangleArt ({ 50.0f, 0.0f, 50.0f, 25.0f }, juce::Colour (0xffff0000u)).release());
    // Sets the composite's content area and bounds to its children, 100 × 25, which is the size
    // drawWordmark fits by height.
    block->resetContentAreaAndBoundingBoxToFitChildren();

    juce::Image image (juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g (image);
        // The colour has alpha 0x80, which shows whether the alpha of the recoloured ink comes
        // from the colour.
        qnk::drawWordmark (g, { 0.0f, 10.0f, 100.0f, 20.0f }, juce::Colour (0x8000ff00u), plain.get(), block.get());
    }

    // The block mark is 1.25 times taller: target (0, 7.5, 125, 25), drawn at (0, 7.5, 100, 25).
    const auto recoloured = image.getPixelAt (30, 20);
    // Black becomes the green at about half alpha; the tolerance of 1 allows for rounding in
    // blending.
    EXPECT_NEAR (recoloured.getAlpha(), 0x80, 1);
    EXPECT_EQ (recoloured.getRed(), 0);
    EXPECT_GT (recoloured.getGreen(), 250);

    // Column 75 is in the red half, which keeps its own colour.
    EXPECT_EQ (image.getPixelAt (75, 20), juce::Colour (0xffff0000u));
    // The mark, drawn 100 wide, ends at x 100, so column 101 is empty even though the target is
    // 125 wide.
    EXPECT_EQ (image.getPixelAt (101, 20).getAlpha(), 0);
}

TEST (Wordmark, MissingArtworkDrawsNothingAndReturnsTheArea)
{
    const juce::Rectangle<float> area { 3.0f, 4.0f, 140.0f, 22.0f };
    // An unterminated attribute and a string that is not XML both fail, so both marks are null.
    const auto plain = qnk::createSvgDrawable ("<svg><path d=", -1);
    const auto block = qnk::createSvgDrawable ("not svg at all", 14);
    EXPECT_EQ (plain, nullptr);
    EXPECT_EQ (block, nullptr);

    const auto art = makeRectangleArt ({ 0.0f, 0.0f, 10.0f, 10.0f }, juce::Colours::black);

    juce::Image image (juce::Image::ARGB, 160, 40, true);
    {
        juce::Graphics g (image);
        // Each call is made twice, and every call must leave the image untouched and return the
        // area as given.
        for (int call = 0; call < 2; ++call)
        {
            EXPECT_EQ (qnk::drawWordmark (g, area, juce::Colours::white, plain.get(), block.get()), area);
            // One mark present and the other null still draws nothing, so both marks are needed
            // for any drawing.
            EXPECT_EQ (qnk::drawWordmark (g, area, juce::Colours::white, art.get(), nullptr), area);
            EXPECT_EQ (qnk::drawWordmark (g, area, juce::Colours::white, nullptr, art.get()), area);
        }
    }
    // At threshold 0 even a faint partial pixel counts as ink.
    EXPECT_TRUE (findInk (image).isEmpty());
}

TEST (Wordmark, SvgTextFromBytes)
{
    const char svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" height=\"10\">"
                       "<path fill=\"currentColor\" d=\"M0,0L10,0L10,10L0,10Z\"/></svg>";

    EXPECT_NE (qnk::createSvgDrawable (svg, (int) sizeof (svg) - 1), nullptr);
    // A size of −1 parses the same nul-terminated text as its exact length does.
    EXPECT_NE (qnk::createSvgDrawable (svg, -1), nullptr);
    EXPECT_EQ (qnk::createSvgDrawable (svg, 20), nullptr); // cut off inside the root element
    // Zero bytes, a null pointer and a root other than svg all give null rather than an empty
    // drawable.
    EXPECT_EQ (qnk::createSvgDrawable (svg, 0), nullptr);
    EXPECT_EQ (qnk::createSvgDrawable (nullptr, 10), nullptr);
    EXPECT_EQ (qnk::createSvgDrawable ("<html><body/></html>", -1), nullptr);
}

TEST (Wordmark, EmbeddedArtworkHasItsViewBoxesAndPaths)
{
    struct Case { const char* data; int size; const char* viewBox; int width, height, paths; };
    const Case cases[] = {
        { QnkBinaryData::quennickwordmark_svg, QnkBinaryData::quennickwordmark_svgSize, "0 0 729 146.43", 729, 146, 1 },
        { QnkBinaryData::quennickblockwordmark_svg, QnkBinaryData::quennickblockwordmark_svgSize, "0 0 782.48 181.44", 782, 181, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.viewBox);
        const auto xml = parseResource (c.data, c.size);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("svg"));
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), c.viewBox);
        EXPECT_EQ (xml->getIntAttribute ("width"), c.width);
        EXPECT_EQ (xml->getIntAttribute ("height"), c.height);

        int paths = 0;
        // Every top-level child must be a path filled with currentColor: one path in the plain
        // mark, two in the block mark.
        for (auto* child : xml->getChildIterator())
        {
            EXPECT_TRUE (child->hasTagName ("path"));
            EXPECT_EQ (child->getStringAttribute ("fill"), "currentColor");
            ++paths;
        }
        EXPECT_EQ (paths, c.paths);

        // The artwork touches every edge of its view box, so its bounds are the view box.
        const auto drawable = qnk::createSvgDrawable (c.data, c.size);
        ASSERT_NE (drawable, nullptr);
        // getDrawableBounds is in the drawable's own space, so applying its transform gives the
        // area where it is drawn.
        const auto bounds = drawable->getDrawableBounds().transformedBy (drawable->getTransform());
        // The view box tokens are x, y, width and height, so [2] and [3] are the expected size.
        const auto viewBox = juce::StringArray::fromTokens (c.viewBox, " ", "");
        expectNear (bounds, { 0.0f, 0.0f, viewBox[2].getFloatValue(), viewBox[3].getFloatValue() }, 0.01f);
    }
}

TEST (Wordmark, EmbeddedBlockWordmarkIsDrawnEnlargedInTheColour)
{
    const juce::Rectangle<float> area { 10.0f, 20.0f, 140.0f, 22.0f };
    juce::Image image (juce::Image::ARGB, 220, 60, true);
    juce::Rectangle<float> box;
    {
        juce::Graphics g (image);
        // No artwork is passed, so the expected sizes below come from the embedded view boxes.
        box = qnk::drawWordmark (g, area, juce::Colour (0xffe8e8ecu));
    }

    // The drawn height is the area's enlarged by the ratio of the view boxes' heights.
    const auto ratio = 181.44f / 146.43f;
    const auto drawnHeight = area.getHeight() * ratio;
    // 22 × 181.44 / 146.43 ≈ 27.26 high and 27.26 × 782.48 / 181.44 ≈ 117.56 wide, so the returned
    // box should be about (10, 20, 117.56, 22).
    const auto drawnWidth = drawnHeight * 782.48f / 181.44f;
    expectNear (box, { 10.0f, 20.0f, drawnWidth, 22.0f }, 0.05f);

    const auto ink = findInk (image);
    EXPECT_EQ (ink.getX(), 10);
    // The area's centre is 20 + 22 / 2 = 31, so the mark spans about 17.37 to 44.63. At threshold
    // 0 partial edge pixels count, hence floor for the top and ceil for the right and bottom.
    EXPECT_EQ (ink.getY(), (int) std::floor (31.0f - drawnHeight / 2.0f));
    EXPECT_EQ (ink.getRight(), (int) std::ceil (10.0f + drawnWidth));
    EXPECT_EQ (ink.getBottom(), (int) std::ceil (31.0f + drawnHeight / 2.0f));

    // Every fully opaque pixel must be exactly the colour. More than 300 of them show that the
    // mark's interior is filled, not only its antialiased edges.
    int opaque = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() == 255)
            {
                EXPECT_EQ (image.getPixelAt (x, y), juce::Colour (0xffe8e8ecu));
                ++opaque;
            }
    EXPECT_GT (opaque, 300);
}

} // namespace
