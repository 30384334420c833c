#pragma once

#include "LexameterEditor.h"

/** The plug-in's output meter: two bars of RMS and peak with held peak numbers. */
class LexameterEditor::OutputMeter  : public juce::Component
{
public:
    OutputMeter();
    ~OutputMeter() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;          // the held-peak readout was clicked
    Lexameter::MeterReadings readings;      // what is drawn
    juce::String signature;                 // the editor's key of the readings last copied
    juce::Rectangle<float> meterBounds;     // set by paint
    juce::Rectangle<float> readoutBounds;   // set by paint: the click target

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputMeter)
};
