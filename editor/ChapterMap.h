#pragma once

#include "LexameterEditor.h"

/** Level and peaks over time of the shown result, with the ACX band, peak events and a hover
    readout; a click copies the time under the mouse. Frame and curves are cached in images. */
class LexameterEditor::ChapterMap  : public juce::Component
{
public:
    ChapterMap();
    ~ChapterMap() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows result; measuringSeconds ≥ 0 while a pass of that kind runs, else −1. A result equal
        to the one shown changes nothing. */
    void setResult (const Lexameter::PassResult& result, float measuringSeconds, bool measuringExport);

    bool filesMode = false;         // written by the editor
    bool showDropHint = false;      // written by the editor

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChapterMap)
};
