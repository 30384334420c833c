#include "LexameterEditor.h"
#include "LexameterProcessor.h"

LexameterEditor::LexameterEditor (LexameterProcessor& p)
    : AudioProcessorEditor (p)
{
    setSize (960, 640);
}

void LexameterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101418));
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawText ("Lexameter", getLocalBounds(), juce::Justification::centred, false);
}

juce::AudioProcessorEditor* LexameterProcessor::createEditor()
{
    return new LexameterEditor (*this);
}
