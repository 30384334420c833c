#include "LexameterEditor.h"

#include "AdviceList.h"
#include "ChapterMap.h"
#include "LexameterProcessor.h"
#include "OutputMeter.h"
#include "panels/AboutPanel.h"
#include "panels/ExportPanel.h"
#include "panels/FilesPanel.h"

// Interim editor: the window's structure, layout, refresh and painting replace these bodies.
LexameterEditor::LexameterEditor (LexameterProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p),
      isStandalone (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
{
    setLookAndFeel (&look);
    chapterMap = std::make_unique<ChapterMap>();
    adviceList = std::make_unique<AdviceList>();
    outputMeter = std::make_unique<OutputMeter>();
    setSize (950, 800);
    startTimer (33);
}

LexameterEditor::~LexameterEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void LexameterEditor::timerCallback()
{
    const int change = audioProcessor.fileBatch.changeCounter.load();
    if (change == seenBatchChangeCounter)
        return;

    seenBatchChangeCounter = change;
    entries = audioProcessor.fileBatch.getSnapshot();
    repaint();
}

void LexameterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0f1012));
}

void LexameterEditor::paintOverChildren (juce::Graphics&) {}
bool LexameterEditor::keyPressed (const juce::KeyPress&) { return false; }
void LexameterEditor::resized() {}
bool LexameterEditor::isInterestedInFileDrag (const juce::StringArray&) { return false; }
void LexameterEditor::fileDragEnter (const juce::StringArray&, int, int) {}
void LexameterEditor::fileDragExit (const juce::StringArray&) {}
void LexameterEditor::filesDropped (const juce::StringArray&, int, int) {}
void LexameterEditor::selectTab (int) {}
void LexameterEditor::selectFile (int) {}
void LexameterEditor::addFiles (const juce::StringArray&) {}
void LexameterEditor::openFileChooser() {}
void LexameterEditor::showAboutPanel (bool) {}
void LexameterEditor::showExportPanel (bool) {}
void LexameterEditor::showFilesPanel (bool) {}
void LexameterEditor::runAsync (juce::Component::SafePointer<LexameterEditor>, std::function<void (LexameterEditor&)>) {}
LexameterEditor::View LexameterEditor::makeView() const { return {}; }
Lexameter::Advice LexameterEditor::makeAdvice (const View&) const { return {}; }
void LexameterEditor::updateChapterMap() {}
juce::Rectangle<float> LexameterEditor::getMeasuringDotBounds() const { return {}; }
juce::String LexameterEditor::getFileListSignature() const { return {}; }
void LexameterEditor::layoutStatusBar() {}
void LexameterEditor::paintStatusBar (juce::Graphics&, const View&, const Lexameter::Advice&) {}

juce::AudioProcessorEditor* LexameterProcessor::createEditor()
{
    return new LexameterEditor (*this);
}
