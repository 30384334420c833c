/*
 * Lays out the advice column's heading, item rows and footer as wrapped text for one width, and
 * paints those cached layouts with severity badges and bullets. Callers set heading, footer, items
 * and the flags, then call layout, which builds headingLayout, rows and footerLayout and sizes the
 * component to its content. paint only draws what layout stored, pairing items[i] with rows[i], so
 * items must be changed together with a new layout.
 */
#include "AdviceList.h"

#include "QnkColours.h"
#include "QnkFonts.h"

namespace
{
    // Used for the bullet lines and for a prominent footer.
    const juce::Colour lineColour { 0xffc9cad0 };

    // One text in one font and colour, wrapped at words. A width below one pixel is laid out
    // as one pixel, so that a list squeezed to nothing still stacks its words.
    juce::TextLayout makeLayout (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                 float lineSpacing, float width)
    {
        juce::AttributedString attributed;
        attributed.setJustification (juce::Justification::left);
        attributed.setWordWrap (juce::AttributedString::byWord);
        attributed.setLineSpacing (lineSpacing);
        attributed.append (text, font, colour);

        juce::TextLayout layout;
        // The very large height lets the text wrap into as many lines as it needs.
        layout.createLayout (attributed, juce::jmax (width, 1.0f), 10000000.0f);
        return layout;
    }

    // R-88 lines sit 40 px further right, making room for the 34 px R-88 badge drawn from x 36.
    // Their bullets land at 79.5, against 39.5 for plain lines.
    float lineIndent (bool r88)   { return r88 ? 92.0f : 52.0f; }
}

LexameterEditor::AdviceList::AdviceList() = default;
LexameterEditor::AdviceList::~AdviceList() = default;

void LexameterEditor::AdviceList::layout (int width)
{
    width = juce::jmax (width, 0);
    const auto w = (float) width;
    rows.clear();

    // Starts 4 px down, matching where paint draws the heading.
    auto y = 4.0f;

    if (heading.isNotEmpty())
    {
        headingLayout = makeLayout (heading, uiFont (20.0f, tvk::fonts::medium), headingColour, 0.0f, w);
        // Example: a heading 24 px tall puts the first row at 24 + 14 + 4 = 42.
        y = headingLayout.getHeight() + 14.0f + 4.0f;
    }
    else
    {
        headingLayout = juce::TextLayout();
    }

    rows.reserve (items.size());

    for (const auto& item : items)
    {
        Row row;
        row.y = y;
        // Titles wrap 36 px short of the width because they are drawn right of the 24 px badge.
        row.title = makeLayout (item.title, uiFont (14.0f, tvk::fonts::semiBold), qnk::colours::text, 3.0f, w - 36.0f);
        auto cy = row.title.getHeight();

        const auto lineFont = uiFont (13.0f, tvk::fonts::regular);
        const auto lineWidth = w - lineIndent (item.r88);

        for (const auto& line : item.lines)
        {
            row.lines.push_back (makeLayout (line, lineFont, lineColour, 2.0f, lineWidth));
            // Each line sits 3 px below what precedes it, and lineY is relative to the row's top.
            // Example: a 17 px title and two 16 px lines give lineY 20 and 39 and end cy at 55.
            cy += 3.0f;
            row.lineY.push_back (cy);
            cy += row.lines.back().getHeight();
        }

        // The 24 px minimum keeps a row as tall as its badge; rows are then 11 px apart. In the
        // example above the height is 57.
        row.height = juce::jmax (cy + 2.0f, 24.0f);
        y += row.height + 11.0f;
        rows.push_back (std::move (row));
    }

    if (footer.isNotEmpty())
    {
        footerLayout = footerProminent
            ? makeLayout (footer, uiFont (14.0f, tvk::fonts::regular), lineColour, 4.0f, w)
            : makeLayout (footer, uiFont (12.5f, tvk::fonts::regular), qnk::colours::textFaint, 4.0f, w);

        // The extra 2 px go between the last row and the footer only when rows exist.
        if (! items.empty())
            y += 2.0f;

        footerY = y;
        y += footerLayout.getHeight();
    }
    else
    {
        footerLayout = juce::TextLayout();
    }

    // Keeps the position and sets the content height plus 4 px, so the viewport can scroll the
    // whole list.
    setBounds (getX(), getY(), width, juce::roundToInt (y) + 4);
    repaint();
}

void LexameterEditor::AdviceList::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();

    if (heading.isNotEmpty())
        headingLayout.draw (g, { 0.0f, 4.0f, width, headingLayout.getHeight() });

    // Stops at the shorter of items and rows.
    for (size_t i = 0; i < items.size() && i < rows.size(); ++i)
    {
        const auto& item = items[i];
        const auto& row = rows[i];
        // The badge starts 3 px above the title's top.
        const juce::Rectangle<float> badge (0.0f, row.y - 3.0f, 24.0f, 24.0f);

        switch (item.severity)
        {
            case Lexameter::Advice::toFix:
                drawStatusGlyph (g, badge, juce::String (item.number), Lexameter::colours::teal, juce::Colour (0xff07201d));
                break;
            case Lexameter::Advice::passes:
                drawStatusGlyph (g, badge, tickGlyph, qnk::colours::green, juce::Colour (0xff0f1a12));
                break;
            case Lexameter::Advice::note:
                drawStatusGlyph (g, badge, "!", qnk::colours::amber, juce::Colour (0xff221703));
                break;
            // Other severities get no badge.
            default:
                break;
        }

        row.title.draw (g, { 36.0f, row.y, juce::jmax (width - 36.0f, 0.0f), row.title.getHeight() });

        if (item.r88 && ! row.lines.empty())
        {
            // The R-88 badge sits 1 px below the top of the item's first line.
            const juce::Rectangle<float> r88Badge (36.0f, row.y + row.lineY[0] + 1.0f, 34.0f, 16.0f);
            g.setColour (qnk::colours::text);
            g.fillRoundedRectangle (r88Badge, 3.0f);
            g.setColour (qnk::colours::background);
            g.setFont (qnk::fonts::displayFont (9.0f, 1));
            g.drawText ("R-88", r88Badge, juce::Justification::centred, false);
        }

        const auto indent = lineIndent (item.r88);

        for (size_t j = 0; j < row.lines.size(); ++j)
        {
            const auto ly = row.y + row.lineY[j];
            g.setColour (item.r88 ? Lexameter::colours::tealLight : qnk::colours::textDim);
            // Each bullet is a 5 px dot, 12.5 px left of its line and 6 px down.
            g.fillEllipse (indent - 12.5f, ly + 6.0f, 5.0f, 5.0f);
            row.lines[j].draw (g, { indent, ly, juce::jmax (width - indent, 0.0f), row.lines[j].getHeight() });
        }
    }

    // An empty footer left a default layout of zero height, so nothing is drawn.
    if (footerLayout.getHeight() > 0.0f)
        footerLayout.draw (g, { 0.0f, footerY, width, footerLayout.getHeight() });
}

void LexameterEditor::AdviceViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (onVisibleAreaChanged != nullptr)
        onVisibleAreaChanged();
}
