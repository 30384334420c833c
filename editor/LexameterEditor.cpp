#include "LexameterEditor.h"

#include "Advice.h"
#include "LexameterProcessor.h"

LexameterEditor::LexameterEditor (LexameterProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    setSize (950, 800);
    startTimer (33);
}

LexameterEditor::~LexameterEditor()
{
    stopTimer();
}

void LexameterEditor::timerCallback()
{
    const int change = processor.fileBatch.changeCounter.load();
    if (change == seenBatchChange)
        return;

    seenBatchChange = change;
    files = processor.fileBatch.getSnapshot();
    repaint();
}

void LexameterEditor::paint (juce::Graphics& g)
{
    using Entry = Lexameter::FileBatch::Entry;

    g.fillAll (juce::Colour (0xff101418));
    auto area = getLocalBounds().reduced (24);

    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawText ("Lexameter", area.removeFromTop (48), juce::Justification::centredLeft, false);

    g.setFont (15.0f);
    for (const auto& entry : files)
    {
        juce::String verdict;
        switch (entry.state)
        {
            case Entry::waiting:    verdict = "waiting"; break;
            case Entry::checking:   verdict = "checking " + juce::String (juce::roundToInt (entry.progress * 100.0f)) + " %"; break;
            case Entry::unreadable: verdict = entry.error; break;
            default:
            {
                const auto advice = Lexameter::createAdvice (entry.measurement, entry.history.get(), &entry.info);
                const int fixes = advice.countFailedChecks();
                verdict = fixes == 0 ? juce::String ("passes") : juce::String (fixes) + (fixes == 1 ? " thing to fix" : " things to fix");
                break;
            }
        }

        auto row = area.removeFromTop (24);
        g.setColour (juce::Colours::white);
        g.drawText (juce::File (entry.path).getFileName(), row.removeFromLeft (row.getWidth() / 2), juce::Justification::centredLeft, true);
        g.setColour (juce::Colours::lightgrey);
        g.drawText (verdict, row, juce::Justification::centredLeft, true);
    }
}

juce::AudioProcessorEditor* LexameterProcessor::createEditor()
{
    return new LexameterEditor (*this);
}
