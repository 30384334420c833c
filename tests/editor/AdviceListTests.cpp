/*
 * Tests AdviceList, which stacks a heading, one row per item and a footer as text layouts and
 * paints them. layout(width) builds headingLayout and, for each item, a row with a title layout
 * and wrapped line layouts at the offsets in lineY. It then places the footer at footerY and sets
 * the component's size. paint draws only the rows that layout made. The tests check the spacing
 * rules, fonts and colours, the badges and bullets picked out by colour from a recording renderer,
 * layout at any width, and AdviceViewport's report of view moves.
 */
#include "AdviceList.h"
#include "QnkColours.h"
#include "TvkFonts.h"

#include "../lookandfeel/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Lexameter::test::Canvas;
using Item = LexameterEditor::AdviceList::Item;

// Long enough to wrap at every width used here, so the line spacing and wrap widths can be
// checked.
const juce::String longLine { "Lower the noise with a gentle noise reduction before any other processing, "
                              "then raise the level so that the average sits near the middle of the range." };

// Number 0 is used for unnumbered items; r88 asks for the R-88 badge and the wider line indent.
Item makeItem (int severity, int number, const juce::String& title, juce::StringArray lines = {}, bool r88 = false)
{
    Item item;
    item.severity = severity;
    item.number = number;
    item.title = title;
    item.lines = std::move (lines);
    item.r88 = r88;
    return item;
}

class AdviceListTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    LexameterEditor::AdviceList list;

    // The list drawn into an image of its own size.
    std::unique_ptr<Canvas> paint()
    {
        // Held at 1 x 1 or more so an image can still be made when the list is 0 wide or 0 high.
        auto canvas = std::make_unique<Canvas> (juce::jmax (list.getWidth(), 1), juce::jmax (list.getHeight(), 1));
        list.paint (canvas->g);
        return canvas;
    }
};

//==============================================================================
TEST_F (AdviceListTest, HeightsOfEmptyHeadingAndFooterOnlyLists)
{
    list.setTopLeftPosition (5, 7);
    list.layout (300);
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (5, 7, 300, 8));       // 4 above, 4 below
    EXPECT_TRUE (list.rows.empty());
    EXPECT_EQ (list.footerLayout.getHeight(), 0.0f);

    list.heading = "3 things to fix";
    list.headingColour = qnk::colours::red;
    list.layout (300);
    const auto headingHeight = list.headingLayout.getHeight();
    EXPECT_GE (headingHeight, 20.0f);
    EXPECT_LT (headingHeight, 30.0f);
    // A heading starts at 0, with no 4 px top margin; its height h plus 18 px comes before the
    // rows, then 4 px below. A 24 px heading gives round(42) + 4 = 46.
    EXPECT_EQ (list.getHeight(), juce::roundToInt (headingHeight + 18.0f) + 4);

    list.heading = {};
    list.footer = "Nothing was measured yet.";
    list.layout (300);
    EXPECT_EQ (list.footerY, 4.0f);                                         // no items: no extra space
    EXPECT_EQ (list.getHeight(), juce::roundToInt (4.0f + list.footerLayout.getHeight()) + 4);
}

TEST_F (AdviceListTest, RowsStackTitlesAndLines)
{
    list.heading = "Passes";
    list.items = { makeItem (Lexameter::Advice::passes, 0, "Peaks"),
                   makeItem (Lexameter::Advice::toFix, 1, "Raise the level", { "First line.", "Second line." }),
                   makeItem (Lexameter::Advice::note, 0, "Note", { longLine }) };
    list.footer = "Closing sentence.";
    list.layout (320);

    ASSERT_EQ (list.rows.size(), 3u);
    // The same h + 18 offset that sizes the heading-only list.
    const auto firstY = list.headingLayout.getHeight() + 18.0f;
    EXPECT_FLOAT_EQ (list.rows[0].y, firstY);

    // A one-line title without lines gets the 24 px minimum.
    ASSERT_LE (list.rows[0].title.getHeight(), 22.0f);
    EXPECT_FLOAT_EQ (list.rows[0].height, 24.0f);
    EXPECT_TRUE (list.rows[0].lines.empty());

    for (size_t i = 1; i < list.rows.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& row = list.rows[i];
        // Rows are 11 px apart.
        EXPECT_FLOAT_EQ (row.y, list.rows[i - 1].y + list.rows[i - 1].height + 11.0f);
        ASSERT_EQ (row.lines.size(), list.items[i].lines.size());
        ASSERT_EQ (row.lineY.size(), row.lines.size());

        auto expected = row.title.getHeight();
        for (size_t j = 0; j < row.lines.size(); ++j)
        {
            // Each line starts 3 px below the text above it, the first one below the title.
            EXPECT_FLOAT_EQ (row.lineY[j], expected + 3.0f);
            expected = row.lineY[j] + row.lines[j].getHeight();
        }
        // A 20 px title with two 16 px lines ends at 20 + 3 + 16 + 3 + 16 = 58, so the row is 60
        // px; anything shorter is raised to 24.
        EXPECT_FLOAT_EQ (row.height, juce::jmax (expected + 2.0f, 24.0f));
    }

    // The long line wraps; the footer follows the last row with 2 px more space.
    EXPECT_GT (list.rows[2].lines[0].getNumLines(), 1);
    const auto& last = list.rows.back();
    EXPECT_FLOAT_EQ (list.footerY, last.y + last.height + 11.0f + 2.0f);
    // The list ends 4 px below the footer, its total rounded to whole pixels.
    EXPECT_EQ (list.getHeight(), juce::roundToInt (list.footerY + list.footerLayout.getHeight()) + 4);
}

