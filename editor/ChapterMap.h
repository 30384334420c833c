#pragma once

#include "LexameterEditor.h"

/** Level and peaks over time of the shown result, with the ACX band, peak events and a hover
    readout; a click copies the time under the mouse. Frame and curves are cached in images at
    the display's physical pixel size. Message thread only. */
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
        to the one shown, value by value and to the whole second, changes and repaints nothing. */
    void setResult (const Lexameter::PassResult& result, float measuringSeconds, bool measuringExport);

    /** Seconds the time axis covers: the longest of the measurement, the history's bins and 1 ms. */
    double getSpanSeconds() const;

    /** x of a time in seconds, clamped to the plot. */
    float secondsToX (float seconds, double span) const;

    /** x of the centre of a bin of the held history. */
    float binToX (int bin) const;

    /** y of a level in dB: 0 dB at the top of the plot, −72 dB and below at its bottom. */
    float dbToY (float decibels) const;

    /** A dashed reference line across the plot at a level in dB. */
    void drawDashedLine (juce::Graphics&, float decibels, juce::Colour) const;

    /** Everything drawn fresh on each paint: header, empty states, labels, axis and readout. */
    void paintOverlay (juce::Graphics&, bool levelDrawn);

    /** The label pill of a reference line, right-aligned to the plot. */
    void drawLineLabel (juce::Graphics&, float decibels, juce::Colour, const juce::String& text) const;

    /** The cursor and readout at hoverX. */
    void paintHover (juce::Graphics&, double span);

    /** Frame, ACX band and dashed lines, in component units (the background image's content). */
    void drawBackground (juce::Graphics&) const;

    /** Room tone, level area and lines, peak events, in component units (the level image's content). */
    void drawLevel (juce::Graphics&) const;

    /** True when a level can be drawn: a history with bins and a measured average level. */
    bool hasLevel() const;

    bool filesMode = false;                     // written by the editor: wordings for a checked file
    bool showDropHint = false;                  // written by the editor: Files mode with nothing to show
    Lexameter::Measurement measurement;         // a copy of the one shown
    std::shared_ptr<Lexameter::History> history;
    int measuringSeconds = -1;                  // whole seconds of the running pass; −1 none
    bool measuringExport = false;
    juce::Rectangle<float> plot;                // recomputed at the start of each paint
    float hoverX = -1.0f;                       // −1 when the mouse is outside
    juce::uint32 copiedAt = 0;                  // millisecond counter of the last copy; 0 none
    juce::Image backgroundImage;
    juce::Image levelImage;

private:
    juce::Image makeImage (juce::Rectangle<int> pixelSize, float scale, bool level) const;
    int numBins() const;
    int numEvents() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChapterMap)
};
