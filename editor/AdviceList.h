#pragma once

#include "LexameterEditor.h"

/** The advice column's content: heading, numbered fixes and notes, footer. */
class LexameterEditor::AdviceList  : public juce::Component
{
public:
    struct Item
    {
        int severity = Lexameter::Advice::toFix;
        int number = 0;                 // running number of a fix, 0 for the others
        juce::String title;
        juce::StringArray lines;
        bool r88 = false;               // the lines are the R-88 wording of the fix
    };

    /** One item as laid out: its title and lines, placed in list coordinates. */
    struct Row
    {
        float y = 0.0f;                 // top of the title
        float height = 0.0f;
        juce::TextLayout title;
        std::vector<juce::TextLayout> lines;
        std::vector<float> lineY;       // top of each line, relative to y
    };

    AdviceList();
    ~AdviceList() override;

    /** Lays everything out for width and sets the list's height to its content. */
    void layout (int width);
    void paint (juce::Graphics&) override;

    juce::String heading;
    juce::String footer;
    juce::Colour headingColour;
    bool footerProminent = false;
    std::vector<Item> items;

    // Set by layout, drawn by paint.
    juce::TextLayout headingLayout;
    juce::TextLayout footerLayout;
    float footerY = 0.0f;               // top of the footer
    std::vector<Row> rows;              // one per item

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdviceList)
};