TEST_F (AdviceListTest, FontsAndWidthsOfEachText)
{
    list.heading = "Heading";
    list.items = { makeItem (Lexameter::Advice::toFix, 1, "Title", { longLine }, false),
                   makeItem (Lexameter::Advice::toFix, 2, "Title", { longLine }, true) };

    // A prominent footer is 14 px in the line colour; any other is 12.5 px in the faint colour.
    const struct { bool prominent; float height; juce::Colour colour; } footers[] {
        { true, 14.0f, juce::Colour (0xffc9cad0) },
        { false, 12.5f, qnk::colours::textFaint },
    };

    for (const auto& f : footers)
    {
        SCOPED_TRACE (f.prominent);
        list.footer = "Footer text";
        list.footerProminent = f.prominent;
        list.layout (400);

        // The first run of the first line carries the font and colour the text was laid out with.
        const auto runOf = [] (const juce::TextLayout& layout) -> const juce::TextLayout::Run&
        {
            return *layout.getLine (0).runs.getFirst();
        };

        EXPECT_FLOAT_EQ (runOf (list.footerLayout).font.getHeight(), f.height);
        EXPECT_EQ (runOf (list.footerLayout).colour, f.colour);
        EXPECT_FLOAT_EQ (runOf (list.headingLayout).font.getHeight(), 20.0f);
        EXPECT_EQ (runOf (list.headingLayout).font.getTypefacePtr(), tvk::fonts::getTypeface (tvk::fonts::medium));
        EXPECT_EQ (runOf (list.rows[0].title).font.getTypefacePtr(), tvk::fonts::getTypeface (tvk::fonts::semiBold));
        EXPECT_EQ (runOf (list.rows[0].title).colour, qnk::colours::text);
        EXPECT_FLOAT_EQ (runOf (list.rows[0].lines[0]).font.getHeight(), 13.0f);
        EXPECT_EQ (runOf (list.rows[0].lines[0]).colour, juce::Colour (0xffc9cad0));
    }

    // Lines wrap at the width left of their indent: 52 px plain, 92 px with the R-88 badge.
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& layout = list.rows[i].lines[0];
        const auto limit = 400.0f - (list.items[i].r88 ? 92.0f : 52.0f);
        for (int l = 0; l < layout.getNumLines(); ++l)
            EXPECT_LE (layout.getLine (l).getLineBoundsX().getEnd(), limit + 0.5f);
        EXPECT_GT (layout.getWidth(), limit - 60.0f);         // and use most of it
    }
    // The R-88 row has 40 px less width, so it wraps onto at least as many lines.
    EXPECT_GE (list.rows[1].lines[0].getNumLines(), list.rows[0].lines[0].getNumLines());
}

