/*
 * Checks the editor's painting by reading pixels from rendered images. It covers the background,
 * content card and state dot for each kind of shown result, the advice list's bottom fade, the
 * drop overlay and measuring dot drawn by paintOverChildren, and the clipping of a status bar
 * repaint. Expected colours come from the qnk and Lexameter colour tables and are compared channel
 * by channel within a tolerance. paintOver draws only the layer painted over the children onto a
 * transparent image, so any opaque pixel it returns came from that layer.
 */
#include "EditorHarness.h"

#include "AdviceList.h"
#include "QnkColours.h"

using Lexameter::Measurement;
using Lexameter::test::EditorHarness;

namespace
{
    // Compares red, green and blue only, each within the tolerance. Alpha is ignored, so callers
    // that care about opacity check it separately.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** paintOverChildren alone, on a transparent image. */
    juce::Image paintOver (LexameterEditor& e)
    {
        // The true argument clears the image to transparent, so pixels nothing touched read back
        // with alpha zero.
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        e.paintOverChildren (g);
        return image;
    }

    // Scans column x from row y0 up to but not including y1 for a pixel close to tealLight. The
    // tolerance is a wide 40, and alpha must be above 100 so faint edge pixels do not count.
    bool anyTeal (const juce::Image& image, int x, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
            if (near (image.getPixelAt (x, y), Lexameter::colours::tealLight, 40) && image.getPixelAt (x, y).getAlpha() > 100)
                return true;
        return false;
    }
}

TEST (EditorPainting, BackgroundContentCardAndStateDot)
{
    struct Case { const char* name; int kind; bool live; juce::Colour dot; };
    // The dot colour is expected to follow what is shown: the faint text colour with nothing, teal
    // for a stored export, and amber while a pass is live.
    const Case cases[] {
        { "nothing to show", Measurement::none,     false, qnk::colours::textFaint },
        { "a stored export", Measurement::exported, false, Lexameter::colours::teal },
        { "a pass measured", Measurement::exported, true,  qnk::colours::amber },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        if (c.live)
            h.setLive (EditorHarness::pass (c.kind, 1, 3.0f), true);
        else if (c.kind != Measurement::none)
            h.processor->lastExport = EditorHarness::pass (c.kind, 1, 60.0f, -20.0f, 1000);

        h.open();
        // The tick copies the processor state into the editor before rendering, so the dot
        // reflects the case.
        h.tick();
        const auto image = h.render();

        EXPECT_TRUE (near (image.getPixelAt (5, 400), qnk::colours::background));
        EXPECT_TRUE (near (image.getPixelAt (17, 400), qnk::colours::surface));      // content card, left of the inner area
        EXPECT_TRUE (near (image.getPixelAt (12, 400), juce::Colour (0xff2c2e34), 12)); // its outline
        EXPECT_TRUE (near (image.getPixelAt (943, 400), qnk::colours::background));
        EXPECT_TRUE (near (image.getPixelAt (43, 91), c.dot, 3));                    // centre of the state dot
        EXPECT_TRUE (near (image.getPixelAt (59, 91), qnk::colours::well));          // segment backing beside its button
    }
}

TEST (EditorPainting, TheProgramDrawsNoSegmentBacking)
{
    EditorHarness h (true);
    auto& e = h.open();
    h.tick();
    const auto image = h.render();
    // The program draws no segment backing at the spot the plug-in uses, and its meter column gets
    // an empty area.
    EXPECT_FALSE (near (image.getPixelAt (59, 91), qnk::colours::well));
    EXPECT_TRUE (e.meterArea.isEmpty());
}