TEST_F (AdviceListTest, BadgesBulletsAndR88Marks)
{
    list.items = { makeItem (Lexameter::Advice::toFix, 12, "Twelfth fix", { "Plain line." }, false),
                   makeItem (Lexameter::Advice::toFix, 3, "R-88 fix", { "Set Gate to 40.", "Set Level to 3." }, true),
                   makeItem (Lexameter::Advice::passes, 0, "Level passes"),
                   makeItem (Lexameter::Advice::note, 0, "A note"),
                   makeItem (7, 0, "Unknown severity") };
    list.layout (360);
    const auto canvas = paint();
    const auto& ops = canvas->renderer.operations;

    const auto pathsAt = [&ops] (juce::Colour colour)
    {
        std::vector<juce::Rectangle<float>> found;
        for (const auto& op : ops)
            if (op.kind == Lexameter::test::RecordingRenderer::Kind::path && op.colour == colour)
                found.push_back (op.bounds);
        return found;
    };

    // Badges: 24 px discs 3 px above each title; none for an unknown severity.
    const auto tealDiscs = pathsAt (Lexameter::colours::teal);
    ASSERT_EQ (tealDiscs.size(), 2u);
    // Two teal discs, one per fix; the first sits at x 0, 3 px above its row, so a 24 px badge
    // overhangs a 22 px title.
    EXPECT_EQ (tealDiscs[0], juce::Rectangle<float> (0.0f, list.rows[0].y - 3.0f, 24.0f, 24.0f));
    ASSERT_EQ (pathsAt (qnk::colours::green).size(), 1u);
    // A pass is a green disc with one stroked tick, and a note an amber disc with a stroke and a
    // dot.
    EXPECT_EQ (pathsAt (juce::Colour (0xff0f1a12)).size(), 1u);          // the stroked tick
    ASSERT_EQ (pathsAt (qnk::colours::amber).size(), 1u);
    EXPECT_EQ (pathsAt (juce::Colour (0xff221703)).size(), 2u);          // stroke and dot of "!"

    // The number 12 in both digits, bold, 0.55 of the badge.
    int digits = 0;
    for (const auto& glyph : canvas->renderer.glyphs())
    {
        if (glyph.colour == juce::Colour (0xff07201d))
        {
            ++digits;
            // 24 x 0.55 = 13.2 px.
            EXPECT_NEAR (glyph.font.getHeight(), 13.2f, 0.001f);
            EXPECT_EQ (glyph.font.getTypefacePtr(), tvk::fonts::getTypeface (tvk::fonts::bold));
        }
    }
    EXPECT_EQ (digits, 3);                                              // "12" and "3"

    // The R-88 badge on the level of the first line, and light bullets at 79.5; plain bullets at 39.5.
    const auto& r88Row = list.rows[1];
    const auto badges = pathsAt (qnk::colours::text);
    ASSERT_EQ (badges.size(), 1u);
    // The badge is 34 x 16 at x 36, 1 px below the top of the first line. It pushes the bullets
    // from 39.5 to 79.5 and the lines from 52 to 92, 40 px each.
    EXPECT_EQ (badges[0], juce::Rectangle<float> (36.0f, r88Row.y + r88Row.lineY[0] + 1.0f, 34.0f, 16.0f));

    const auto lightBullets = pathsAt (Lexameter::colours::tealLight);
    ASSERT_EQ (lightBullets.size(), 2u);
    for (size_t j = 0; j < 2; ++j)
        EXPECT_EQ (lightBullets[j], juce::Rectangle<float> (79.5f, r88Row.y + r88Row.lineY[j] + 6.0f, 5.0f, 5.0f));

    const auto dimBullets = pathsAt (qnk::colours::textDim);
    ASSERT_EQ (dimBullets.size(), 1u);
    EXPECT_EQ (dimBullets[0], juce::Rectangle<float> (39.5f, list.rows[0].y + list.rows[0].lineY[0] + 6.0f, 5.0f, 5.0f));

    // Texts: "R-88" in the background colour, titles from x 36, lines from 52 or 92.
    float r88Left = 1.0e9f, plainLineLeft = 1.0e9f, r88LineLeft = 1.0e9f, titleLeft = 1.0e9f;
    for (const auto& glyph : canvas->renderer.glyphs())
    {
        const auto x = glyph.bounds.getX();
        const auto y = glyph.bounds.getY();
        // Glyphs are sorted by colour; line text above the R-88 row counts as plain and the rest
        // as R-88 lines.
        if (glyph.colour == qnk::colours::background)
            r88Left = juce::jmin (r88Left, x);
        else if (glyph.colour == qnk::colours::text)
            titleLeft = juce::jmin (titleLeft, x);
        else if (glyph.colour == juce::Colour (0xffc9cad0) && y < r88Row.y)
            plainLineLeft = juce::jmin (plainLineLeft, x);
        else if (glyph.colour == juce::Colour (0xffc9cad0))
            r88LineLeft = juce::jmin (r88LineLeft, x);
    }
    EXPECT_GT (r88Left, 36.0f);
    // The R-88 label sits inside its badge, which spans x 36 to 70.
    EXPECT_LT (r88Left, 50.0f);
    EXPECT_NEAR (titleLeft, 36.0f, 1.5f);
    EXPECT_NEAR (plainLineLeft, 52.0f, 1.5f);
    EXPECT_NEAR (r88LineLeft, 92.0f, 1.5f);
}

TEST_F (AdviceListTest, R88BadgeNeedsLines)
{
    list.items = { makeItem (Lexameter::Advice::toFix, 1, "No lines", {}, true) };
    list.layout (300);
    const auto canvas = paint();
    // With no lines an r88 item draws neither the badge nor the light bullets.
    EXPECT_EQ (canvas->renderer.countPaths (qnk::colours::text), 0);
    EXPECT_EQ (canvas->renderer.countPaths (Lexameter::colours::tealLight), 0);
}

TEST_F (AdviceListTest, AnyWidthLaysOut)
{
    list.heading = "Heading that is long enough to wrap at small widths";
    list.items = { makeItem (Lexameter::Advice::toFix, 1, "Title", { longLine }, true),
                   makeItem (Lexameter::Advice::note, 0, "Another title", { longLine }) };
    list.footer = longLine;

    // Negative, zero, one and 2^24 px; the width is held at 0 or more, and the height stays from 8
    // px up to below 2^20.
    for (const auto width : { -40, 0, 1, 20, 60, 100, 1 << 24 })
    {
        SCOPED_TRACE (width);
        list.layout (width);
        EXPECT_EQ (list.getWidth(), juce::jmax (width, 0));
        EXPECT_GE (list.getHeight(), 8);
        EXPECT_LT (list.getHeight(), 1 << 20);
        ASSERT_EQ (list.rows.size(), 2u);
        EXPECT_TRUE (std::isfinite (list.footerY));

        // Painting squeezed or huge lists stays inside the list's height.
        Canvas canvas (200, juce::jmin (list.getHeight(), 4000));
        list.paint (canvas.g);
        for (const auto& op : canvas.renderer.operations)
        {
            EXPECT_TRUE (std::isfinite (op.bounds.getX()) && std::isfinite (op.bounds.getY()));
            EXPECT_LE (op.bounds.getBottom(), (float) list.getHeight() + 1.0f);
        }
    }

    // Narrower is taller.
    list.layout (100);
    const auto narrow = list.getHeight();
    list.layout (600);
    EXPECT_GT (narrow, list.getHeight());
}

TEST_F (AdviceListTest, RelayoutReplacesRows)
{
    list.items = { makeItem (Lexameter::Advice::toFix, 1, "One"), makeItem (Lexameter::Advice::toFix, 2, "Two") };
    list.heading = "Heading";
    list.footer = "Footer";
    list.layout (300);
    ASSERT_EQ (list.rows.size(), 2u);

    list.items.resize (1);
    list.heading = {};
    list.footer = {};
    list.layout (300);
    EXPECT_EQ (list.rows.size(), 1u);
    EXPECT_FLOAT_EQ (list.rows[0].y, 4.0f);
    EXPECT_EQ (list.footerLayout.getHeight(), 0.0f);
    // No heading or footer: 4 px top, one 24 px row, its 11 px gap and 4 px below give round(4 +
    // 24 + 11) + 4 = 43.
    EXPECT_EQ (list.getHeight(), juce::roundToInt (4.0f + 24.0f + 11.0f) + 4);

    // Items replaced without a new layout draw only where rows exist.
    list.items.push_back (makeItem (Lexameter::Advice::toFix, 2, "Not laid out"));
    const auto canvas = paint();
    // The item added after layout has no row, so only the one laid-out fix gets a teal disc.
    EXPECT_EQ (canvas->renderer.countPaths (Lexameter::colours::teal), 1);
}

TEST_F (AdviceListTest, ViewportReportsItsMoves)
{
    LexameterEditor::AdviceViewport viewport;
    viewport.setBounds (0, 0, 200, 100);
    list.items = { makeItem (Lexameter::Advice::note, 0, "Note", { longLine, longLine, longLine, longLine }) };
    list.layout (200);
    viewport.setViewedComponent (&list, false);

    viewport.setViewPosition (0, 10);                         // no callback set: nothing happens

    int calls = 0;
    viewport.onVisibleAreaChanged = [&calls] { ++calls; };
    viewport.setViewPosition (0, 30);
    // At least once: a single move may be reported more than once.
    EXPECT_GE (calls, 1);
    EXPECT_EQ (viewport.getViewPositionY(), 30);

    const auto before = calls;
    viewport.setViewPosition (0, 30);                         // not moved: not reported
    EXPECT_EQ (calls, before);
    // Detached so the viewport holds no pointer to the fixture's list.
    viewport.setViewedComponent (nullptr, false);
}

} // namespace