TEST (EditorPainting, TheAdviceFadeShowsOnlyWhenMoreThanTwoPixelsAreHidden)
{
    EditorHarness h;
    auto& e = h.open();
    const auto b = e.adviceViewportBounds;

    struct Case { int listHeight; int scroll; bool fade; };
    // A fade needs more than two hidden pixels below the view. height + 2 hides 2 pixels and shows
    // no fade, while height + 3 hides 3 and fades. With 300 extra pixels, a scroll of 297 still
    // hides 3, while 300 hides none.
    const Case cases[] {
        { 100, 0, false },
        { b.getHeight() + 2, 0, false },
        { b.getHeight() + 3, 0, true },
        { b.getHeight() + 300, 0, true },
        { b.getHeight() + 300, 300, false },       // scrolled to the end
        { b.getHeight() + 300, 297, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.listHeight << " scrolled " << c.scroll);
        // The list is ten pixels narrower than the viewport, and the check five pixels from the
        // right edge expects nothing painted there.
        e.adviceList->setSize (b.getWidth() - 10, c.listHeight);
        e.adviceViewport.setViewPosition (0, c.scroll);
        const auto image = paintOver (e);
        const auto bottom = image.getPixelAt (b.getX() + 20, b.getBottom() - 1);
        // Alpha above 200 in the viewport's last row counts as the fade, while 40 pixels higher
        // the layer must still be clear.
        EXPECT_EQ (bottom.getAlpha() > 200, c.fade);
        EXPECT_TRUE (image.getPixelAt (b.getRight() - 5, b.getBottom() - 1).isTransparent());   // the scroll bar stays clear
        EXPECT_TRUE (image.getPixelAt (b.getX() + 20, b.getBottom() - 40).isTransparent());
    }

    e.dragHover = true;
    e.adviceList->setSize (b.getWidth() - 10, b.getHeight() + 300);
    e.adviceViewport.setViewPosition (0, 0);
    const auto image = paintOver (e);
    // The pixel is compared by colour only, so the dim layer's black passes whatever its alpha.
    EXPECT_TRUE (near (image.getPixelAt (b.getX() + 20, b.getBottom() - 1), juce::Colours::black, 1)) << "no fade under the drop overlay";
}

TEST (EditorPainting, TheDropOverlayDimsAndFramesTheWindowAtAnySize)
{
    EditorHarness h;
    h.setLive (EditorHarness::pass (Measurement::playback, 1, 3.0f), true);
    auto& e = h.open();
    e.selectFile (0);
    // Files mode with a live playback pass makes the measuring dot appear, because the live pass
    // is not the view being shown.
    ASSERT_FALSE (e.getMeasuringDotBounds().isEmpty());

    auto image = paintOver (e);
    const auto d = e.getMeasuringDotBounds().getCentre();
    const auto dot = image.getPixelAt ((int) d.x, (int) d.y);
    // The dot is partly transparent in this layer, so its colour is compared after forcing full
    // alpha.
    EXPECT_GE (dot.getAlpha(), 120);
    EXPECT_TRUE (near (dot.withAlpha (1.0f), qnk::colours::amber, 3));
    EXPECT_TRUE (image.getPixelAt (475, 400).isTransparent());

    e.dragHover = true;
    image = paintOver (e);
    // The dim layer is expected to have alpha 140, checked here well inside the dashed frame.
    EXPECT_EQ (image.getPixelAt (475, 600).getAlpha(), 140);
    EXPECT_TRUE (anyTeal (image, 24, 300, 340));                 // dashes down the left edge
    EXPECT_TRUE (anyTeal (image, 925, 300, 340));                // and the right
    EXPECT_FALSE (anyTeal (image, 100, 300, 340));
    EXPECT_FALSE (near (image.getPixelAt ((int) d.x, (int) d.y), qnk::colours::amber, 30)) << "no dot while dragging";

    // Tiny sizes, 1 by 1 included, must still dim the bottom row. jmin keeps x inside the image
    // when it is narrower than 11 pixels.
    for (auto [w, h2] : { std::pair { 40, 40 }, std::pair { 47, 100 }, std::pair { 1, 1 } })
    {
        e.setSize (w, h2);
        image = paintOver (e);
        EXPECT_EQ (image.getPixelAt (juce::jmin (10, w - 1), h2 - 1).getAlpha(), 140);
    }
}

TEST (EditorPainting, AStatusBarRepaintLeavesTheRestOfTheWindowAlone)
{
    EditorHarness h;
    h.processor->lastExport = EditorHarness::pass (Measurement::exported, 1, 60.0f, -20.0f, 1000);
    auto& e = h.open();
    h.tick();

    // The image has the editor's full size, but the clip limits painting to the status bar. Header
    // and advice pixels therefore stay transparent while the state dot inside the bar is drawn.
    juce::Image image (juce::Image::ARGB, 950, 800, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.reduceClipRegion (e.statusBarArea);
        e.paint (g);
    }

    EXPECT_TRUE (image.getPixelAt (400, 20).isTransparent());     // header
    EXPECT_TRUE (image.getPixelAt (400, 600).isTransparent());    // advice column
    EXPECT_TRUE (near (image.getPixelAt (43, 91), Lexameter::colours::teal, 3));
}
